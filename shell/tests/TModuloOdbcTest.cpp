#include "db/ConnectionFile.h"
#include "db/MultiRowStatement.h"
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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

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

    // No array binding through ODBC: the rows go as statements of many rows, the same rows.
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


namespace {

// A database object of each source on `db`, in folders of their own under `dir`.
struct BothSources {
    BothSources(const test::TestWorkDir &dir, const test::TestDatabase &db)
    {
        QDir(dir.path()).mkdir("mysql");
        QDir(dir.path()).mkdir("odbc");
        EXPECT_TRUE(writeConnectionFile(dir.file("mysql/" + QString::fromLatin1(kConnectionFileName)), db.mysqlSettings()));
        EXPECT_TRUE(writeConnectionFile(dir.file("odbc/" + QString::fromLatin1(kConnectionFileName)), db.odbcSettings()));
        mysql.setFolder(dir.file("mysql"));
        odbc.setFolder(dir.file("odbc"));
    }
    TModulo mysql;
    TModulo odbc;
};

bool odbcAvailable()
{
    return test::serverConfigured() && QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"));
}

} // namespace

// Texts whose UTF-16 units end in the bytes D8-DB (Ú, Ø, many CJK characters) come back
// whole through every read of either source, from every kind of text column, whichever
// source wrote them.
TEST(TModuloOdbc, EveryTextComesBackWholeThroughEitherSource)
{
    if (!odbcAvailable())
        GTEST_SKIP() << "no test database server or no Qt ODBC driver";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbctext"));
    db.exec("CREATE TABLE name (n INT PRIMARY KEY, v VARCHAR(60), c CHAR(60), t TEXT)");
    BothSources s(dir, db);
    const QStringList texts = {
        QString::fromUtf8("PEÑA NÚÑEZ, JOSÉ"),      QString::fromUtf8("ÚÚÚÚ"),
        QString::fromUtf8("CONSTRUCTORA ÚNICA SAC"), QString::fromUtf8("Øster Ødegård Ù Û"),
        QString::fromUtf8("ǘ 東京 漢字 ქართული"),      QString::fromUtf8("Ú"),
        QString(5000, QChar(0x00DA)) + QStringLiteral("end"),
    };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        TModulo &writer = i % 2 ? s.odbc : s.mysql;
        ASSERT_TRUE(writer.QueryDATA("INSERT INTO name VALUES (?, ?, ?, ?)",
                                     {int(i), texts[i].left(60), texts[i].left(60), texts[i]}));
    }
    for (TModulo *reader : {&s.mysql, &s.odbc}) {
        SCOPED_TRACE(reader == &s.odbc ? "through ODBC" : "through MySQL");
        const Rows rows = reader->QuerySELECT("SELECT n, v, c, t, CONCAT(v, '|') FROM name ORDER BY n");
        ASSERT_EQ(rows.size(), texts.size());
        QStringList each;
        EXPECT_TRUE(reader->QueryEACH("SELECT t FROM name ORDER BY n", {},
                                      [&](const RowValues &row) { each << row.text(0); }));
        EXPECT_EQ(each, texts);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i].left(30).toStdString());
            EXPECT_EQ(rows[i][1].toString(), texts[i].left(60));
            EXPECT_EQ(rows[i][2].toString(), texts[i].left(60));
            EXPECT_EQ(rows[i][3].toString(), texts[i]);
            EXPECT_EQ(rows[i][4].toString(), texts[i].left(60) + '|');
            EXPECT_EQ(reader->QueryVALUE("SELECT v FROM name WHERE v = ?", {texts[i].left(60)}).toString(),
                      texts[i].left(60));
        }
    }
    EXPECT_EQ(boxes.count("stop"), 0);
}

