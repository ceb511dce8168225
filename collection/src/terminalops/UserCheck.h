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
    QString id;   // the user as the terminal's calls take it; empty when not known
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
// The users of the lines from the second: code = columns 1-8, name = columns 12-31. A
// user number that does not fit the 8 columns (they hold asterisks) is taken whole from
// the end of the line, after " - ".
QList<TerminalUser> terminalUsers(const QString &resultText);
// The user number the terminal's calls take for a code: an 8-digit code without its
// leading zeros, a whole number as it is; empty for asterisks.
QString terminalUserId(const QString &code);

// Flags the staff rows found on the terminal (and adds a row "No registrado en la Data"
// for each user the staff table lacks); the terminal grid: each code once, with its flag.
QList<TerminalUser> checkUsers(QList<StaffUser> &staff, const QList<TerminalUser> &users);

enum class UserListing { All, Missing, Found }; // "MVURL001", "MVURL002", "MVURL003"
// The listing's field names and rows (found users first).
QStringList userListingFields();
QList<QVariantList> userListingRows(const QList<TerminalUser> &terminal, const QList<StaffUser> &staff,
                                    UserListing which);
UserListing userListingOf(const QString &code);

} // namespace velmor
