#pragma once
// One database per test suite on the MariaDB server the test script started. The server
// comes from VELMOR_DB_HOST, VELMOR_DB_PORT, VELMOR_DB_USER and VELMOR_DB_PASSWORD.
// VELMOR_DB_SOURCE=odbc makes the programs under test reach it through an ODBC data source
// (the MariaDB ODBC driver) instead of the MySQL client; fixtures always use the client.

#include <QSqlDatabase>
#include <QString>

#include "db/ConnectionFile.h"

namespace velmor::test {

struct ServerAddress {
    QString host;
    int port = 3306;
    QString user;
    QString password;
};

// The server of the test script; tests skip with a clear reason when it is not set.
bool serverConfigured();
ServerAddress serverAddress();
// Whether the connection files of the tests name an ODBC data source (VELMOR_DB_SOURCE).
bool odbcSource();

// Why a case that brings older MyISAM tables up to date skips where clusterWithOtherNodes().
inline constexpr const char *kOlderTablesStayOnANode =
    "on a node of a cluster the older MyISAM tables are left to their server";

class TestDatabase {
public:
    // Creates a database with a unique name built from `prefix`, on the server of the test
    // script or on `server`.
    explicit TestDatabase(const QString &prefix);
    TestDatabase(const QString &prefix, const ServerAddress &server);
    ~TestDatabase(); // drops it
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return m_name; }
    // An administrative connection to this database, for preparing and checking rows.
    QSqlDatabase connection() const;
    // Runs statements and fails the current test on any error.
    void exec(const QString &sql) const;
    QVariant scalar(const QString &sql) const;
    // The administrative connection again, after its server was restarted.
    void reopen() const;
    // Whether the server is a node of a cluster with other nodes (scripts/test --on-cluster).
    // There the structure check leaves an older database's MyISAM tables as they are, for
    // only the node that holds them has their rows; the cluster suite covers that.
    bool clusterWithOtherNodes() const;

    // The settings that reach this database, and a connection file holding them in the
    // current folder. Database names are kept short enough for the file's 16 characters.
    // They are those of one of the two below, as odbcSource() says.
    ConnectionSettings connectionSettings() const;
    ConnectionSettings mysqlSettings() const;
    // The ODBC data source named after this database (in an odbc.ini of this process that
    // ODBCINI names, for the programs the test starts too).
    ConnectionSettings odbcSettings() const;
    void writeConnectionFile() const;
    // connectionSettings() with the server at `port` instead (through ODBC a data source of
    // its own, for a data source takes its port from its definition).
    ConnectionSettings settingsAtPort(int port) const;
    // A connection file in the current folder to a database the server does not have, for
    // the forms that must fail to connect.
    void writeConnectionFileToNoDatabase() const;

private:
    ServerAddress m_server;
    QString m_name;
    QString m_connectionName;
};

} // namespace velmor::test
