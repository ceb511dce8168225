/*
 * Holds the rules of the employee form as functions without a window or database: codes, photo
 * text, combo texts and the choice of how the membership is saved. scheduleItemText and
 * scheduleComboCode depend on each other, since the schedule code is read back from the front of
 * the item.
 */
#include "EmployeeRecord.h"

#include "worktables/CodeKey.h"

namespace velmor {

// "42" becomes "00000042"; a longer text is not cut.
QString padEmployeeCode(const QString &typed)
{
    return typed.trimmed().rightJustified(kCodeLength, QLatin1Char('0'));
}

QString nextEmployeeCode(std::optional<qlonglong> highest)
{
    if (!highest)
        return QString(kCodeLength, QLatin1Char('0'));
    return QString::number(*highest + 1).rightJustified(kCodeLength, QLatin1Char('0'));
}

QByteArray photoText(const QByteArray &bytes)
{
    return QByteArrayLiteral("0x") + bytes.toHex().toUpper();
}

bool photoTextFits(const QByteArray &text)
{
    // The limit includes the "0x" prefix, so the largest photo has (64000 - 2) / 2 = 31999 bytes.
    return text.size() <= kPhotoTextLimit;
}

QByteArray decodePhoto(const QByteArray &text)
{
    // Two hexadecimal characters make a byte, so at most 325000 bytes come back.
    return QByteArray::fromHex(text.mid(2, kPhotoShownLimit));
}

QString catalogueComboCode(const QString &text)
{
    if (text.startsWith(QLatin1String("No")))
        return QString();
    return text.right(5);
}

QString scheduleComboCode(const QString &text)
{
    if (text.startsWith(QLatin1String("No")))
        return QStringLiteral("  ");
    return text.left(2);
}

QString scheduleItemText(const ScheduleChoice &s)
{
    QString text = s.codhorario + QString(6, QLatin1Char(' ')) + s.ingreso1 + QString(3, QLatin1Char(' '));
    if (s.thorario.trimmed() == QLatin1String("V"))
        return text + QStringLiteral("VARIADO");
    return text + QStringLiteral("NORMAL") + QString(4, QLatin1Char(' ')) + s.descanso;
}

int catalogueIndex(const QStringList &entries, const QString &code)
{
    // The server returns a char code without its trailing blanks; an entry pads it to 5.
    for (int i = 0; i < entries.size(); ++i)
        if (sameCode(entries.at(i).right(5), code))
            return i;
    return -1;
}

const QStringList &civilStateCaptions()
{
    // Position i here pairs with position i of civilStateCodes; change both lists together.
    static const QStringList captions = {QStringLiteral("Soltero"),    QStringLiteral("Casado"),
                                         QStringLiteral("Viudo"),      QStringLiteral("Divorciado"),
                                         QStringLiteral("Separado"),   QStringLiteral("Conviviente")};
    return captions;
}

const QStringList &civilStateCodes()
{
    static const QStringList codes = {QStringLiteral("SO"), QStringLiteral("CA"), QStringLiteral("VI"),
                                      QStringLiteral("DI"), QStringLiteral("SE"), QStringLiteral("CO")};
    return codes;
}

MembershipChange membershipChange(bool storedRowExists, bool oldTripleExists, bool newTripleExists)
{
    if (!storedRowExists || !oldTripleExists)
        return MembershipChange::Insert;
    // When the triple is unchanged, old and new are the same row, so both exist and the answer is
    // Keep.
    return newTripleExists ? MembershipChange::Keep : MembershipChange::Move;
}

} // namespace velmor