// The user and password of the connection file reach the driver as values, whatever they
// hold: they connect as themselves and never add keywords of their own.
TEST(TModuloOdbc, TheUserAndPasswordAreValuesOfTheConnectionTextWhateverTheyHold)
{
    if (!odbcAvailable())
        GTEST_SKIP() << "no test database server or no Qt ODBC driver";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbcquote"));
    const QString tag = db.name().right(3);
    // Another database, named short enough for a password that names it.
    const QString other = "vq" + tag;
    db.exec("CREATE DATABASE " + other);
    const struct {
        QString user;
        QString password;
    } accounts[] = {
        {"vq" + tag + "a", "a;b"},
        {"vq" + tag + "b", "{ab"},
        {"vq" + tag + "c", "{ab}"},
        {"vq" + tag + "d", "x}y}}z{"},
        {"vq" + tag + ";x", "pw"},
        {"vq" + tag + "e", "p;DATABASE=" + other},
        {"vq" + tag + "f", "p;UID=velmor"},
    };
    // An account that may use both databases, from wherever the test connects.
    auto account = [&](const QString &user, const char *host, const QString &password) {
        const QString who = QStringLiteral("'%1'@'%2'").arg(user, QLatin1String(host));
        db.exec("CREATE USER " + who + " IDENTIFIED BY '" + QString(password).replace("'", "''") + "'");
        db.exec("GRANT ALL ON " + db.name() + ".* TO " + who);
        db.exec("GRANT ALL ON " + other + ".* TO " + who);
    };
    for (const auto &a : accounts)
        for (const char *host : {"localhost", "127.0.0.1", "%"})
            account(a.user, host, a.password);
    ConnectionSettings settings = db.odbcSettings();
    for (const auto &a : accounts) {
        SCOPED_TRACE((a.user + " / " + a.password).toStdString());
        settings.user = a.user;
        settings.password = a.password;
        ASSERT_TRUE(writeConnectionFile(kConnectionFileName, settings));
        TModulo m;
        EXPECT_EQ(m.QueryVALUE("SELECT CURRENT_USER()").toString().section('@', 0, 0).toStdString(),
                  a.user.toStdString())
            << m.lastErrorText().toStdString();
        EXPECT_EQ(m.QueryVALUE("SELECT DATABASE()").toString().toStdString(), db.name().toStdString());
    }
    // A password that would name another database is only a wrong password.
    for (const char *host : {"localhost", "127.0.0.1"})
        account("vq" + tag + "g", host, "p");
    settings.user = "vq" + tag + "g";
    settings.password = "p;DATABASE=" + other;
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, settings));
    TModulo wrong;
    EXPECT_FALSE(wrong.QueryVALUE("SELECT DATABASE()").isValid());
    EXPECT_TRUE(boxes.has("Error al Conectar, Revise su Conexion"));
    for (const auto &a : accounts)
        for (const char *host : {"localhost", "127.0.0.1", "%"})
            db.exec(QStringLiteral("DROP USER '%1'@'%2'").arg(a.user, QLatin1String(host)));
    db.exec(QStringLiteral("DROP USER 'vq%1g'@'localhost'").arg(tag));
    db.exec(QStringLiteral("DROP USER 'vq%1g'@'127.0.0.1'").arg(tag));
    db.exec("DROP DATABASE " + other);
}

// A server that takes the connection and never answers fails the connect within the
// connection's time-out through ODBC too, as through the MySQL client.
TEST(TModuloOdbc, AServerThatNeverAnswersFailsTheConnectAsALostConnection)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "the Qt ODBC driver is not installed";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    // A listener that never accepts: the system takes the connections and nothing answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    {
        QFile ini(dir.file("odbc.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QTextStream(&ini) << "[velmorsilent]\nDriver=MariaDB Unicode\nServer=127.0.0.1\nPort=" << port
                          << "\nDatabase=velmor\n";
    }
    qputenv("ODBCINI", dir.file("odbc.ini").toLocal8Bit());
    for (const QString kind : {"mysql", "ODBC"}) {
        SCOPED_TRACE(kind.toStdString());
        const bool odbc = kind == "ODBC";
        ASSERT_TRUE(writeConnectionFile(kConnectionFileName, {odbc ? QString() : "velmor", odbc ? "velmorsilent" : "127.0.0.1",
                                                              "u", "p", QString::number(port), kind, "1000", "lan"}));
        TModulo m;
        auto value = std::async(std::launch::async, [&m] { return m.QueryVALUE("SELECT 1"); });
        // The system's own wait would be for ever; a minute stands for it here.
        const bool ended = value.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "still waiting for the server after a minute";
        if (!ended) {
            ::close(listener); // ends the waits of the connections it holds
            value.wait();
            return;
        }
        EXPECT_FALSE(value.get().isValid());
        EXPECT_TRUE(m.connectionLost());
        EXPECT_TRUE(boxes.has("Error al Conectar, Revise su Conexion"));
    }
    ::close(listener);
}

