#include "db/ConnectionFile.h"
#include "db/RowTexts.h"
#include "db/TModulo.h"
#include "dbase/DbfTable.h"
#include "PrivateServer.h"
#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace velmor;

// The ODBC mode through unixODBC and the MariaDB driver, against the test server: the
// connection file names the data source in the host field.
TEST(TModuloOdbc, RunsStatementsThroughADataSourceName)
{
    if (!test::serverConfigured())
        GTEST_SKIP() << "no test database server";
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "the Qt ODBC driver is not installed";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbc"));
    db.exec("CREATE TABLE punch (code CHAR(8), at DATETIME)");
    const test::ServerAddress a = test::serverAddress();
    {
        QFile ini(dir.file("odbc.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QTextStream(&ini) << "[velmortest]\nDriver=MariaDB Unicode\nServer=" << a.host << "\nPort=" << a.port
                          << "\nDatabase=" << db.name() << "\n";
    }
    qputenv("ODBCINI", dir.file("odbc.ini").toLocal8Bit());
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName,
                                    {QString(), "velmortest", a.user, a.password, QString(), "ODBC", "5000", "lan"}));
    TModulo m;
    EXPECT_TRUE(m.QueryDATA("INSERT INTO punch VALUES (?, ?)", {"00000123", QDateTime(QDate(2009, 8, 12), QTime(14, 5))}));
    const Rows rows = m.QuerySELECT("SELECT code, at FROM punch");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "00000123");
    EXPECT_EQ(rows[0][1].toDateTime(), QDateTime(QDate(2009, 8, 12), QTime(14, 5)));
    EXPECT_EQ(m.QueryVALUE("SELECT DATABASE()").toString(), db.name());
    // Rows handed one by one come from the driver's values, as QuerySELECT has them.
    QStringList each;
    EXPECT_TRUE(m.QueryEACH("SELECT code, at, NULL FROM punch", {}, [&](const RowValues &row) {
        each << row.text(0) << row.text(1) << row.text(2);
        EXPECT_EQ(row.date(1), QDate(2009, 8, 12));
        EXPECT_TRUE(row.isNull(2));
    }));
    EXPECT_EQ(each, (QStringList{"00000123", "2009-08-12 14:05:00", QString()}));
    EXPECT_EQ(m.lastColumns(), (QStringList{"code", "at", "NULL"}));

    // No array binding through ODBC: the rows go one by one, the same rows.
    EXPECT_TRUE(m.QueryBULK("INSERT INTO punch VALUES (?, ?)", 2,
                            {"00000124", "2009-08-12 15:00:00", "00000125", "2009-08-12 16:00:00"}));
    EXPECT_EQ(m.affectedRows(), 2);
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM punch").toInt(), 3);
    EXPECT_TRUE(m.QueryBULK("INSERT INTO punch VALUES (?, ?)",
                            RowTexts::fromValues(2, {"00000126", "2009-08-12 17:00:00", "00000127", QVariant()})));
    EXPECT_EQ(m.affectedRows(), 2);
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM punch WHERE code > '00000125' AND (at IS NULL OR HOUR(at) = 17)")
                  .toInt(),
              2);
    m.QueryDATA("DELETE FROM punch WHERE code <> '00000123'");

    EXPECT_TRUE(m.QuerySELECT("SELECT * FROM missing").isEmpty());
    EXPECT_EQ(boxes.count("stop"), 1);
    {
        // The box gives the server's own words and what they mean; the error table keeps the
        // driver's frame and Qt's words as well.
        const QString own = QStringLiteral("Table '%1.missing' doesn't exist").arg(db.name());
        EXPECT_EQ(m.lastErrorText(), own);
        EXPECT_EQ(m.failureReason(), QStringLiteral("Falta una tabla en la base de datos: ") + own);
        EXPECT_EQ(boxes.boxes().last().text, QStringLiteral("Ocurrio un error en el Proceso Realizado\n") + m.failureReason());
        DbfTable log;
        ASSERT_TRUE(log.open(QStringLiteral("velmorerr.log"), DbfTable::OpenMode::ReadOnly));
        const QString record = log.readRecord(log.recordCount() - 1).value(1).toString();
        EXPECT_TRUE(record.startsWith("ODBC - [ma-")) << record.toStdString();
        EXPECT_TRUE(record.contains("QODBC")) << record.toStdString();
    }
    EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM punch").toInt(), 1) << "reconnects after the failure";
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_FALSE(m.QueryEACH("SELECT * FROM missing", {}, [](const RowValues &) { ADD_FAILURE(); }));
    EXPECT_TRUE(m.lastFailed());
    EXPECT_FALSE(m.lConnected);
    EXPECT_EQ(boxes.count("stop"), 2);
    m.mDesconectar();

    // A data-source name that does not exist fails like any other connection.
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, {QString(), "nosuchdsn", a.user, a.password, QString(), "ODBC", "5000", "lan"}));
    TModulo other;
    EXPECT_TRUE(other.QuerySELECT("SELECT 1").isEmpty());
    EXPECT_TRUE(boxes.has("Error al Conectar, Revise su Conexion"));
    EXPECT_TRUE(other.failureReason().startsWith("No se pudo conectar con el servidor de la base de datos: "))
        << other.failureReason().toStdString();
    for (const char *layer : {"QODBC", "fConectar", "[unixODBC]"})
        EXPECT_FALSE(other.failureReason().contains(QLatin1String(layer))) << other.failureReason().toStdString();
}

