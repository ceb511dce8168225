#pragma once
// The connection text of an ODBC data source: the source the connection file names, the
// driver's time-outs and character set, and the user and password as values. Each value
// of the file goes in braces with a closing brace doubled (the standard ODBC quoting, which
// the MariaDB driver and the driver manager read), so that no character in it (';', '=',
// '{', '}') ends it or adds a keyword of its own: a password never names another database,
// port or user.

#include <QString>

namespace velmor {

// The ODBC form of `value` in a connection text.
QString odbcConnectionValue(const QString &value);

struct OdbcConnection {
    // A connection text ("DRIVER=...;SERVER=...", anything with '=') used as it stands, or
    // the name of a data source.
    QString source;
    QString user;
    QString password;
    // Seconds for the connection and its handshake, and for each answer of the server.
    int connectSeconds = 1;
    int readSeconds = 120;
};

// The whole connection text the driver manager receives.
QString odbcConnectionText(const OdbcConnection &c);

// What to give the Qt ODBC driver as the database name so that it hands `text` on as it
// is (it puts "DSN=" before a text that names no driver and no server).
QString qtDatabaseNameFor(const QString &text);

} // namespace velmor
