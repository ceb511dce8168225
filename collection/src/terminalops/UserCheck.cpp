/*
 * Parses the text of a terminal's user list, compares its users with the staff rows and builds the
 * listing rows from both. The path runs from userListFailure through terminalUsers and checkUsers
 * to userListingRows, which depends on the found flags that checkUsers sets. Both sides are
 * matched through codeKey, while the terminal's own id is kept apart, because different ids can
 * share one code.
 */
#include "UserCheck.h"
#include "worktables/CodeKey.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace velmor {

namespace {
const QStringList kFailures{QStringLiteral("NO SE PUDO CONECTAR"), QStringLiteral("NO SE PUDO LEER"),
                            QStringLiteral("NO COMPATIBLE")};
}

std::optional<QString> userListFailure(const QString &resultText)
{
    const QString text = resultText.trimmed();
    // Only the start of the trimmed text is compared, and the bare phrase is returned, so detail
    // after it is dropped.
    for (const QString &f : kFailures)
        if (text.startsWith(f))
            return f;
    return std::nullopt;
}

namespace {
// A user line: number (8), 3 blanks, name (20), 3 blanks, card (15); where the 8 columns
// do not give back the terminal's own id of the user, the id follows after " - " as the
// terminal sent it.
constexpr qsizetype kUserLineWidth = 49;
const QString kUnfitNumber(8, u'*');
const QString kOwnIdMark = QStringLiteral(" - ");

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

TerminalUser userOfLine(const QString &line)
{
    const QString columns = line.left(8).trimmed();
    const QString name = line.mid(11, 20).trimmed();
    // The mark is looked for at column 49, which is 8 + 3 + 20 + 3 + 15. A shorter line gives an
    // empty slice here, and the id is then derived from the code.
    if (QStringView(line).mid(kUserLineWidth, kOwnIdMark.size()) != kOwnIdMark)
        return TerminalUser{columns, name, false, terminalUserId(columns)};
    const QString id = line.mid(kUserLineWidth + kOwnIdMark.size());
    // A number the columns cannot show is shown whole.
    const QString shown = columns == kUnfitNumber && !id.trimmed().isEmpty() ? id.trimmed() : columns;
    return TerminalUser{shown, name, false, id};
}
} // namespace

QList<TerminalUser> terminalUsers(const QString &resultText)
{
    const QStringList lines = resultText.split(QRegularExpression(QStringLiteral("\r?\n")));
    QList<TerminalUser> out;
    // Starts at 1 because the first line holds no user. A trailing empty line yields an empty code
    // and is dropped below.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        TerminalUser user = userOfLine(lines.at(i));
        if (!user.code.isEmpty())
            out.append(std::move(user));
    }
    return out;
}

QString terminalUserId(const QString &code)
{
    if (code == kUnfitNumber)
        return {};
    // "00000120" becomes "120", and "00000000" becomes "0" instead of an empty id. A code that is
    // not exactly 8 digits is returned unchanged.
    if (code.size() == 8 && allDigits(code)) {
        const qsizetype first = code.indexOf(QRegularExpression(QStringLiteral("[^0]")));
        return first < 0 ? QStringLiteral("0") : code.mid(first);
    }
    return code;
}

QString userInQuestion(const QList<TerminalUser> &users, qsizetype row)
{
    const TerminalUser &user = users.at(row);
    const bool shared = std::count_if(users.begin(), users.end(),
                                      [&user](const TerminalUser &u) { return u.code == user.code; }) > 1;
    // A lone user with code "00000007" and id "7" is named by the code alone. If "007" is listed
    // too, both share that code and the questions read "00000007 (Id 7)" and "00000007 (Id 007)".
    // The row must be a valid index of users.
    if (user.id.isEmpty() || (user.id == terminalUserId(user.code) && !shared))
        return user.code;
    return user.code + QStringLiteral(" (Id ") + user.id + u')';
}

QList<TerminalUser> checkUsers(QList<StaffUser> &staff, const QList<TerminalUser> &users)
{
    // The staff row of a code, one look-up per user; the terminal grid lists each user of
    // the terminal once, by its own id ("007" and "7" are two users of one code). A user
    // whose id is not known is listed on its own.
    QHash<QString, qsizetype> byCode;
    byCode.reserve(staff.size());
    staff.reserve(staff.size() + users.size());
    // The map holds indexes, not pointers, because staff grows in the loop below. When two staff
    // codes give the same key, the later row wins.
    for (qsizetype i = 0; i < staff.size(); ++i)
        byCode.insert(codeKey(staff[i].code), i);
    QSet<QString> listed;
    listed.reserve(users.size());
    QList<TerminalUser> terminal;
    terminal.reserve(users.size());
    for (const TerminalUser &u : users) {
        const auto hit = byCode.constFind(codeKey(u.code));
        const bool found = hit != byCode.constEnd();
        if (found) {
            StaffUser &s = staff[*hit];
            s.found = true;
            s.terminalCode = u.code;
        } else {
            // The added row has an empty code and carries the terminal's code in the dni field.
            // That empty code is what keeps it out of the look-up in userListingRows.
            staff.append(StaffUser{QString(), u.code, QStringLiteral("No registrado en la Data"), {}, {}, {}, false, {}, {}});
        }
        if (!u.id.isEmpty()) {
            if (listed.contains(u.id))
                continue;
            listed.insert(u.id);
        }
        terminal.append(TerminalUser{u.code, u.name, found, u.id});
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
    // An unrecognised code falls back to the full listing.
    return UserListing::All;
}

QList<QVariantList> userListingRows(const QList<TerminalUser> &terminal, const QList<StaffUser> &staff,
                                    UserListing which)
{
    QHash<QString, const StaffUser *> byCode;
    // The map points into staff, which must stay unchanged while the rows are built.
    for (const StaffUser &s : staff)
        if (!s.code.isEmpty())
            byCode.insert(codeKey(s.code), &s);
    QList<QVariantList> found, missing;
    for (const TerminalUser &u : terminal) {
        // A user flagged found whose staff row is not in the list gets a null pointer here and is
        // listed among the missing.
        const StaffUser *s = u.found ? byCode.value(codeKey(u.code)) : nullptr;
        // The nine values follow the order of userListingFields, so the terminal's name, cut to 8
        // characters, goes under "dni.rel". A change to one list needs the same change to the
        // other.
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