// Each source takes as many placeholders in one statement as its driver does, and a
// statement of more fails with a message, without reaching the driver.
TEST(TModuloOdbc, AStatementHoldsAtMostThePlaceholdersOfItsSource)
{
    if (!odbcAvailable())
        GTEST_SKIP() << "no test database server or no Qt ODBC driver";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbcmany"));
    BothSources s(dir, db);
    EXPECT_EQ(s.mysql.placeholderLimit(), TModulo::kServerPlaceholders);
    EXPECT_EQ(s.odbc.placeholderLimit(), TModulo::kOdbcPlaceholders);
    for (TModulo *m : {&s.mysql, &s.odbc}) {
        SCOPED_TRACE(m == &s.odbc ? "through ODBC" : "through MySQL");
        // The ODBC driver takes a while over a statement of its most values in the test
        // build (it grows its list of values one by one): a statement of a few thousand
        // values stands for it there.
        const int most = m == &s.odbc ? m->valuesPerStatement() : m->placeholderLimit();
        for (const int values : {most, m->placeholderLimit() + 1}) {
            QVariantList params;
            for (int i = 0; i < values; ++i)
                params << i;
            const QString statement = "SELECT COUNT(*) FROM (SELECT 1) t WHERE 1 IN (?" + QString(",?").repeated(values - 1) + ")";
            boxes.clear();
            const QVariant found = m->QueryVALUE(statement, params);
            EXPECT_EQ(found.isValid(), values == most) << values;
            EXPECT_EQ(boxes.count("stop"), values == most ? 0 : 1);
            EXPECT_EQ(m->QueryVALUE("SELECT 2").toInt(), 2);
        }
    }
}

