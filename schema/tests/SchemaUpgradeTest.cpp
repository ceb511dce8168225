/*
 * Runs SchemaUpgrade against a real server and judges it by the returned report, the message boxes
 * shown, and the structure and rows read back. A typical test prepares a database, queues answers,
 * calls procesar and often calls it again, to show that finished work is not repeated or that
 * interrupted work is completed. Tests that kill, freeze or lock a server use a private one with a
 * database and module of their own, because the others share the configured server. The connection
 * file decides which database a TModulo reaches, so it is written before the module is created.
 */
#include "db/ConnectionFile.h"
#include "operators/OperatorCodes.h"
#include "PrivateServer.h"
#include "SchemaTestSupport.h"
#include "SchemaUpgrade.h"
#include "TablePlan.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QProcess>
#include <QThread>

using namespace velmor;
using namespace velmor::schema;

namespace {

// Adds short cuts for running the upgrade and for reading its result in one line.
class SchemaUpgradeTest : public test::SchemaFixture {
protected:
    // Each call makes a new SchemaUpgrade, so nothing passes from one run to the next except the
    // module, the database, the recorders and any queued answers.
    UpgradeReport procesar()
    {
        SchemaUpgrade upgrade(*modulo, {tablesBar, columnsBar, dataBar});
        return upgrade.procesar();
    }

    // A null or invalid value also becomes 0, so an expected 0 says less than a positive count.
    int count(const QString &sql) const { return db->scalar(sql).toInt(); }

    // Despite its name it returns boxes of each kind, prefixed as in "info:", "ask:" or "stop:".
    // Comparing the full list therefore checks the order and also that no other box appeared.
    QStringList infoTexts() const
    {
        QStringList out;
        for (const auto &b : boxes.boxes())
            out.append(b.kind + ":" + b.text);
        return out;
    }
};

} // namespace

TEST_F(SchemaUpgradeTest, EmptyDatabaseGetsEveryTableTheConceptsAndTheAdministrator)
{
    boxes.answer(false); // no migration
    const UpgradeReport report = procesar();

    EXPECT_TRUE(report.emptyDatabase);
    // One for each table of the registry; a table added there changes this number in several
    // tests.
    EXPECT_EQ(report.createdTables.size(), 39);
    EXPECT_TRUE(report.failedTables.isEmpty());
    EXPECT_EQ(tables().size(), 39);
    for (const TableSpec &t : schemaTables()) {
        expectCurrentShape(t);
        EXPECT_EQ(engine(t.tableName()), "InnoDB");
    }
    // The bar has one step more than the 39 tables, and it must reach its end.
    EXPECT_EQ(tablesBar.total, 40);
    EXPECT_EQ(tablesBar.last, 40);

    const auto concepts = rows("SELECT codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto FROM gconceptos");
    ASSERT_EQ(concepts.size(), 25);
    EXPECT_EQ(report.conceptsInserted, 25);
    const auto y = rows("SELECT desconcepto, abrconcepto, tconcepto, moticoncepto FROM gconceptos WHERE codconcepto='Y'");
    ASSERT_EQ(y.size(), 1);
    EXPECT_EQ(y[0], (QVariantList{"Compensacion de Horas", "C/HO", "P", "R"}));

    const auto admin = rows("SELECT operator, claveop, coperator, nivel, op1, op21, op22, goperator FROM aoperador");
    ASSERT_EQ(admin.size(), 1);
    // The code is stored scrambled and can be turned back for comparison; blanks around the result
    // do not count.
    EXPECT_EQ(DECRY(admin[0][0].toString()).trimmed(), currentSecurity().masterCode);
    EXPECT_TRUE(isPasswordHash(admin[0][1].toString())) << "never stored in scrambled form";
    // A hash cannot be turned back, so the password is checked by verifying the known one against
    // it.
    EXPECT_TRUE(verifyPassword(admin[0][1].toString(), currentSecurity().masterPassword));
    EXPECT_EQ(DECRY(admin[0][2].toString()).trimmed(), "ADMINISTRADOR");
    // mid(3) skips the three values checked above and leaves nivel, op1, op21, op22 and goperator.
    EXPECT_EQ(admin[0].mid(3), (QVariantList{"A", "S", "S", "", " "}));

    // On an empty database the run ends with the offer to migrate data, after the creation has
    // been announced. The texts of the check and of the membership update must not appear.
    EXPECT_EQ(infoTexts(), (QStringList{"info:Proceso de Creación Finalizado",
                                        "ask:Desea Actualizar la Data de Versiones 2.0018 o Mayor a la presente Versión"}));
}

