/*
 * Gives a test a database of its own: the constructor creates it under a random name and keeps a
 * named Qt connection open on it, the test's statements go through that connection, and the
 * destructor drops the database. Environment variables choose the default server and whether the
 * programs under test get settings for MySQL or for ODBC; the fixture itself uses the QMYSQL
 * driver either way. For ODBC, connectionSettings() first enters a data source in an odbc.ini
 * shared by the process.
 */
#include "TestDatabase.h"

#include "BothSources.h"

#include "db/ConnectionFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <atomic>

namespace velmor::test {

bool serverConfigured()
{
    // Only the host variable decides, and one set to an empty value counts as set.
    return qEnvironmentVariableIsSet("VELMOR_DB_HOST");
}

bool odbcSource()
{
    return qEnvironmentVariable("VELMOR_DB_SOURCE").compare(QLatin1String("odbc"), Qt::CaseInsensitive) == 0;
}

ServerAddress serverAddress()
{
    ServerAddress a;
    a.host = qEnvironmentVariable("VELMOR_DB_HOST", QStringLiteral("127.0.0.1"));
    // A port that is not a number becomes 0.
    a.port = qEnvironmentVariable("VELMOR_DB_PORT", QStringLiteral("33306")).toInt();
    a.user = qEnvironmentVariable("VELMOR_DB_USER", QStringLiteral("velmor_test"));
    a.password = qEnvironmentVariable("VELMOR_DB_PASSWORD", QStringLiteral("velmor_test"));
    return a;
}

namespace {
// Registers the connection under the given name and returns it even when it could not be opened,
// so the name has to be removed in either case.
QSqlDatabase openAdmin(const ServerAddress &a, const QString &connectionName, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setUserName(a.user);
    db.setPassword(a.password);
    db.setDatabaseName(database);
    if (!db.open()) {
        ADD_FAILURE() << "cannot reach the test server: " << db.lastError().text().toStdString();
        return db;
    }
    // The same session mode as the programs' database object, so fixtures store rows as
    // the programs would.
    QSqlQuery(db).exec(QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"));
    return db;
}

// Numbers the connection names, so that no two databases of this process share one.
std::atomic<int> g_sequence{0};

// The data sources of this process's test databases, one per database and named after it
// (and one per other port a database is reached at), in an odbc.ini of the process's own.
class DataSources {
public:
    void add(const QString &name, const ServerAddress &a, const QString &database)
    {
        QMutexLocker lock(&m_mutex);
        m_sources.insert(name, {a, database});
        write();
    }
    void remove(const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        // A name that was never entered, as in a run through MySQL, leaves the file and ODBCINI
        // alone.
        if (m_sources.remove(name))
            write();
    }

private:
    // Called with m_mutex held. Writes the whole file anew from the map, which is how a removed
    // source disappears from it.
    void write()
    {
        const QString path = m_dir.filePath(QStringLiteral("odbc.ini"));
        QFile ini(path);
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return;
        }
        QTextStream out(&ini);
        for (auto s = m_sources.cbegin(); s != m_sources.cend(); ++s)
            out << '[' << s.key() << "]\nDriver=MariaDB Unicode\nServer=" << s->server.host << "\nPort="
                << s->server.port << "\nDatabase=" << s->database << "\n";
        out.flush();
        // The ODBC driver manager finds the file through this variable, also in child processes,
        // which inherit it.
        qputenv("ODBCINI", QFile::encodeName(path));
    }

    QMutex m_mutex;
    QTemporaryDir m_dir{QDir::temp().filePath(QStringLiteral("velmor-odbc-XXXXXX"))};
    struct Source {
        ServerAddress server;
        QString database;
    };
    QMap<QString, Source> m_sources;
};

DataSources &dataSources()
{
    // Made at first use and kept until the process ends, when its folder is removed.
    static DataSources sources;
    return sources;
}
} // namespace

TestDatabase::TestDatabase(const QString &prefix) : TestDatabase(prefix, serverAddress()) {}

TestDatabase::TestDatabase(const QString &prefix, const ServerAddress &server) : m_server(server)
{
    // At most 16 characters, the part of a name the connection file keeps.
    const QString unique = QString::number(QRandomGenerator::global()->bounded(Q_INT64_C(2821109907456)), 36)
                               .rightJustified(8, '0');
    // 2821109907456 is 36 to the power of 8, so the number fits in eight base-36 digits. Prefix
    // "settings" with the number 100 gives "tsettin_0000002s": 1 + 6 + 1 + 8 = 16 characters.
    m_name = QStringLiteral("t%1_%2").arg(prefix.toLower().left(6), unique);
    m_connectionName = QStringLiteral("testdb-%1-%2").arg(m_name).arg(g_sequence++);
    {
        // The inner scope ends the handle and its query before removeDatabase(), which Qt requires
        // to be called with neither still in use.
        QSqlDatabase admin = openAdmin(m_server, m_connectionName + "-create", QString());
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name)))
            ADD_FAILURE() << q.lastError().text().toStdString();
        admin.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName + "-create");
    // Possible only now that the database exists. The returned handle may go, because Qt keeps the
    // connection under its name for connection() to find.
    openAdmin(m_server, m_connectionName, m_name);
}