// A server that stops answering fails the statement through ODBC too.
TEST(TModuloOdbc, AServerThatStopsAnsweringFailsTheStatementAsALostConnection)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "the Qt ODBC driver is not installed";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    const test::ServerAddress a = server.address();
    test::TestDatabase db(QStringLiteral("odbcgone"), a);
    {
        QFile ini(dir.file("odbc.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QTextStream(&ini) << "[velmorgone]\nDriver=MariaDB Unicode\nServer=" << a.host << "\nPort=" << a.port
                          << "\nDatabase=" << db.name() << "\n";
    }
    qputenv("ODBCINI", dir.file("odbc.ini").toLocal8Bit());
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName,
                                    {QString(), "velmorgone", a.user, a.password, QString(), "ODBC", "5000", "lan"}));
    TModulo m;
    m.setReadTimeout(2);
    ASSERT_EQ(m.QueryVALUE("SELECT 1").toInt(), 1);

    QVariant value = 1;
    server.frozenWhile([&] { value = m.QueryVALUE("SELECT 1"); });
    EXPECT_FALSE(value.isValid());
    EXPECT_TRUE(m.connectionLost());
    EXPECT_EQ(m.QueryVALUE("SELECT 1").toInt(), 1) << "answering again";
}

// A value bound through the ODBC source reaches the server as the same value through the
// MySQL client: the same bytes, as text of the connection's character set, so that
// comparisons, lengths and stored texts agree. Each statement runs through both sources.
TEST(TModuloOdbc, BindsEveryValueAsTheMySqlClientDoes)
{
    if (!test::serverConfigured())
        GTEST_SKIP() << "no test database server";
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "the Qt ODBC driver is not installed";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbcbind"));
    db.exec("CREATE TABLE code (code VARCHAR(12) NOT NULL PRIMARY KEY, name VARCHAR(40), fixed CHAR(8))");
    QDir(dir.path()).mkdir("mysql");
    QDir(dir.path()).mkdir("odbc");
    ASSERT_TRUE(writeConnectionFile(dir.file("mysql/" + QString::fromLatin1(kConnectionFileName)), db.mysqlSettings()));
    ASSERT_TRUE(writeConnectionFile(dir.file("odbc/" + QString::fromLatin1(kConnectionFileName)), db.odbcSettings()));
    TModulo mysql;
    mysql.setFolder(dir.file("mysql"));
    TModulo odbc;
    odbc.setFolder(dir.file("odbc"));

    // Rows written through ODBC are found by a bound code and read back as written.
    ASSERT_TRUE(odbc.QueryDATA("INSERT INTO code VALUES (?, ?, ?)", {"00000123", QString::fromUtf8("Peña Ávila"), "001"}));
    ASSERT_TRUE(odbc.QueryDATA("INSERT INTO code VALUES (?, ?, ?)", {QString("A1"), QString(), QString("")}));
    EXPECT_TRUE(odbc.QueryBULK("INSERT INTO code VALUES (?, ?, ?)", 3, {"B2", "x", "y", "B3", "z", QVariant()}));
    EXPECT_TRUE(odbc.QueryBULK("INSERT INTO code VALUES (?, ?, ?)", RowTexts::fromValues(3, {"B4", "w", "v"})));
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(CONCAT(code, '|', LENGTH(code), '|', name, '|', LENGTH(name), '|', "
                        "IFNULL(LENGTH(fixed), 'N')) ORDER BY code SEPARATOR ';') FROM code")
                  .toString()
                  .toStdString(),
              std::string("00000123|8|Peña Ávila|12|3;A1|2||0|0;B2|2|x|1|1;B3|2|z|1|N;B4|2|w|1|1"));
    const Rows found = odbc.QuerySELECT("SELECT name FROM code WHERE code = ?", {"00000123"});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][0].toString(), QString::fromUtf8("Peña Ávila"));
    EXPECT_EQ(odbc.QueryVALUE("SELECT COUNT(*) FROM code WHERE name LIKE ?", {QString::fromUtf8("peña%")}).toInt(), 1);
    QStringList each;
    EXPECT_TRUE(odbc.QueryEACH("SELECT code FROM code WHERE fixed = ? OR code = ?", {"001", "B4"},
                               [&](const RowValues &row) { each << row.text(0); }));
    EXPECT_EQ(each, (QStringList{"00000123", "B4"}));
    EXPECT_TRUE(odbc.QueryDATA("UPDATE code SET name = ? WHERE code = ?", {"nuevo", "A1"}));
    EXPECT_TRUE(odbc.QueryDATA("DELETE FROM code WHERE code = ?", {"B2"}));

    // Each statement gives through ODBC what it gives through the MySQL client.
    const QString longText(5000, QChar('k'));
    const struct {
        const char *statement;
        QVariantList params;
    } cases[] = {
        {"SELECT LENGTH(?), LENGTH(?), CHAR_LENGTH(?)", {"abc", QString::fromUtf8("Peña"), QString::fromUtf8("Peña")}},
        {"SELECT LENGTH(?), LENGTH(?), ? IS NULL", {QString(""), QString(), QVariant()}},
        {"SELECT 'ABC' = ?, 'abc' = ?, CHARSET(?), COLLATION(?)", {"abc", "abc ", "abc", "abc"}},
        {"SELECT CONCAT(?, '-', ?), ? < ?", {QString::fromUtf8("ñ"), "x", "B", "a"}},
        {"SELECT LENGTH(?), ? = CONCAT(REPEAT('k', 5000), 'yz')", {longText, longText + "yz"}},
        {"SELECT ? + 1, ? * 2, DATE_ADD(?, INTERVAL 1 DAY), ?", {41, 1.25, QDate(2009, 8, 12), true}},
        {"SELECT COUNT(*) FROM code WHERE code IN (?, ?, ?)", {"00000123", "A1", "B3 "}},
        {"SELECT name FROM code WHERE code = ?", {"a1"}},
    };
    for (const auto &c : cases) {
        const QString statement = QString::fromLatin1(c.statement);
        const Rows expected = mysql.QuerySELECT(statement, c.params);
        const Rows got = odbc.QuerySELECT(statement, c.params);
        ASSERT_EQ(expected.size(), 1) << c.statement << mysql.lastErrorText().toStdString();
        ASSERT_EQ(got.size(), 1) << c.statement << odbc.lastErrorText().toStdString();
        QStringList want, have;
        for (const QVariant &v : expected[0])
            want << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        for (const QVariant &v : got[0])
            have << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        EXPECT_EQ(have.join('|').toStdString(), want.join('|').toStdString()) << c.statement;
    }
    EXPECT_EQ(boxes.count("stop"), 0);
}