TEST_F(SchemaUpgradeTest, CreatedTablesAreReadableWithTheMysqlClient)
{
    boxes.answer(false);
    procesar();
    // Written through the fixture's connection and read back by a separate client program, so the
    // tables are shown to work outside Qt's driver.
    db->exec("INSERT INTO personal (codperson, nomperson) VALUES ('00000001', 'ANA')");
    const test::ServerAddress a = test::serverAddress();
    QProcess client;
    // The arguments go to the program without a shell, so the statements need no extra quoting.
    // The password has to be attached to -p, or the client would prompt for it, and -N drops the
    // header lines so that the count stands alone on its line.
    client.start("mariadb", {"--protocol=tcp", "-h", a.host, "-P", QString::number(a.port), "-u", a.user,
                             "-p" + a.password, db->name(), "-N", "-e",
                             "SELECT codperson, nomperson FROM personal; SELECT COUNT(*) FROM gconceptos; "
                             "SHOW CREATE TABLE asiste"});
    // Waits up to 30 seconds; the output and exit code are meaningful only once the client has
    // ended.
    ASSERT_TRUE(client.waitForFinished(30000));
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("00000001\tANA")) << out.toStdString();
    EXPECT_TRUE(out.contains("\n25\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("PRIMARY KEY (`fecha`,`hora`,`codpersona`)")) << out.toStdString();
}

TEST_F(SchemaUpgradeTest, SecondRunAfterACreationChangesNothing)
{
    boxes.answer(false);
    procesar();
    // Rebuilding a table gives it a new creation time. Comparing the value before and after the
    // second run thus reveals a needless rebuild that the report alone might not show.
    const QString createdAsiste = db->scalar("SELECT CREATE_TIME FROM information_schema.TABLES WHERE "
                                             "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'asiste'").toString();
    // Leaves only the boxes of the second run for the list comparison below.
    boxes.clear();
    boxes.answer(false); // memberships exist? none: the rebuild runs without asking
    const UpgradeReport second = procesar();

    EXPECT_FALSE(second.emptyDatabase);
    EXPECT_TRUE(second.createdTables.isEmpty());
    // Every table was looked at and none was altered, which separates "nothing to do" from
    // "nothing checked".
    EXPECT_EQ(second.checks.size(), 39);
    EXPECT_EQ(second.alterations(), 0);
    EXPECT_EQ(second.conceptsInserted, 0);
    EXPECT_FALSE(second.administratorInserted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 1);
    EXPECT_EQ(db->scalar("SELECT CREATE_TIME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                         "AND TABLE_NAME = 'asiste'").toString(),
              createdAsiste);
    EXPECT_EQ(infoTexts(), (QStringList{"info:Proceso de Revision Finalizado",
                                        "info:Se Actualizara el Sistema Espere un Momento Por Favor",
                                        "info:Proceso de Actualizacion del Sistema Finalizada"}));
    // In the check this bar advances by table, so its total is 39 and not the number of columns.
    EXPECT_EQ(columnsBar.total, 39);
    EXPECT_EQ(columnsBar.last, 39);
}

TEST_F(SchemaUpgradeTest, OlderDatabaseIsUpgradedAndKeepsItsRows)
{
    // The older tables are MyISAM, which does not carry over to the other nodes of a cluster, so
    // the starting state could not be relied on there.
    if (db->clusterWithOtherNodes())
        GTEST_SKIP() << test::kOlderTablesStayOnANode;
    // Three tables are left out for different reasons: zonas stays absent and has to be created,
    // while gpgrupo and zkdown are built by hand below with a structure that fits neither shape.
    createOriginalSchema({"zonas", "gpgrupo", "zkdown"});
    db->exec("CREATE TABLE zkdown (codigo varchar(3) NOT NULL default '  ', fkr varchar(2) NOT NULL, "
             "hora varchar(8) NOT NULL default ' ', d1 varchar(1), d2 varchar(1), d3 varchar(1), d4 varchar(1), "
             "d5 varchar(1), d6 varchar(1), d7 varchar(1)) ENGINE=MyISAM"); // no key at all
    // An older `gpgrupo` without its option column and with another key.
    db->exec("CREATE TABLE gpgrupo (gpgrupo char(5) NOT NULL default '', gpdesgrup char(100) NOT NULL default '', "
             "gpdesgrup1 char(25) NOT NULL default '', gpdesgrup2 char(25) NOT NULL default '', "
             "PRIMARY KEY (gpgrupo, gpdesgrup)) ENGINE=MyISAM");
    // Removes a column from the middle of the table, so the upgrade has to put it back in its
    // proper place and not just at the end.
    db->exec("ALTER TABLE personal DROP COLUMN sexo");
    // This row has no option value; after the upgrade the added column must show its empty
    // default.
    db->exec("INSERT INTO gpgrupo VALUES ('G0001', 'Planta', 'a', 'b')");
    db->exec("INSERT INTO personal (codperson, nomperson, dirrefer, gpempresa, gpgrupo, gpopcional) "
             "VALUES ('00000001', 'ANA', 'Jr. Los Pinos 123', 'E0001', 'G0001', 'O0001')");
    // The second row has 'xx' as its time. The column holds text, so such a row must come through
    // the new key and the change of engine unchanged.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, estado) VALUES ('00000001', '2024-03-01', '08:00', ''), "
             "('00000001', '2024-03-01', 'xx', 'V')");
    // The two rows differ in ndedo, so they remain distinct when the key shrinks to codperson and
    // ndedo.
    db->exec("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES "
             "('00000001', '12345678', '15', 'abc', 'ZK'), ('00000001', '12345678', '3', 'def', 'QN')");
    db->exec("INSERT INTO escuela VALUES ('ES001', 'Colegio Central')");
    db->exec("INSERT INTO bpdata (codigo, fecha, bploficial, codcic1) VALUES ('00000001', '2024-03-01', 'S', 'C0001')");
    // The password is plain text here. Widening the column must not alter it.
    db->exec("INSERT INTO aoperador (operator, claveop, nivel) VALUES ('OPERADOR1', 'CLAVE', 'S')");

    const UpgradeReport report = procesar();

    EXPECT_FALSE(report.emptyDatabase);
    // Only the absent table counts as created; the two repaired ones must not be listed.
    EXPECT_EQ(report.createdTables, QStringList{"zonas"});
    EXPECT_TRUE(report.failedTables.isEmpty()) << report.failedTables.join(",").toStdString();
    for (const TableSpec &t : schemaTables()) {
        expectCurrentShape(t);
        EXPECT_EQ(engine(t.tableName()), "InnoDB") << t.name; // the older MyISAM tables too
    }

    // The restored sexo column is filled with its empty default, while the added fpconf is
    // nullable and stays NULL, hence the 1 from IS NULL.
    EXPECT_EQ(rows("SELECT codperson, nomperson, dirrefer, sexo, fpconf IS NULL FROM personal"),
              (QList<QVariantList>{{"00000001", "ANA", "Jr. Los Pinos 123", "", 1}}));
    EXPECT_EQ(rows("SELECT gpgrupo, gpdesgrup, gpopcion FROM gpgrupo"),
              (QList<QVariantList>{{"G0001", "Planta", ""}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste"), 2);
    // ndedo is text, so '15' sorts before '3'.
    EXPECT_EQ(rows("SELECT codperson, ndedo, zfcom, hstring FROM hphuella ORDER BY ndedo"),
              (QList<QVariantList>{{"00000001", "15", "ZK", QByteArray("abc")}, {"00000001", "3", "QN", QByteArray("def")}}));
    EXPECT_EQ(rows("SELECT codesc, escdesc FROM escuela"), (QList<QVariantList>{{"ES001", "Colegio Central"}}));
    EXPECT_EQ(rows("SELECT bploficial, codcic1 FROM bpdata"), (QList<QVariantList>{{"S", "C0001"}}));
    EXPECT_EQ(rows("SELECT claveop FROM aoperador WHERE operator = 'OPERADOR1'"), (QList<QVariantList>{{"CLAVE"}}));

    // Default rows and the main membership of the employee.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), 25);
    EXPECT_TRUE(report.administratorInserted);
    // The membership is taken from the company, group and option fields of the employee's own row.
    // No question had to be answered because the membership table was still empty.
    EXPECT_EQ(rows("SELECT codperson, gpempresa, gpgrupo, gpopcion FROM nivelpersonal"),
              (QList<QVariantList>{{"00000001", "E0001", "G0001", "O0001"}}));

    // Up to date now: a second check alters nothing.
    boxes.answer(false);
    const UpgradeReport second = procesar();
    EXPECT_EQ(second.alterations(), 0);
    EXPECT_TRUE(second.createdTables.isEmpty());
    EXPECT_EQ(second.conceptsInserted, 0);
}

// The server lost in the middle of the check of an older database (killed as a crash would,
// or frozen past the read time-out): one box says the connection was lost and how many
// tables were checked, no table is blamed for it and nothing says "Finalizado"; the tables
// checked are on InnoDB in their current shape, the others as they were, and the next run
// finishes the job.
TEST_F(SchemaUpgradeTest, AServerLostDuringTheCheckStopsItWithOneBoxAndTheNextRunFinishesIt)
{
    // A server of its own can be killed or frozen without disturbing the database of the fixture.
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    for (const bool freeze : {false, true}) {
        SCOPED_TRACE(freeze ? "frozen" : "killed");
        // A fresh database for each round, since the round before it leaves its tables already
        // upgraded.
        test::TestDatabase own(QStringLiteral("checkfault"), server.address());
        for (const TableSpec &t : schemaTables())
            own.exec(createTableStatement(t, Shape::Original));
        own.exec("INSERT INTO personal (codperson, nomperson, gpempresa, gpgrupo, gpopcional) "
                 "VALUES ('00000001', 'ANA', 'E0001', 'G0001', 'O0001')");
        own.exec("INSERT INTO asiste (codpersona, fecha, hora, estado) VALUES ('00000001', '2024-03-01', '08:00', '')");
        // Replaces the fixture's connection file, so the module created next connects to the
        // private server.
        own.writeConnectionFile();
        TModulo apart;
        // Two seconds keep the frozen round short; a killed server is noticed without waiting for
        // the time-out.
        apart.setReadTimeout(2);
        boxes.clear();
        constexpr int kChecked = 5;
        // Takes the place of the columns recorder, so the fault strikes from inside procesar at a
        // known step of the check. Afterwards exactly five tables must be finished.
        test::FaultAtStep fault(QStringLiteral("Revisando Archivo "), kChecked,
                                [&] { freeze ? server.freeze() : server.kill(); });
        UpgradeReport report;
        {
            SchemaUpgrade upgrade(apart, {tablesBar, fault, dataBar});
            report = upgrade.procesar();
        }
        // If the fault was not triggered, the run was an ordinary one and the checks below would
        // prove nothing.
        ASSERT_TRUE(fault.happened);
        // A frozen server only has to be resumed, but a killed one has to be started again. Either
        // must be done before anything is queried.
        if (freeze)
            server.thaw();
        else
            ASSERT_TRUE(server.start()) << server.failure().toStdString();
        // The helper's own connection may have been lost with the server, so it is opened again
        // before its next query.
        own.reopen();
        // The next run waits as long as the form does, however busy the machine.
        apart.setReadTimeout(TModulo::kReadTimeoutSeconds);

        // The loss is reported by its own flag, and the table being worked on is not listed as
        // failed.
        EXPECT_TRUE(report.connectionLost);
        EXPECT_TRUE(report.failedTables.isEmpty()) << report.failedTables.join(",").toStdString();
        // Exactly one box, and a guard for first() below.
        ASSERT_EQ(infoTexts().size(), 1) << infoTexts().join("\n").toStdString();
        EXPECT_EQ(infoTexts().first(),
                  QStringLiteral("stop:Se perdio la conexion con el servidor: el Proceso de Revision de la Estructura de "
                                 "Datos no llego a su fin (se revisaron %1 de %2 tablas). Revise de nuevo cuando la "
                                 "conexion vuelva.")
                      .arg(kChecked)
                      .arg(schemaTables().size()));
        // Summarises the engines as one text. With five of 39 tables done it reads "InnoDB:5
        // MyISAM:34".
        const auto engines = [&] {
            QSqlQuery q(own.connection());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT ENGINE, COUNT(*) FROM information_schema.TABLES WHERE "
                                              "TABLE_SCHEMA = '%1' GROUP BY ENGINE ORDER BY ENGINE")
                                   .arg(own.name())));
            QStringList out;
            while (q.next())
                out.append(q.value(0).toString() + ":" + q.value(1).toString());
            return out.join(' ');
        };
        EXPECT_EQ(engines(), QStringLiteral("InnoDB:%1 MyISAM:%2").arg(kChecked).arg(schemaTables().size() - kChecked))
            << "the tables the box counts as checked";

        boxes.clear();
        {
            SchemaUpgrade upgrade(apart, {tablesBar, columnsBar, dataBar});
            // The same module is used again, so it must be able to reconnect after the loss.
            // Tables already on InnoDB are checked once more along with the rest.
            report = upgrade.procesar();
        }
        EXPECT_FALSE(report.connectionLost);
        EXPECT_TRUE(report.failedTables.isEmpty()) << report.failedTables.join(",").toStdString();
        EXPECT_TRUE(infoTexts().contains("info:Proceso de Revision Finalizado")) << infoTexts().join("\n").toStdString();
        EXPECT_EQ(engines(), QStringLiteral("InnoDB:%1").arg(schemaTables().size()));
        // The single row survived both the interruption and the change of engine.
        EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM asiste").toInt(), 1);
        // The default rows belong to a later stage than the one interrupted, so their presence
        // shows that the run went through to the end.
        EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM gconceptos").toInt(), 25);
    }
}

// A read-only server (the operator's user may not write there): the check stops at the
// first table it would change, with one box that says the server takes no writes and how
// many tables were checked, and nothing says "Finalizado"; once the server takes writes
// again, the next run finishes the job.
TEST_F(SchemaUpgradeTest, AReadOnlyServerStopsTheCheckWithOneBoxAndTheNextRunFinishesIt)
{
    test::PrivateServer server;
    ASSERT_TRUE(server.running()) << server.failure().toStdString();
    test::TestDatabase own(QStringLiteral("checkro"), server.address());
    // Leaves out zonas, so the first round already fails when it tries to create a table.
    for (const TableSpec &t : schemaTables())
        if (t.tableName() != QLatin1String("zonas"))
            own.exec(createTableStatement(t, Shape::Original));
    own.exec("INSERT INTO personal (codperson, nomperson, gpempresa, gpgrupo, gpopcional) "
             "VALUES ('00000001', 'ANA', 'E0001', 'G0001', 'O0001')");
    own.exec("INSERT INTO asiste (codpersona, fecha, hora, estado) VALUES ('00000001', '2024-03-01', '08:00', '')");
    // Everything the test needs must be written before this call. The returned user is one that
    // the read-only setting applies to.
    const auto clerk = server.makeReadOnly();
    ASSERT_TRUE(clerk) << server.failure().toStdString();
    // Copies the settings of the test database and exchanges only the user, so the module works on
    // the same database with fewer rights, while `own` keeps its own connection for reading the
    // result.
    ConnectionSettings settings = own.connectionSettings();
    settings.user = clerk->user;
    settings.password = clerk->password;
    QString error;
    // The modules created below read this file, so it has to be written before them.
    ASSERT_TRUE(writeConnectionFile(QString::fromLatin1(kConnectionFileName), settings, &error)) << error.toStdString();
    const auto engines = [&] {
        QSqlQuery q(own.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ENGINE, COUNT(*) FROM information_schema.TABLES WHERE "
                                          "TABLE_SCHEMA = '%1' GROUP BY ENGINE ORDER BY ENGINE")
                               .arg(own.name())));
        QStringList out;
        while (q.next())
            out.append(q.value(0).toString() + ":" + q.value(1).toString());
        return out.join(' ');
    };
    const int tables = int(schemaTables().size());

    // The missing table cannot be created; then the first table to change cannot be changed.
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "a table missing" : "every table there");
        if (!missing) {
            // The setting is lifted just long enough to add the absent table and is then put back.
            // With the set complete, the second round gets past creation and stops at the first
            // change.
            ASSERT_TRUE(server.setReadOnly(false)) << server.failure().toStdString();
            own.exec(createTableStatement(*findTable("zonas"), Shape::Original));
            ASSERT_TRUE(server.setReadOnly(true)) << server.failure().toStdString();
        }
        TModulo apart;
        boxes.clear();
        UpgradeReport report;
        {
            SchemaUpgrade upgrade(apart, {tablesBar, columnsBar, dataBar});
            report = upgrade.procesar();
        }
        // A refused write has a flag of its own and is not taken for a lost connection.
        EXPECT_TRUE(report.writesRefused);
        EXPECT_FALSE(report.connectionLost);
        EXPECT_TRUE(report.failedTables.isEmpty()) << report.failedTables.join(",").toStdString();
        ASSERT_EQ(infoTexts().size(), 1) << infoTexts().join("\n").toStdString();
        // In the first round the run stops while creating, before any table is checked, so the
        // text has no count. In the second it stops at the first table and says 0 of 39.
        EXPECT_EQ(infoTexts().first(),
                  QStringLiteral("stop:El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): el Proceso "
                                 "de Revision de la Estructura de Datos no llego a su fin%1. Revise de nuevo cuando el "
                                 "servidor los acepte.")
                      .arg(missing ? QString() : QStringLiteral(" (se revisaron 0 de %1 tablas)").arg(tables)));
        // No table reached InnoDB: 38 are still MyISAM in the first round, and 39 in the second
        // after zonas was added.
        EXPECT_EQ(engines(), QStringLiteral("MyISAM:%1").arg(missing ? tables - 1 : tables));
    }

    // Writes are allowed again from here, while the connection file still names the same limited
    // user.
    ASSERT_TRUE(server.setReadOnly(false)) << server.failure().toStdString();
    TModulo apart;
    boxes.clear();
    UpgradeReport report;
    {
        SchemaUpgrade upgrade(apart, {tablesBar, columnsBar, dataBar});
        report = upgrade.procesar();
    }
    EXPECT_FALSE(report.writesRefused);
    EXPECT_TRUE(report.failedTables.isEmpty()) << report.failedTables.join(",").toStdString();
    EXPECT_TRUE(infoTexts().contains("info:Proceso de Revision Finalizado")) << infoTexts().join("\n").toStdString();
    EXPECT_EQ(engines(), QStringLiteral("InnoDB:%1").arg(tables));
    EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM asiste").toInt(), 1);
    EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM gconceptos").toInt(), 25);
}

