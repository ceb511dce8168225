#pragma once
// What the support tool shows, without a window: the lines of the current and of the older
// connection settings, the operator accounts of aoperador and of the older operator table,
// and the logo written as hexadecimal text. Passwords are never decoded or shown: every
// place that would show one shows the same mask, and no statement reads `claveop`.

#include "db/ConnectionFile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmor {
class TModulo;
}

namespace velmor::support {

inline const QString kPasswordMask = QStringLiteral("********");
inline constexpr const char *kLogoFile = "encablogo.jpg";
inline constexpr const char *kLogoHexFile = "imagen";

// Database, host, user, the mask, port, server kind and "lan"/"wan" (no time-out).
QStringList currentConnectionLines(const ConnectionSettings &settings);
// The older file in its own order: database, host, user, the mask, port, then its a6
// ("lan"/"wan") and a8 (server kind).
QStringList olderConnectionLines(const ConnectionSettings &settings);

struct OperatorLine {
    QString tabla, operador, clave, nombre;
    bool operator==(const OperatorLine &) const = default;
};

// "aOperador" rows: the code and name unscrambled with the program key, the mask.
QList<OperatorLine> currentOperators(TModulo &db, bool *ok = nullptr);
// "Operator" rows of the older table: code and name unscrambled with the four-character key.
QList<OperatorLine> olderOperators(TModulo &db, bool *ok = nullptr);

// Writes the upper-case hexadecimal text of the logo file (empty when it is missing)
// whole; false, with the file and the reason in `why`, when it cannot.
bool writeLogoHex(const QString &logoPath, const QString &hexPath, QString *why = nullptr);

} // namespace velmor::support