TestDatabase::~TestDatabase()
{
    dataSources().remove(m_name);
    {
        // With false, a closed connection is not opened again here. A DROP that fails, say because
        // the server was killed, is not reported.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase TestDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName);
}

void TestDatabase::reopen() const
{
    // Closing ends the server session and its sql_mode with it, so the mode is set again after a
    // successful open.
    QSqlDatabase db = connection();
    db.close();
    if (!db.open())
        ADD_FAILURE() << "cannot reach the test server again: " << db.lastError().text().toStdString();
    else
        QSqlQuery(db).exec(QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"));
}

void TestDatabase::exec(const QString &sql) const
{
    QSqlQuery q(connection());
    if (!q.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

bool TestDatabase::clusterWithOtherNodes() const
{
    QSqlQuery q(connection());
    // The row holds the name and then the value. A server that does not know this status returns
    // no row, and a cluster of one node gives 1; both count as false.
    return q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'")) && q.next()
        && q.value(1).toInt() > 1;
}

QVariant TestDatabase::scalar(const QString &sql) const
{
    QSqlQuery q(connection());
    // No row is a failure just as a bad statement is; a NULL in the first row is returned as a
    // null variant.
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.value(0);
}

} // namespace velmor::test

namespace velmor::test {

ConnectionSettings TestDatabase::connectionSettings() const
{
    programsReachedTheDatabase = true;
    return odbcSource() ? odbcSettings() : mysqlSettings();
}

ConnectionSettings TestDatabase::odbcSettings() const
{
    dataSources().add(m_name, m_server, m_name);
    const ServerAddress &a = m_server;
    // The data source name takes the place of the host, and the database stays null because the
    // source names it.
    return {QString(), m_name, a.user, a.password, QString::number(a.port), QStringLiteral("ODBC"),
            QStringLiteral("5000"), QStringLiteral("lan")};
}

ConnectionSettings TestDatabase::settingsAtPort(int port) const
{
    ConnectionSettings settings = connectionSettings();
    settings.port = QString::number(port);
    if (odbcSource()) {
        ServerAddress elsewhere = m_server;
        elsewhere.port = port;
        // The connection file keeps 16 characters of it.
        settings.host = QStringLiteral("v%1p%2").arg(m_name.right(8)).arg(port);
        dataSources().add(settings.host, elsewhere, m_name);
    }
    return settings;
}

ConnectionSettings TestDatabase::mysqlSettings() const
{
    const ServerAddress &a = m_server;
    return {m_name, a.host, a.user, a.password, QString::number(a.port), QStringLiteral("mysql"),
            QStringLiteral("5000"), QStringLiteral("lan")};
}

void TestDatabase::writeConnectionFile() const
{
    QString error;
    // The qualifier is needed: the member function of the same name hides the free one.
    if (!velmor::writeConnectionFile(QString::fromLatin1(kConnectionFileName), connectionSettings(), &error))
        ADD_FAILURE() << "connection file: " << error.toStdString();
}

} // namespace velmor::test

namespace velmor::test {

// Server, user and password stay valid, so only the database is wrong. Through ODBC the replaced
// name is a data source that the odbc.ini does not list.
void TestDatabase::writeConnectionFileToNoDatabase() const
{
    ConnectionSettings settings = connectionSettings();
    // Through ODBC the data source names the database.
    (settings.kind == QLatin1String("ODBC") ? settings.host : settings.database) = QStringLiteral("sinbasevelmor");
    QString error;
    if (!velmor::writeConnectionFile(QString::fromLatin1(kConnectionFileName), settings, &error))
        ADD_FAILURE() << "connection file: " << error.toStdString();
}

} // namespace velmor::test