// A table another station holds keeps the check's statement waiting past the read time-out,
// as a full disk does: the server is there, so the one box says it did not answer in time
// (not that the connection was lost) and how many tables were checked, the waiting statement
// is ended on the server, and the next run, once the table is free, finishes the job.
TEST_F(SchemaUpgradeTest, AStatementTheServerDoesNotAnswerInTimeStopsTheCheckWithOneBox)
{
    if (db->clusterWithOtherNodes())
        GTEST_SKIP() << test::kOlderTablesStayOnANode;
    createOriginalSchema({});
    QStringList names;
    for (const TableSpec &t : schemaTables())
        names.append(t.tableName());
    // The number in the expected box depends on the order in which the tables are checked, so the
    // names are sorted to match it.
    std::sort(names.begin(), names.end()); // as the server lists them
    // The position of fmarcas equals the number of tables finished before it. Sorted, it comes
    // after feriado at index 13, so the box says 13 of 39.
    const int before = int(names.indexOf("fmarcas"));
    // An open transaction that read the table holds it against every change of its structure.
    QSqlQuery other(db->connection());
    // The read inside the open transaction keeps a lock on the table's structure until COMMIT. The
    // ALTER of the check has to wait behind it and runs into the two-second limit.
    ASSERT_TRUE(other.exec("START TRANSACTION"));
    ASSERT_TRUE(other.exec("SELECT COUNT(*) FROM fmarcas"));
    boxes.clear();
    UpgradeReport report;
    {
        // Module and upgrade live only in this block, so the short time-out does not affect the
        // later run, which uses the fixture's module.
        TModulo apart;
        apart.setReadTimeout(2);
        SchemaUpgrade upgrade(apart, {tablesBar, columnsBar, dataBar});
        report = upgrade.procesar();
    }
    // The server is still running, so this case must be told apart from a lost connection.
    EXPECT_TRUE(report.notAnswering);
    ASSERT_EQ(infoTexts().size(), 1) << infoTexts().join("\n").toStdString();
    EXPECT_EQ(infoTexts().first(),
              QStringLiteral("stop:El servidor no respondio a tiempo (disco lleno, o una tabla bloqueada por otra "
                             "estacion): el Proceso de Revision de la Estructura de Datos no llego a su fin (se "
                             "revisaron %1 de %2 tablas). Revise de nuevo cuando el servidor responda.")
                  .arg(before)
                  .arg(names.size()));
    // Looks for the waiting ALTER in the server's list of sessions. The doubled percent signs stay
    // doubled, and LIKE treats two wildcards in a row as one. The query does not count itself, as
    // its own text starts with SELECT.
    const QString waiting = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1'"
                                           " AND INFO LIKE 'ALTER TABLE%%fmarcas%%'")
                                .arg(db->name());
    // Polls for at most 50 times 100 ms, about five seconds, and stops as soon as the statement is
    // gone.
    for (int i = 0; i < 50 && count(waiting) > 0; ++i)
        QThread::msleep(100); // the server ends a killed session as soon as its thread runs
    EXPECT_EQ(count(waiting), 0) << "the statement that waited is ended";
    // Checked while the lock is still held: the statement was ended, not merely left to finish
    // later.
    EXPECT_EQ(engine("fmarcas"), "MyISAM");
    // Releases the lock; without this the next run would wait on the same table again.
    ASSERT_TRUE(other.exec("COMMIT"));

    boxes.clear();
    report = procesar();
    EXPECT_FALSE(report.notAnswering);
    EXPECT_FALSE(report.connectionLost);
    EXPECT_TRUE(infoTexts().contains("info:Proceso de Revision Finalizado")) << infoTexts().join("\n").toStdString();
    for (const TableSpec &t : schemaTables())
        EXPECT_EQ(engine(t.tableName()), "InnoDB") << t.name;
}