// Bulk rows through ODBC go as statements of many rows, each value bound, and rows of texts
// as the driver's parameter arrays: a few statements for thousands of rows, the same rows
// and counts as through the MySQL client's arrays.
TEST(TModuloOdbc, BulkRowsGoAsStatementsOfManyRowsOrAsParameterArrays)
{
    if (!odbcAvailable())
        GTEST_SKIP() << "no test database server or no Qt ODBC driver";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbcbulk"));
    db.exec("CREATE TABLE mark (code VARCHAR(12) NOT NULL, day DATE NOT NULL, note VARCHAR(20), "
            "PRIMARY KEY (code, day))");
    BothSources s(dir, db);
    const QString insert = "INSERT INTO mark (code, day, note) VALUES (?, ?, ?) ON DUPLICATE KEY UPDATE note = "
                           "VALUES(note)";
    auto rowsOf = [](int count, const QString &note) {
        QVariantList values;
        for (int i = 0; i < count; ++i)
            values << QStringLiteral("%1").arg(i % 100, 8, 10, QLatin1Char('0')) << QDate(2024, 1, 1).addDays(i / 100)
                   << (i % 7 ? QVariant(note + QString::fromUtf8(" Ú")) : QVariant());
        return values;
    };
    auto executions = [](TModulo &m) {
        return m.QueryVALUE("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                            "WHERE VARIABLE_NAME = 'COM_STMT_EXECUTE'")
            .toInt();
    };
    ASSERT_TRUE(s.odbc.QueryVALUE("SELECT 1").isValid());
    const int before = executions(s.odbc);
    ASSERT_TRUE(s.odbc.begin());
    ASSERT_TRUE(s.odbc.QueryBULK(insert, 3, rowsOf(3000, "a")));
    EXPECT_EQ(s.odbc.affectedRows(), 3000);
    const int beforeTexts = executions(s.odbc);
    ASSERT_TRUE(s.odbc.QueryBULK(insert, RowTexts::fromValues(3, rowsOf(1500, "b"))));
    EXPECT_EQ(s.odbc.affectedRows(), 2 * 1285); // each row whose note changed, as the server counts it
    // One execution of the arrays and the check after it, and the read of the count with
    // its own check (through statements of many rows: six).
    EXPECT_LE(executions(s.odbc) - beforeTexts, 4) << "statements for 1,500 rows of texts";
    // Each statement of the transaction is followed by the server's word on it. Counted
    // before the commit, whose own checks are more on a node of a cluster.
    const int statements = executions(s.odbc) - before - 1;
    ASSERT_TRUE(s.odbc.commit());
    EXPECT_LE(statements, 2 * 6) << "statements for 4,500 rows";
    EXPECT_EQ(db.scalar("SELECT CONCAT(COUNT(*), '|', SUM(note = 'b Ú'), '|', SUM(note = 'a Ú'), '|', "
                        "SUM(note IS NULL)) FROM mark")
                  .toString()
                  .toStdString(),
              "3000|1285|1286|429");

    // A statement that cannot carry more rows still sends them, one by one.
    EXPECT_TRUE(s.odbc.QueryBULK("UPDATE mark SET note = ? WHERE code = ? AND day = ?", 3,
                                 {"x", "00000001", QDate(2024, 1, 1), "y", "00000002", QDate(2024, 1, 1)}));
    EXPECT_EQ(s.odbc.affectedRows(), 2);
    EXPECT_EQ(boxes.count("stop"), 0);
}

// Bulk rows of the kinds of value sent as parameter arrays (texts with Ú, whole numbers,
// decimals, NULL of each, an unset text, bytes) are stored the same through either source, byte for
// byte; a refused row fails the whole write through either source with the server's reason.
TEST(TModuloOdbc, BulkRowsOfEveryKindAreStoredTheSameThroughEitherSource)
{
    if (!odbcAvailable())
        GTEST_SKIP() << "no test database server or no Qt ODBC driver";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbckinds"));
    for (const char *table : {"kmysql", "kodbc"})
        db.exec(QStringLiteral("CREATE TABLE %1 (id INT NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, "
                               "n INT NULL, big BIGINT NULL, x DOUBLE NULL, amount DECIMAL(10,2) NULL, "
                               "note VARCHAR(20) NULL)")
                    .arg(QLatin1String(table)));
    BothSources s(dir, db);
    QVariantList values;
    const int rows = 2 * TModulo::kOdbcRowsPerArray + 7; // more than one execution of arrays
    for (int i = 0; i < rows; ++i) {
        const bool null = i % 5 == 3;
        values << i << (i % 4 ? QString::fromUtf8("NÚÑEZ Ø 漢 %1").arg(i) : QString())
               << (null ? QVariant(QMetaType(QMetaType::Int)) : QVariant(i * 7 - 900))
               << (null ? QVariant() : QVariant(qlonglong(i) * 3000000000LL))
               << (null ? QVariant(QMetaType(QMetaType::Double)) : QVariant(i / 3.0))
               << (null ? QVariant() : QVariant(i * 1.25))
               << (i % 3 ? QVariant(QByteArray("b") + QByteArray::number(i)) : QVariant());
    }
    for (TModulo *m : {&s.mysql, &s.odbc}) {
        SCOPED_TRACE(m == &s.odbc ? "through ODBC" : "through MySQL");
        const QString table = m == &s.odbc ? "kodbc" : "kmysql";
        ASSERT_TRUE(m->begin());
        ASSERT_TRUE(m->QueryBULK("INSERT INTO " + table + " (id, name, n, big, x, amount, note) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)", 7, values))
            << m->lastErrorText().toStdString();
        EXPECT_EQ(m->affectedRows(), rows);
        ASSERT_TRUE(m->commit());
        // A repeated key: the server refuses, the write fails with its number.
        ASSERT_TRUE(m->begin());
        EXPECT_FALSE(m->QueryBULK("INSERT INTO " + table + " (id, name) VALUES (?, ?)", 2,
                                  {rows + 1, "nuevo", 5, "repetido"}));
        EXPECT_EQ(m->lastErrorNumber(), 1062) << m->lastErrorText().toStdString();
        m->rollback();
    }
    const auto stored = [&db](const char *table) {
        return db.scalar(QStringLiteral("SELECT CONCAT(COUNT(*), '|', MD5(GROUP_CONCAT(CONCAT_WS('#', id, HEX(name), "
                                        "IFNULL(n, 'N'), IFNULL(big, 'N'), IFNULL(x, 'N'), IFNULL(amount, 'N'), "
                                        "IFNULL(HEX(note), 'N')) ORDER BY id SEPARATOR ';'))) FROM %1")
                             .arg(QLatin1String(table)))
            .toString()
            .toStdString();
    };
    EXPECT_EQ(stored("kodbc"), stored("kmysql"));
    EXPECT_EQ(stored("kodbc").substr(0, 5), std::to_string(rows) + "|");
    EXPECT_EQ(db.scalar("SELECT CONCAT(SUM(name = ''), '|', SUM(n IS NULL), '|', SUM(x IS NULL), '|', "
                        "SUM(note IS NULL), '|', SUM(name LIKE 'NÚÑEZ Ø 漢 %')) FROM kodbc")
                  .toString()
                  .toStdString(),
              "1002|801|801|1336|3005");
}

TEST(MultiRowStatement, TheRowAfterValuesIsRepeatedAndNothingElse)
{
    const struct {
        const char *statement;
        int columns;
        const char *twoRows; // empty: not valid
    } cases[] = {
        {"INSERT INTO t (a, b) VALUES (?, ?)", 2, "INSERT INTO t (a, b) VALUES (?, ?),(?, ?)"},
        {"insert into t values(?,NOW(),'x?')", 1, "insert into t values(?,NOW(),'x?'),(?,NOW(),'x?')"},
        {"INSERT INTO t VALUES (?, CONCAT(?, ')'), IFNULL(?, 0)) ON DUPLICATE KEY UPDATE b = VALUES(b)", 3,
         "INSERT INTO t VALUES (?, CONCAT(?, ')'), IFNULL(?, 0)),(?, CONCAT(?, ')'), IFNULL(?, 0)) ON DUPLICATE KEY "
         "UPDATE b = VALUES(b)"},
        {"INSERT INTO `values` (a) VALUES (?)", 1, "INSERT INTO `values` (a) VALUES (?),(?)"},
        {"INSERT INTO t (a) VALUES (?) ON DUPLICATE KEY UPDATE a = ?", 2, ""},
        {"UPDATE t SET a = ? WHERE b = ?", 2, ""},
        {"INSERT INTO t (a, b) VALUES (?, ?)", 3, ""},
        {"INSERT INTO t (a) SELECT ? FROM dual", 1, ""},
        {"INSERT INTO t (a) VALUES ('it''s ?', ?)", 1, "INSERT INTO t (a) VALUES ('it''s ?', ?),('it''s ?', ?)"},
    };
    for (const auto &c : cases) {
        const MultiRowStatement m(QString::fromLatin1(c.statement), c.columns);
        EXPECT_EQ(m.valid(), *c.twoRows != 0) << c.statement;
        if (m.valid()) {
            EXPECT_EQ(m.forRows(2).toStdString(), c.twoRows);
            EXPECT_EQ(m.forRows(1).toStdString(), c.statement);
        }
    }
}

// A statement after which the session is no longer in its transaction (a statement that
// commits on its own) ends the transaction through either source: what follows fails,
// and the commit does not count the rows as stored.
TEST(TModuloOdbc, ATransactionTheServerEndedIsOverThroughEitherSource)
{
    if (!odbcAvailable())
        GTEST_SKIP() << "no test database server or no Qt ODBC driver";
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    test::TestDatabase db(QStringLiteral("odbcended"));
    db.exec("CREATE TABLE t (n INT PRIMARY KEY)");
    BothSources s(dir, db);
    for (TModulo *m : {&s.mysql, &s.odbc}) {
        SCOPED_TRACE(m == &s.odbc ? "through ODBC" : "through MySQL");
        const QString other = m == &s.odbc ? "_odbc" : "_mysql";
        ASSERT_TRUE(m->begin());
        EXPECT_TRUE(m->QueryDATA("INSERT INTO t VALUES (?)", {m == &s.odbc ? 1 : 2}));
        EXPECT_FALSE(m->transactionOver());
        EXPECT_FALSE(m->QueryDATA("CREATE TABLE t" + other + " (n INT)"));
        EXPECT_TRUE(m->transactionOver());
        EXPECT_FALSE(m->QueryDATA("INSERT INTO t VALUES (?)", {m == &s.odbc ? 3 : 4}));
        EXPECT_FALSE(m->commit());
        m->rollback();
    }
}
