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

QList<TerminalUser> terminalUsers(const QString &resultText)
{
    const QStringList lines = resultText.split(QRegularExpression(QStringLiteral("\r?\n")));
    QList<TerminalUser> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString code = lines.at(i).left(8).trimmed();
        if (code.isEmpty())
            continue;
        out.append(TerminalUser{code, lines.at(i).mid(11, 20).trimmed(), false});
    }
    return out;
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
                terminal.append(TerminalUser{u.code, u.name, false});
            }
            continue;
        }
        StaffUser &s = staff[*hit];
        const bool listed = s.found;
        s.found = true;
        s.terminalCode = u.code;
        if (!listed)
            terminal.append(TerminalUser{u.code, u.name, true});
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