// An older table is brought to InnoDB whenever the server takes it, also where a later
// step of its check fails (a `personal` without a key that holds a code twice cannot get
// its key); one that InnoDB refuses stays on its engine, and the operator is told which
// and why.
TEST_F(SchemaUpgradeTest, OlderTablesGoToInnoDBWheneverTheServerTakesThem)
{
    if (db->clusterWithOtherNodes())
        GTEST_SKIP() << test::kOlderTablesStayOnANode;
    // The two tables left out are built by hand, each with a different obstacle.
    createOriginalSchema({"personal", "zkdown"});
    db->exec("CREATE TABLE personal (codperson char(8) NOT NULL default '', nomperson char(50) NOT NULL default '')"
             " ENGINE=MyISAM");
    // The code 00000001 occurs twice, so a primary key on codperson cannot be built.
    db->exec("INSERT INTO personal VALUES ('00000001', 'ANA'), ('00000001', 'ANA MARIA'), ('00000002', 'LUIS')");
    // MyISAM numbers the rows of each code on its own; InnoDB has no such column.
    db->exec("CREATE TABLE zkdown (codigo varchar(3) NOT NULL default '  ', fkr varchar(2) NOT NULL,"
             " n int NOT NULL AUTO_INCREMENT, KEY (fkr, n)) ENGINE=MyISAM");
    // Both rows share one fkr, so MyISAM numbers them 1 and 2 within that group. InnoDB wants an
    // AUTO_INCREMENT column to lead an index, and here n comes second.
    db->exec("INSERT INTO zkdown (codigo, fkr) VALUES ('001', 'A'), ('002', 'A')");

    const UpgradeReport report = procesar();

    // The change of engine has to stand although the key failed afterwards.
    EXPECT_EQ(engine("personal"), "InnoDB");
    // The repeated code is kept: the upgrade does not delete rows to make a key possible.
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 3);
    EXPECT_EQ(engine("zkdown"), "MyISAM");
    EXPECT_EQ(count("SELECT COUNT(*) FROM zkdown"), 2);
    // Both tables count as failed, although only one of them also stayed on its old engine.
    EXPECT_EQ(report.failedTables, (QStringList{"personal", "zkdown"}));
    for (const TableSpec &t : schemaTables()) {
        if (t.tableName() != "zkdown") {
            EXPECT_EQ(engine(t.tableName()), "InnoDB") << t.name;
        }
    }
    QStringList stops;
    for (const auto &b : boxes.boxes())
        if (b.kind == "stop")
            stops << b.text;
    // One box is for the failed checks and one for the tables left on another engine; the guard
    // also covers the indexing below.
    ASSERT_EQ(stops.size(), 2) << stops.join("\n").toStdString();
    // With the server's reason for the table whose key could not be built.
    EXPECT_TRUE(stops[0].startsWith("Error al Revisar las Tablas: personal, zkdown\npersonal: Duplicate entry"))
        << stops[0].toStdString();
    EXPECT_TRUE(stops[1].startsWith("Estas tablas siguen en un motor sin transacciones, no se pudieron pasar a "
                                    "InnoDB: zkdown (MyISAM): Incorrect table definition"))
        << stops[1].toStdString();
    // personal did reach InnoDB, so it belongs only in the first box.
    EXPECT_FALSE(stops[1].contains("personal"));
}

