#include "UserCheck.h"
#include "worktables/CodeKey.h"

#include <QRegularExpression>

#include <algorithm>

namespace velmor {

namespace {
const QStringList kFailures{QStringLiteral("NO SE PUDO CONECTAR"), QStringLiteral("NO SE PUDO LEER"),
                            QStringLiteral("NO COMPATIBLE")};
}

std::optional<QString> userListFailure(const QString &resultText)
{
    const QString text = resultText.trimmed();
    for (const QString &f : kFailures)
        if (text.startsWith(f))
            return f;
    return std::nullopt;
}

namespace {
// A user line: number (8), 3 blanks, name (20), 3 blanks, card (15); a number that does
// not fit follows after " - ".
constexpr qsizetype kUserLineWidth = 49;
const QString kUnfitNumber(8, u'*');
const QString kWholeNumberMark = QStringLiteral(" - ");

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString userCode(const QString &line)
{
    const QString code = line.left(8).trimmed();
    if (code == kUnfitNumber && QStringView(line).mid(kUserLineWidth, kWholeNumberMark.size()) == kWholeNumberMark) {
        const QString whole = line.mid(kUserLineWidth + kWholeNumberMark.size()).trimmed();
        if (!whole.isEmpty())
            return whole;
    }
    return code;
}
} // namespace

QList<TerminalUser> terminalUsers(const QString &resultText)
{
    const QStringList lines = resultText.split(QRegularExpression(QStringLiteral("\r?\n")));
    QList<TerminalUser> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString code = userCode(lines.at(i));
        if (code.isEmpty())
            continue;
        out.append(TerminalUser{code, lines.at(i).mid(11, 20).trimmed(), false, terminalUserId(code)});
    }
    return out;
}

QString terminalUserId(const QString &code)
{
    if (code == kUnfitNumber)
        return {};
    if (code.size() == 8 && allDigits(code)) {
        const qsizetype first = code.indexOf(QRegularExpression(QStringLiteral("[^0]")));
        return first < 0 ? QStringLiteral("0") : code.mid(first);
    }
    return code;
}

QList<TerminalUser> checkUsers(QList<StaffUser> &staff, const QList<TerminalUser> &users)
{
    // One look-up per user: the staff row of a code, or -1 for a code listed before that
    // the staff table lacks.
    QHash<QString, qsizetype> byCode;
    byCode.reserve(staff.size() + users.size());
    staff.reserve(staff.size() + users.size());
    for (qsizetype i = 0; i < staff.size(); ++i)
        byCode.insert(codeKey(staff[i].code), i);
    QList<TerminalUser> terminal;
    terminal.reserve(users.size());
    for (const TerminalUser &u : users) {
        auto hit = byCode.find(codeKey(u.code));
        if (hit == byCode.end() || *hit < 0) {
            staff.append(StaffUser{QString(), u.code, QStringLiteral("No registrado en la Data"), {}, {}, {}, false, {}, {}});
            if (hit == byCode.end()) {
                byCode.insert(codeKey(u.code), -1);
                terminal.append(TerminalUser{u.code, u.name, false, u.id});
            }
            continue;
        }
        StaffUser &s = staff[*hit];
        const bool listed = s.found;
        s.found = true;
        s.terminalCode = u.code;
        if (!listed)
            terminal.append(TerminalUser{u.code, u.name, true, u.id});
    }
    return terminal;
}

QStringList userListingFields()
{
    return {QStringLiteral("usr.rel"), QStringLiteral("dni.rel"),  QStringLiteral("cod.sis"),
            QStringLiteral("dni.sis"), QStringLiteral("nom.sis"),  QStringLiteral("esta.sis"),
            QStringLiteral("emp"),     QStringLiteral("grup"),     QStringLiteral("opci")};
}

UserListing userListingOf(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("MVURL002"))
        return UserListing::Missing;
    if (c == QLatin1String("MVURL003"))
        return UserListing::Found;
    return UserListing::All;
}

QList<QVariantList> userListingRows(const QList<TerminalUser> &terminal, const QList<StaffUser> &staff,
                                    UserListing which)
{
    QHash<QString, const StaffUser *> byCode;
    for (const StaffUser &s : staff)
        if (!s.code.isEmpty())
            byCode.insert(codeKey(s.code), &s);
    QList<QVariantList> found, missing;
    for (const TerminalUser &u : terminal) {
        const StaffUser *s = u.found ? byCode.value(codeKey(u.code)) : nullptr;
        if (s && which != UserListing::Missing)
            found.append({u.code, u.name.left(8), s->code, s->dni.left(9), s->name, s->estado, s->empresa, s->grupo,
                          s->opcion});
        else if (!s && which != UserListing::Found)
            missing.append({u.code, u.name.left(8), QString(), QString(), QStringLiteral("[No registrado en la data]"),
                            QString(), QString(), QString(), QString()});
    }
    return found + missing;
}

} // namespace velmor
