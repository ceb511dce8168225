#pragma once
// The user check of a terminal against the staff table: the users of a "TARJ" result,
// who is found on which side, and the rows of the comparison listings.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmor {

struct TerminalUser {
    QString code; // 8 digits, or the whole number of a user it does not fit
    QString name; // the name the terminal holds
    bool found = false;
    QString id;   // the terminal's own id of the user, as the terminal sent it ("007" is
                  // not "7"); what its calls take. Empty when not known
};

struct StaffUser {
    QString code, dni, name, estado, empresa, grupo;
    bool found = false;
    QString terminalCode;
    QString opcion;
};

// The failure a "TARJ" result reports instead of users ("NO SE PUDO CONECTAR",
// "NO SE PUDO LEER", "NO COMPATIBLE"); nothing for a user list.
std::optional<QString> userListFailure(const QString &resultText);
// The users of the lines from the second: code = columns 1-8, name = columns 12-31. The
// terminal's own id follows after " - " at the end of a line where the 8 columns do not
// give it back; a user number that does not fit them (they hold asterisks) is shown whole.
QList<TerminalUser> terminalUsers(const QString &resultText);
// The user number the terminal's calls take for a code: an 8-digit code without its
// leading zeros, a whole number as it is; empty for asterisks.
QString terminalUserId(const QString &code);
// How a removal question names users[row]: its code, and the terminal's own id beside it
// where the code alone does not tell the user apart ("007" and "7" share "00000007").
QString userInQuestion(const QList<TerminalUser> &users, qsizetype row);

// Flags the staff rows found on the terminal (and adds a row "No registrado en la Data"
// for each user the staff table lacks); the terminal grid: each user of the terminal once
// (by its own id), with its flag.
QList<TerminalUser> checkUsers(QList<StaffUser> &staff, const QList<TerminalUser> &users);

enum class UserListing { All, Missing, Found }; // "MVURL001", "MVURL002", "MVURL003"
// The listing's field names and rows (found users first).
QStringList userListingFields();
QList<QVariantList> userListingRows(const QList<TerminalUser> &terminal, const QList<StaffUser> &staff,
                                    UserListing which);
UserListing userListingOf(const QString &code);

} // namespace velmor