TEST_F(SchemaUpgradeTest, ChangedColumnsKeepTheirDefaultAndNullRule)
{
    if (db->clusterWithOtherNodes())
        GTEST_SKIP() << test::kOlderTablesStayOnANode;
    createOriginalSchema();
    // Gives the column a default that the registry does not have, which shows whose default wins
    // when char(50) becomes char(100).
    db->exec("ALTER TABLE personal MODIFY dirrefer char(50) NOT NULL default 'SIN REFERENCIA'");
    procesar();
    const auto dirrefer = rows("SELECT COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'personal' AND COLUMN_NAME = 'dirrefer'");
    // The type is the new one, while NOT NULL and the local default are those the table had. The
    // inner quotes belong to the value, since MariaDB reports a text default as a quoted literal.
    EXPECT_EQ(dirrefer, (QList<QVariantList>{{"char(100)", "NO", "'SIN REFERENCIA'"}}));
    const auto claveop = rows("SELECT COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'aoperador' AND COLUMN_NAME = 'claveop'");
    EXPECT_EQ(claveop, (QList<QVariantList>{{"varchar(128)", "NO", "''"}}));
    const auto descanso = rows("SELECT COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'horario' AND COLUMN_NAME = 'descanso'");
    EXPECT_EQ(descanso, (QList<QVariantList>{{"char(22)", "NO", "''"}}));
}

// A default the server reports as bare text (as MySQL does) goes back into the changed
// column as that text: one closed literal, never clauses of its own.
TEST_F(SchemaUpgradeTest, ADefaultReportedAsBareTextStaysOneLiteral)
{
    createOriginalSchema();
    const TableSpec &asiste = *findTable("asiste");
    // Each value would break or extend the statement if it were pasted in as it stands. The first,
    // for example, would end the column clause at its comma and drop codsoc.
    for (const char *reported : {"x(1), DROP COLUMN codsoc", "'a', DROP COLUMN codsoc, ADD z int",
                                 "'abc", "a\\", "it's", "a\\'', DROP COLUMN codsoc"}) {
        SCOPED_TRACE(reported);
        // The change is filled in by hand, so the reported text can be chosen freely, whatever
        // form the connected server uses for defaults.
        ColumnChange change;
        change.kind = ColumnChange::Kind::Change;
        change.column = asiste.column("archivo");
        change.existingDefaultSql = defaultSqlFromServer(QVariant(QString::fromLatin1(reported)));
        const QString statement = alterColumnsStatement("asiste", {change});
        // The statement is executed and not compared as text, so the server itself decides whether
        // the literal is closed properly.
        QSqlQuery q(db->connection());
        EXPECT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
        // An unchanged number of columns shows that no DROP or ADD hidden in the text took effect.
        EXPECT_EQ(columns("asiste").size(), qsizetype(asiste.columnsIn(Shape::Original).size()));
        // Clears the row of the previous value, so the scalar query below finds a single row.
        db->exec("DELETE FROM asiste");
        db->exec("INSERT INTO asiste (codpersona, fecha, hora) VALUES ('00000001', '2024-03-01', '08:00')");
        // The insert leaves out archivo, so the row shows the default itself, which must match the
        // reported text character for character.
        EXPECT_EQ(db->scalar("SELECT archivo FROM asiste").toString(), QString::fromLatin1(reported));
    }
}

TEST_F(SchemaUpgradeTest, KeyThatCannotBeBuiltLeavesTheTableWithItsOldKey)
{
    if (db->clusterWithOtherNodes())
        GTEST_SKIP() << test::kOlderTablesStayOnANode;
    createOriginalSchema();
    // Two families under one finger: the narrower key would repeat.
    db->exec("INSERT INTO hphuella (codperson, ndedo, zfcom) VALUES ('00000001', '5', 'ZK'), ('00000001', '5', 'QN')");

    const UpgradeReport report = procesar();

    EXPECT_EQ(report.failedTables, QStringList{"hphuella"});
    // A failed change of key must not leave the table without one, so all three old columns are
    // expected.
    EXPECT_EQ(primaryKey("hphuella"), (QStringList{"codperson", "ndedo", "zfcom"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 2);
    // The columns were changed before the key was tried.
    EXPECT_EQ(columns("hphuella").value(0).type, "varchar(10)");
    // One box for the stage, none per failed statement; the other tables went on.
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_TRUE(boxes.has("Error al Revisar las Tablas: hphuella"));
    // The failure stays with one table: asiste still got its reordered key.
    EXPECT_EQ(primaryKey("asiste"), (QStringList{"fecha", "hora", "codpersona"}));
    // The later stage that adds the default rows ran as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), 25);
}

TEST_F(SchemaUpgradeTest, NarrowerTypeIsNotForcedOnLongerValues)
{
    if (db->clusterWithOtherNodes())
        GTEST_SKIP() << test::kOlderTablesStayOnANode;
    createOriginalSchema();
    // Five characters fit the old varchar(5), but varchar(4) would cut the value to 'ZKNE'.
    db->exec("INSERT INTO hphuella (codperson, ndedo, zfcom) VALUES ('00000001', '5', 'ZKNEW')");
    const UpgradeReport report = procesar();

    const auto hphuella = std::find_if(report.checks.begin(), report.checks.end(),
                                       [](const TableCheck &c) { return c.table == "hphuella"; });
    // Needed before the iterator is dereferenced, as find_if returns end() when the table was not
    // checked.
    ASSERT_NE(hphuella, report.checks.end());
    // The column is reported as kept on purpose and not as a failure, and the operator is told
    // about it.
    EXPECT_EQ(hphuella->keptColumns, QStringList{"zfcom"});
    // zfcom is at index 4. value() returns an empty row when the index is out of range, so a lost
    // column gives a failed comparison and not a crash.
    EXPECT_EQ(columns("hphuella").value(4).type, "varchar(5)");
    EXPECT_EQ(db->scalar("SELECT zfcom FROM hphuella").toString(), "ZKNEW");
    EXPECT_TRUE(boxes.has("No se cambio el tipo de las columnas hphuella.zfcom"));
    // Keeping one column at its old type does not stop the new key from being built.
    EXPECT_EQ(primaryKey("hphuella"), (QStringList{"codperson", "ndedo"}));

    // Once the value fits, the next check narrows the column.
    db->exec("UPDATE hphuella SET zfcom = 'ZK'");
    boxes.answer(false);
    procesar();
    EXPECT_EQ(columns("hphuella").value(4).type, "varchar(4)");
}

TEST_F(SchemaUpgradeTest, DeletedConceptIsInsertedAgainAndCaseIsIgnored)
{
    boxes.answer(false);
    procesar();
    // Two of the 25 concepts go, and the next line brings one back under a lower-case code with a
    // text of its own, which leaves 24.
    db->exec("DELETE FROM gconceptos WHERE codconcepto IN ('A', 'Z')");
    db->exec("INSERT INTO gconceptos VALUES ('z', 'Propio', 'PRO.', 'P', 'N')");
    boxes.answer(false);
    const UpgradeReport report = procesar();
    // Only 'A' is inserted, from 24 back to 25. The existing 'z' already counts as 'Z'.
    EXPECT_EQ(report.conceptsInserted, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gconceptos"), 25);
    EXPECT_EQ(db->scalar("SELECT desconcepto FROM gconceptos WHERE codconcepto = 'A'").toString(), "Atencion Medica");
    // The comparison in the query ignores case too, so it finds the 'z' row, whose own text was
    // not overwritten.
    EXPECT_EQ(db->scalar("SELECT desconcepto FROM gconceptos WHERE codconcepto = 'Z'").toString(), "Propio");
}

TEST_F(SchemaUpgradeTest, AdministratorOfAnOlderGenerationIsNotAddedAgain)
{
    createOriginalSchema();
    // Keeps at most the first 32 characters of the scrambled code. An administrator stored in this
    // shortened form must still be recognised, or each run would add a second one.
    const QString olderCode = ENCRY(currentSecurity().masterCode).left(32);
    db->exec(QStringLiteral("INSERT INTO aoperador (operator, claveop, nivel) VALUES ('%1', 'X', 'A')").arg(olderCode));
    const UpgradeReport report = procesar();
    EXPECT_FALSE(report.administratorInserted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM aoperador"), 1);
}

// An older operator table whose password column is too narrow for a hash: the default
// rows widen it before the administrator is written, so his hash is kept whole.
TEST_F(SchemaUpgradeTest, TheAdministratorIsWrittenOnlyIntoAPasswordColumnWideEnough)
{
    createOriginalSchema();
    // The original shape already has this width; it is stated again because the test depends on
    // it.
    db->exec("ALTER TABLE aoperador MODIFY claveop char(64) NOT NULL DEFAULT ''");
    // Calls the stage for default rows directly and not through procesar, so the widening cannot
    // have come from the check of the tables.
    SchemaUpgrade upgrade(*modulo, {tablesBar, columnsBar, dataBar});
    UpgradeReport report;
    upgrade.insertDefaultRows(report);
    EXPECT_TRUE(report.administratorInserted);
    EXPECT_FALSE(report.defaultRowsFailed);
    EXPECT_EQ(db->scalar("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'aoperador' AND COLUMN_NAME = 'claveop'")
                  .toInt(),
              kPasswordColumnWidth);
    // A hash cut at the column's width would no longer verify, so a successful check proves that
    // the whole of it was stored.
    const QString stored = db->scalar("SELECT claveop FROM aoperador").toString();
    EXPECT_TRUE(verifyPassword(stored, currentSecurity().masterPassword)) << stored.size() << " characters kept";
}

TEST_F(SchemaUpgradeTest, MembershipRebuildAddsMainTriplesAndKeepsTheOthers)
{
    boxes.answer(false);
    procesar();
    // The second employee has a company but an empty group and option, the case in which the
    // rebuild has to fill in placeholders.
    db->exec("INSERT INTO personal (codperson, gpempresa, gpgrupo, gpopcional) VALUES "
             "('00000001', 'E0001', 'G0001', 'O0001'), ('00000002', 'E0001', '', ''), "
             "('00000003', 'E0002', 'G0002', 'O0002')");
    // Employee 1 has his main row and an extra one; employee 3 only an extra one.
    db->exec("INSERT INTO nivelpersonal (codperson, gpempresa, gpgrupo, gpopcion) VALUES "
             "('00000001', 'E0001', 'G0001', 'O0001'), ('00000001', 'E0009', 'G0009', 'O0009'), "
             "('00000003', 'E0001', 'G0001', 'O0001')");

    boxes.clear();
    // The question is asked only because memberships already exist; answering yes lets the rebuild
    // go on.
    boxes.answer(true); // "Desea Actualizar el Sistema nuevamente"
    const UpgradeReport report = procesar();
    EXPECT_TRUE(report.membershipsRebuilt);
    EXPECT_TRUE(boxes.has("Desea Actualizar el Sistema nuevamente, Ya ha sido Actualizado anteriomente"));
    // Three rows become five. The main row of employee 1 is not doubled, employee 2 gets XXXXX for
    // the empty group and option, and employee 3 gains the main row beside the extra one.
    EXPECT_EQ(rows("SELECT codperson, gpempresa, gpgrupo, gpopcion FROM nivelpersonal "
                   "ORDER BY codperson, gpempresa"),
              (QList<QVariantList>{{"00000001", "E0001", "G0001", "O0001"},
                                   {"00000001", "E0009", "G0009", "O0009"},
                                   {"00000002", "E0001", "XXXXX", "XXXXX"},
                                   {"00000003", "E0001", "G0001", "O0001"},
                                   {"00000003", "E0002", "G0002", "O0002"}}));

    // Declining the question leaves the memberships as they are.
    db->exec("DELETE FROM nivelpersonal WHERE codperson = '00000002'");
    boxes.answer(false);
    // With the answer no, the row just deleted must stay away, although the employee's own data
    // would be enough to build it again.
    const UpgradeReport declined = procesar();
    EXPECT_FALSE(declined.membershipsRebuilt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM nivelpersonal WHERE codperson = '00000002'"), 0);
}

TEST_F(SchemaUpgradeTest, MigrationIsOfferedAfterACreation)
{
    // Counts the calls, so the test sees that the migration ran and also that it ran just once.
    int migrations = 0;
    SchemaUpgrade upgrade(*modulo, {tablesBar, columnsBar, dataBar});
    // Has to be set before procesar, which makes the offer at the end of a creation.
    upgrade.setMigration([&] { ++migrations; });
    boxes.answer(true);
    upgrade.procesar();
    EXPECT_EQ(migrations, 1);
    EXPECT_TRUE(boxes.has("Esta Opcion es valida solo para las opciones 2.0018 o Mayor "));

    // Without a migration the option is reported as not available.
    test::TestDatabase other(QStringLiteral("schema"));
    // The first database now has its tables, so it would be checked and not created. A second
    // empty one is needed to get the offer again, and the file must point to it before the next
    // module is made.
    other.writeConnectionFile();
    TModulo second;
    SchemaUpgrade plain(second, {tablesBar, columnsBar, dataBar});
    boxes.clear();
    // Accepts the offer; a refusal would end the run before the absence of a migration mattered.
    boxes.answer(true);
    plain.procesar();
    EXPECT_TRUE(boxes.has("Esta opcion aun no esta Disponible"));
}

TEST_F(SchemaUpgradeTest, TableWithAPrefixNameDoesNotHideAMissingTable)
{
    // The name starts with that of a registry table. A lookup by prefix or pattern would take it
    // for personal and skip the creation.
    db->exec("CREATE TABLE personal_copia (codperson char(8))");
    const UpgradeReport report = procesar();
    // The database held one table and was therefore not empty, so personal had to be found absent
    // by its exact name.
    EXPECT_TRUE(report.createdTables.contains("personal"));
    EXPECT_TRUE(tables().contains("personal"));
    expectCurrentShape(*findTable("personal"));
    EXPECT_EQ(columns("personal_copia").size(), 1); // a table of no list is left alone
}

TEST_F(SchemaUpgradeTest, CreatedTablesKeepOneRowPerKey)
{
    boxes.answer(false);
    procesar();
    // Employees without dates, several memberships of one employee.
    db->exec("INSERT INTO personal (codperson, fechaing, fecharet, fechanac) VALUES ('00000001', NULL, NULL, NULL)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal WHERE fechaing IS NULL AND fecharet IS NULL AND fechanac IS NULL"), 1);
    // The rows differ only in the second value, the group. The key covers all four columns, so
    // both must be accepted.
    db->exec("INSERT INTO nivelpersonal VALUES ('00000001', 'G1', 'O1', 'E1'), ('00000001', 'G2', 'O1', 'E1')");
    EXPECT_EQ(count("SELECT COUNT(*) FROM nivelpersonal"), 2);

    // The insert text starts with the table name because the statement's beginning is put before
    // it in the loop.
    struct Case {
        const char *insert; // run twice with INSERT IGNORE: the second row repeats the key
        const char *table;
    };
    // Most rows give little more than the key columns and leave the others to their defaults.
    // Times such as 'xx' are included because those columns take any text.
    const Case cases[] = {
        {"csystem VALUES ('ANA', 'G1', 'O1', 'E1')", "csystem"},
        {"fmarcas (codperson, fecha, hora) VALUES ('00000001', '2024-03-01', '08:00:00')", "fmarcas"},
        {"asiste (codpersona, fecha, hora, estado) VALUES ('00000001', '2024-03-01', 'xx', 'V')", "asiste"},
        {"incidencia (codpersona, fecha, hora) VALUES ('00000001', '2024-03-01', 'xx')", "incidencia"},
        {"bpdata (codigo, fecha) VALUES ('00000001', '2024-03-01')", "bpdata"},
        {"tareos (codperson, fecha) VALUES ('00000001', '2024-03-01')", "tareos"},
        {"hspperson (codperson, cdia, cdperio) VALUES ('00000001', 'LUN', '2024-1')", "hspperson"},
        {"zfreloj (zfnumero, zfnombre) VALUES ('001', 'Puerta')", "zfreloj"},
        {"gfuncion (desmachine) VALUES ('PC-01')", "gfuncion"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // INSERT IGNORE turns a repeated key into a warning, so the second statement passes
        // without an error. Without a proper key it would add a second row, and the count below
        // would be 2.
        db->exec(QStringLiteral("INSERT IGNORE INTO ") + QLatin1String(c.insert));
        db->exec(QStringLiteral("INSERT IGNORE INTO ") + QLatin1String(c.insert));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(c.table)), 1);
    }
}
