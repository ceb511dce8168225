// The programs on a 3-node MariaDB Galera cluster (scripts/test --cluster starts it): the
// structure check of an older MyISAM database, two consolidations of one range through
// two nodes at once, a consolidation through a node that stalls, and a period processing
// while a node is killed. After each, every table holds the same rows, with the same
// CHECKSUM TABLE, on the three nodes.
//
// The nodes come from VELMOR_CLUSTER_PORTS (three loopback ports); VELMOR_CLUSTER_SCRIPT
// is scripts/cluster, which kills, stops, freezes and starts a node. Without them the suite
// skips.

#include "Consolidation.h"
#include "PeriodRun.h"
#include "PunchDownload.h"
#include "PunchImport.h"
#include "RecordingMessages.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "SchemaUpgrade.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "app/ProgramProfile.h"
#include "db/ConnectionFile.h"
#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

using namespace velmor;

namespace {

QList<int> clusterPorts()
{
    QList<int> ports;
    for (const QString &p : qEnvironmentVariable("VELMOR_CLUSTER_PORTS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        ports.append(p.trimmed().toInt());
    return ports;
}

// Runs scripts/cluster with `args`; true when it ended well.
bool clusterScript(const QStringList &args)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(qEnvironmentVariable("VELMOR_CLUSTER_SCRIPT"), args);
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports = clusterPorts();
        if (ports.size() != 3 || qEnvironmentVariable("VELMOR_CLUSTER_SCRIPT").isEmpty())
            GTEST_SKIP() << "no cluster (run through scripts/test --cluster)";
        setCurrentProgram(ProgramKind::Main);
        ASSERT_TRUE(clusterScript({QStringLiteral("start")})) << "the three nodes run and are synced";
        server = test::serverAddress();
        server.port = ports.first();
        db = std::make_unique<test::TestDatabase>(QStringLiteral("cluster"), server);
        db->exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        // Each node's folder holds a connection file to it, as the stations' folders would.
        for (int n = 0; n < 3; ++n) {
            const QString folder = dir.path() + QStringLiteral("/node%1").arg(n + 1);
            QDir().mkpath(folder);
            const ConnectionSettings settings = db->settingsAtPort(ports.at(n));
            QString error;
            ASSERT_TRUE(writeConnectionFile(folder + QLatin1Char('/') + QString::fromLatin1(kConnectionFileName),
                                            settings, &error))
                << error.toStdString();
            folders.append(folder);
        }
        // The station in the working folder works through the first node.
        QFile::copy(folders.first() + QLatin1Char('/') + QString::fromLatin1(kConnectionFileName),
                    QString::fromLatin1(kConnectionFileName));
    }
    void TearDown() override { db.reset(); }

    std::unique_ptr<TModulo> station(int node) const
    {
        auto m = std::make_unique<TModulo>();
        m->setFolder(folders.at(node - 1));
        return m;
    }

    // A connection of the test to one node, whose reads wait for what the others committed.
    QSqlDatabase node(int n) const
    {
        const QString name = QStringLiteral("%1-node%2").arg(db->name()).arg(n);
        if (QSqlDatabase::contains(name))
            return QSqlDatabase::database(name);
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        c.setHostName(server.host);
        c.setPort(ports.at(n - 1));
        c.setUserName(server.user);
        c.setPassword(server.password);
        c.setDatabaseName(db->name());
        EXPECT_TRUE(c.open()) << c.lastError().text().toStdString();
        QSqlQuery(c).exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        return c;
    }
    void closeNodes() const
    {
        for (int n = 1; n <= 3; ++n) {
            const QString name = QStringLiteral("%1-node%2").arg(db->name()).arg(n);
            if (QSqlDatabase::contains(name)) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        }
    }
    QVariant value(int n, const QString &sql) const
    {
        QSqlQuery q(node(n));
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }

    // Every table of the test database on one node: its engine, its rows (sorted, as text)
    // and its CHECKSUM TABLE.
    struct TableState {
        QString engine;
        QStringList rows;
        QString checksum;
        bool operator==(const TableState &) const = default;
    };
    QMap<QString, TableState> tablesOn(int n) const
    {
        QMap<QString, TableState> out;
        QSqlQuery q(node(n));
        q.exec(QStringLiteral("SELECT TABLE_NAME, ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"));
        while (q.next())
            out[q.value(0).toString()].engine = q.value(1).toString();
        for (auto t = out.begin(); t != out.end(); ++t) {
            QSqlQuery rows(node(n));
            EXPECT_TRUE(rows.exec(QStringLiteral("SELECT * FROM `%1`").arg(t.key()))) << rows.lastError().text().toStdString();
            const int columns = rows.record().count();
            while (rows.next()) {
                QStringList values;
                for (int c = 0; c < columns; ++c)
                    values << rows.value(c).toString();
                t->rows << values.join(QLatin1Char('|'));
            }
            std::sort(t->rows.begin(), t->rows.end());
            QSqlQuery sum(node(n));
            if (sum.exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(t.key())) && sum.next())
                t->checksum = sum.value(1).toString();
        }
        return out;
    }
    // The three nodes hold the same tables, rows and checksums; returns the first node's.
    QMap<QString, TableState> expectSameOnEveryNode() const
    {
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(value(n, QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS"
                                              " WHERE VARIABLE_NAME = 'wsrep_cluster_size'"))
                          .toInt(),
                      3)
                << "node " << n << " is in the cluster";
        const auto first = tablesOn(1);
        EXPECT_FALSE(first.isEmpty());
        for (int n = 2; n <= 3; ++n) {
            const auto other = tablesOn(n);
            EXPECT_EQ(other.keys(), first.keys()) << "node " << n;
            for (auto t = first.cbegin(); t != first.cend(); ++t) {
                const TableState there = other.value(t.key());
                EXPECT_EQ(there.engine, t->engine) << t.key().toStdString() << " on node " << n;
                EXPECT_EQ(there.rows.size(), t->rows.size()) << t.key().toStdString() << " on node " << n;
                EXPECT_TRUE(there.rows == t->rows) << t.key().toStdString() << " rows on node " << n;
                EXPECT_EQ(there.checksum, t->checksum) << t.key().toStdString() << " on node " << n;
            }
        }
        return first;
    }

    void createSchema() const
    {
        NoProgress a, b, c;
        schema::UpgradeReport report;
        const auto through = station(1);
        schema::SchemaUpgrade upgrade(*through, {a, b, c});
        upgrade.createDatabase(report);
        ASSERT_TRUE(report.failedTables.isEmpty());
    }

    QList<int> ports;
    test::ServerAddress server;
    std::unique_ptr<test::TestDatabase> db;
    test::TestWorkDir dir;
    QStringList folders;
    test::RecordingMessages boxes;
};

} // namespace

// An older database's MyISAM tables, whose rows only the node that holds them has (as a
// restore through that node leaves them). A structure check through a node that cannot
// know where the rows are changes no table on any node, writes no default row into them,
// and names the tables: through any node while it has others, and through a node alone in
// its cluster that holds no row of them (the node with the rows may join again later, and
// would apply what this one did). Through the node with the rows, alone in its cluster, it
// brings those that hold rows to InnoDB through statements that replicate, so that every
// node that joins again holds the rows (with a `personal` without a key and a code twice,
// whose key then cannot be built on any node).
TEST_F(ClusterTest, TheStructureCheckOfAnOlderDatabaseKeepsItsRowsOnEveryNode)
{
    for (const schema::TableSpec &t : schema::schemaTables())
        if (t.tableName() != QLatin1String("personal"))
            db->exec(schema::createTableStatement(t, schema::Shape::Original));
    db->exec("CREATE TABLE personal (codperson char(8) NOT NULL default '', nomperson char(50) NOT NULL default '',"
             " gpempresa char(5) NOT NULL default '', gpgrupo char(5) NOT NULL default '',"
             " gpopcional char(5) NOT NULL default '', activo char(1) NOT NULL default 'S') ENGINE=MyISAM");
    db->exec("INSERT INTO personal (codperson, nomperson, gpempresa) SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq),"
             " 'E0001' FROM seq_1_to_300");
    db->exec("INSERT INTO personal (codperson, nomperson) VALUES ('00000007', 'OTRO SIETE')");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora) SELECT LPAD(seq MOD 300 + 1, 8, '0'),"
             " DATE_ADD('2024-03-01', INTERVAL seq DIV 1200 DAY), SEC_TO_TIME(6 * 3600 + (seq DIV 300) MOD 4 * 3600)"
             " FROM seq_0_to_11999");
    db->exec("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES"
             " ('00000001', '12345678', '15', 'abc', 'ZK')");
    db->exec("INSERT INTO fmarcas (codperson, fecha, hora, device) VALUES ('00000001', '2024-03-01', '08:00:00', '001')");
    EXPECT_EQ(value(2, "SELECT COUNT(*) FROM asiste").toInt(), 0) << "the rows of MyISAM tables do not replicate";

    const auto check = [&](int node) {
        NoProgress a, b, c;
        const auto through = station(node);
        schema::SchemaUpgrade upgrade(*through, {a, b, c});
        return upgrade.procesar();
    };
    const QMap<QString, TableState> before[] = {tablesOn(1), tablesOn(2), tablesOn(3)};
    ASSERT_EQ(before[0].value("asiste").rows.size(), 12000);
    // Every node holds the tables as they were: their engine and rows, no default row added.
    const auto expectUnchanged = [&](const QList<int> &nodes) {
        for (const int n : nodes) {
            const auto after = tablesOn(n);
            for (auto t = before[n - 1].cbegin(); t != before[n - 1].cend(); ++t) {
                const TableState now = after.value(t.key());
                EXPECT_EQ(now.engine, t->engine) << t.key().toStdString() << " on node " << n;
                EXPECT_EQ(now.rows.size(), t->rows.size()) << t.key().toStdString() << " on node " << n;
                EXPECT_TRUE(now.rows == t->rows) << t.key().toStdString() << " rows on node " << n;
                EXPECT_EQ(now.checksum, t->checksum) << t.key().toStdString() << " on node " << n;
            }
        }
    };
    for (const int node : {2, 1}) {
        SCOPED_TRACE(node == 2 ? "through a node without the rows" : "through the node with the rows");
        boxes.clear();
        const schema::UpgradeReport report = check(node);
        EXPECT_TRUE(report.failedTables.contains("asiste"));
        EXPECT_TRUE(report.defaultRowsLeft.contains("gconceptos"));
        EXPECT_TRUE(boxes.has("con otros nodos y sus filas pueden estar en otro nodo: no se cambiaron. Paselas a InnoDB "
                              "en el servidor que tiene sus filas antes de que se una al cluster"));
        EXPECT_TRUE(boxes.has("asiste, "));
        expectUnchanged({1, 2, 3});
    }

    // A node alone in its cluster that holds none of the rows leaves every table as it is.
    closeNodes();
    ASSERT_TRUE(clusterScript({QStringLiteral("leave"), QStringLiteral("3")}));
    ASSERT_TRUE(clusterScript({QStringLiteral("leave"), QStringLiteral("1")}));
    ASSERT_EQ(value(2, "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS"
                       " WHERE VARIABLE_NAME = 'wsrep_cluster_size'")
                  .toInt(),
              1);
    boxes.clear();
    const schema::UpgradeReport alone = check(2);
    EXPECT_TRUE(alone.failedTables.contains("asiste"));
    EXPECT_TRUE(alone.defaultRowsLeft.contains("aoperador"));
    EXPECT_TRUE(boxes.has("Este servidor es un nodo de un cluster y no tiene filas de ellas, que pueden estar en otro "
                          "nodo: no se cambiaron. Paselas a InnoDB en el servidor que tiene sus filas"));
    expectUnchanged({2});
    closeNodes();
    ASSERT_TRUE(clusterScript({QStringLiteral("rejoin"), QStringLiteral("1")}));
    ASSERT_TRUE(clusterScript({QStringLiteral("rejoin"), QStringLiteral("3")}));
    db->reopen();
    expectUnchanged({1, 2, 3});

    // The node that holds the rows, alone, converts the tables that have rows; the others
    // join it again.
    closeNodes();
    ASSERT_TRUE(clusterScript({QStringLiteral("leave"), QStringLiteral("3")}));
    ASSERT_TRUE(clusterScript({QStringLiteral("leave"), QStringLiteral("2")}));
    ASSERT_EQ(value(1, "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS"
                       " WHERE VARIABLE_NAME = 'wsrep_cluster_size'")
                  .toInt(),
              1);
    const schema::UpgradeReport report = check(1);
    QStringList left; // on node 1 without rows
    for (auto t = before[0].cbegin(); t != before[0].cend(); ++t)
        if (t->engine == QLatin1String("MyISAM") && t->rows.isEmpty())
            left.append(t.key());
    QStringList failed = report.failedTables;
    std::sort(failed.begin(), failed.end());
    QStringList expected = left + QStringList{"personal"}; // its key: the code 00000007 twice
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(failed, expected);
    closeNodes();
    ASSERT_TRUE(clusterScript({QStringLiteral("rejoin"), QStringLiteral("2")}));
    ASSERT_TRUE(clusterScript({QStringLiteral("rejoin"), QStringLiteral("3")}));

    const auto tables = expectSameOnEveryNode();
    for (auto t = tables.cbegin(); t != tables.cend(); ++t)
        EXPECT_EQ(t->engine, left.contains(t.key()) ? "MyISAM" : "InnoDB") << t.key().toStdString();
    EXPECT_EQ(tables.value("asiste").rows.size(), 12000);
    EXPECT_EQ(tables.value("personal").rows.size(), 301);
    EXPECT_EQ(tables.value("hphuella").rows.size(), 1);
    // The next change of a row applies on every node.
    db->exec("UPDATE hphuella SET hstring = 'def'");
    db->exec("UPDATE asiste SET estado = 'X' WHERE codpersona = '00000001'");
    expectSameOnEveryNode();
}

// Two stations consolidate the same range at once through two nodes: each punch is taken
// once, the punches the other one stored count as in asiste, no box is shown, and asiste
// holds the rows one run alone gives.
TEST_F(ClusterTest, TwoConsolidationsOfOneRangeThroughTwoNodes)
{
    createSchema();
    db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), seq + 10000000, 'S', '01', 'GRU01', 'EMP01'"
             " FROM seq_1_to_60");
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT LPAD(seq MOD 60 + 1, 8, '0'),"
             " DATE_ADD('2014-08-01', INTERVAL (seq DIV 60) DIV 100 DAY),"
             " SEC_TO_TIME(6 * 3600 + ((seq DIV 60) MOD 100) * 240), '001' FROM seq_0_to_35999");
    const auto consolidate = [](TModulo &on) {
        NoProgress quiet;
        Consolidation c(on, quiet);
        c.setTransactionRows(3000);
        return c.run(QDate(2014, 8, 1), QDate(2014, 8, 31), 420, "OPER1");
    };
    const auto stored = [&] {
        return std::make_pair(tablesOn(1).value("asiste").rows, tablesOn(1).value("fmarcas").rows);
    };
    const ConsolidationOutcome alone = consolidate(*station(3));
    ASSERT_GT(alone.taken, 15000);
    const auto one = stored();
    db->exec("DELETE FROM asiste");
    db->exec("UPDATE fmarcas SET verificado = ' '");
    boxes.clear();

    ConsolidationOutcome second;
    std::thread other([&] { second = consolidate(*station(2)); });
    const ConsolidationOutcome first = consolidate(*station(1));
    other.join();
    EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
    EXPECT_EQ(first.taken + second.taken, alone.taken);
    EXPECT_EQ(first.inAsiste + second.inAsiste, alone.taken);
    EXPECT_EQ(first.failed + second.failed, 0);
    EXPECT_TRUE(stored() == one) << "asiste and the marks as one run leaves them";
    expectSameOnEveryNode();
}

namespace {
// A "data.vel" of the punches `first` to `last`: 100 employees, 100 punches a day each.
QString resultText(int first, int last)
{
    QString text = QStringLiteral("%1\r\n").arg(last - first + 1);
    for (int i = first; i <= last; ++i)
        text += QStringLiteral("%1   %2   %3\r\n")
                    .arg(QString::number(i % 100 + 1).rightJustified(8, QLatin1Char('0')),
                         QDate(2014, 8, 1).addDays(i / 10000).toString(Qt::ISODate),
                         QTime(6, 0).addSecs((i / 100) % 100 * 600).toString(QStringLiteral("HH:mm:ss")));
    return text;
}
} // namespace

// Two downloads with 25,000 punches in common, through two nodes at once: the log holds
// each punch once, and each download counts the rows it stored itself.
TEST_F(ClusterTest, TwoDownloadsThroughTwoNodesCountWhatEachStored)
{
    createSchema();
    const TerminalEntry terminal{QStringLiteral("001"), QStringLiteral("RELOJ 1"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("ZK"), QStringLiteral("4370"), false};
    const auto download = [&terminal](TModulo &on, const QString &text) {
        NoProgress quiet;
        PunchDownload d(on, quiet, nullptr);
        return d.store(terminal, text, false);
    };
    const QString textHere = resultText(0, 49999), textThere = resultText(25000, 74999);
    DownloadOutcome there;
    std::thread other([&] { there = download(*station(2), textThere); });
    const DownloadOutcome here = download(*station(1), textHere);
    other.join();
    EXPECT_EQ(value(1, "SELECT COUNT(*) FROM fmarcas").toInt(), 75000);
    EXPECT_EQ(here.batches.stored, 50000);
    EXPECT_EQ(there.batches.stored, 50000);
    EXPECT_EQ(here.batches.inserted + there.batches.inserted, 75000)
        << here.batches.inserted << " and " << there.batches.inserted;
    EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
    expectSameOnEveryNode();

    // Two USB-stick files with the same punches in common: "Total de Marcas Nuevas" of each
    // import counts the rows it stored.
    db->exec("DELETE FROM fmarcas");
    db->exec("INSERT INTO zfreloj (zfnumero, zfnombre, zfcom) VALUES ('001', 'RELOJ 1', 'ZK')");
    const auto file = [](const QString &name, int from, int to) {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = from; i <= to; ++i)
            f.write(QStringLiteral("%1  %2 %3\r\n")
                        .arg(QString::number(i % 100 + 1).rightJustified(10, QLatin1Char('0')),
                             QDate(2014, 8, 1).addDays(i / 10000).toString(Qt::ISODate),
                             QTime(6, 0).addSecs((i / 100) % 100 * 600).toString(QStringLiteral("HH:mm:ss")))
                        .toLatin1());
        return QFileInfo(name).absoluteFilePath();
    };
    const QString one = file(QStringLiteral("001_uno.dat"), 0, 29999), two = file(QStringLiteral("001_dos.dat"), 15000, 44999);
    const auto import = [](TModulo &on, const QString &path) {
        NoProgress quiet;
        return PunchImport(on, quiet).importFile(path, ImportSource::UsbStick);
    };
    ImportOutcome second;
    std::thread otherImport([&] { second = import(*station(2), two); });
    const ImportOutcome first = import(*station(1), one);
    otherImport.join();
    EXPECT_EQ(value(1, "SELECT COUNT(*) FROM fmarcas").toInt(), 45000);
    EXPECT_EQ(first.punches, 30000);
    EXPECT_EQ(second.punches, 30000);
    EXPECT_EQ(first.batches.inserted + second.batches.inserted, 45000)
        << first.batches.inserted << " and " << second.batches.inserted;
    EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
    expectSameOnEveryNode();
}

namespace {
// Kills a node when the rebuilding of the days reaches `step`.
class KillNodeAtStep : public NoProgress {
public:
    KillNodeAtStep(int node, int step) : m_node(node), m_step(step) {}
    void begin(const QString &text, int) override { m_rebuilding = text == PeriodRun::kRebuildingStage; }
    void advance(int done) override
    {
        if (m_rebuilding && done == m_step && !killed)
            killed = clusterScript({QStringLiteral("kill"), QString::number(m_node)});
    }
    bool killed = false;

private:
    int m_node, m_step;
    bool m_rebuilding = false;
};
} // namespace

// A node is killed under a period processing through another one: the run stores every
// employee (a commit that fails while the cluster installs its new view is tried again),
// and once the node is back the three hold the same days.
TEST_F(ClusterTest, ProcessingWhileANodeIsKilled)
{
    createSchema();
    db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
             " thorario, corteds, cierredia) VALUES ('01','08:00','12:00','00:00','00:00','13:00','17:00',' DO_','N',"
             "'05:00','')");
    db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', '01' FROM seq_1_to_2000");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, tipo, control)"
             " SELECT LPAD(seq MOD 2000 + 1, 8, '0'), DATE_ADD('2014-09-08', INTERVAL seq DIV 8000 DAY),"
             " ELT(1 + (seq DIV 2000) MOD 4, '08:05:00', '12:00:00', '13:00:00', '17:00:00'), 'EMP01', 'GRU01', '01',"
             " '1' FROM seq_0_to_47999");

    const auto through = station(2);
    // Node 1 is the test's own connection: node 3 goes.
    KillNodeAtStep killer(3, 300);
    const PeriodRun::Result result = PeriodRun(*through, killer).run({QDate(2014, 9, 8), QDate(2014, 9, 14), false}, {});
    ASSERT_TRUE(killer.killed);
    EXPECT_EQ(result.outcome, PeriodRun::Outcome::Done);
    EXPECT_FALSE(result.connectionLost);
    EXPECT_EQ(result.employees, 2000);
    EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
    // A rerun at once through the other node that is left.
    NoProgress quiet;
    const PeriodRun::Result rerun = PeriodRun(*station(1), quiet).run({QDate(2014, 9, 8), QDate(2014, 9, 14), false}, {});
    EXPECT_EQ(rerun.employees, 2000);
    EXPECT_EQ(boxes.count("stop"), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());

    closeNodes();
    ASSERT_TRUE(clusterScript({QStringLiteral("rejoin"), QStringLiteral("3")}));
    const auto tables = expectSameOnEveryNode();
    EXPECT_EQ(tables.value("bpdata").rows.size(), 2000 * 7);
}

// A processing through one node while another station changes days of the same range
// through another node: the transactions the cluster ends for that are tried again whole,
// and every employee the run counts as stored has all his days replaced; those it could
// not store are named, with their old days. The three nodes hold the same rows after.
TEST_F(ClusterTest, ProcessingWhileAnotherNodeChangesDaysOfTheRange)
{
    createSchema();
    db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
             " thorario, corteds, cierredia) VALUES ('01','08:00','12:00','00:00','00:00','13:00','17:00',' DO_','N',"
             "'05:00','')");
    db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, horario)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), 'S', 'EMP01', 'GRU01', '01' FROM seq_1_to_2000");
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, tipo, control)"
             " SELECT LPAD(seq MOD 2000 + 1, 8, '0'), DATE_ADD('2014-09-01', INTERVAL seq DIV 4000 DAY),"
             " ELT(1 + (seq DIV 2000) MOD 2, '08:05:00', '17:00:00'), 'EMP01', 'GRU01', '01', '1'"
             " FROM seq_0_to_119999");
    const PeriodRange range{QDate(2014, 9, 1), QDate(2014, 9, 30), false};
    NoProgress quiet;
    ASSERT_EQ(PeriodRun(*station(1), quiet).run(range, {}).employees, 2000);
    db->exec("UPDATE bpdata SET observaci = 'STALE'");
    boxes.clear();

    std::atomic<bool> done{false};
    std::atomic<int> updates{0};
    std::thread other([&] {
        const QString name = QStringLiteral("%1-other").arg(db->name());
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            c.setHostName(server.host);
            c.setPort(ports.at(1));
            c.setUserName(server.user);
            c.setPassword(server.password);
            c.setDatabaseName(db->name());
            if (c.open()) {
                QSqlQuery q(c);
                for (int e = 1, day = 1; !done; e = e % 1800 + 200, day = day % 30 + 1)
                    if (q.exec(QStringLiteral("UPDATE bpdata SET observaci = 'OTRA' WHERE codigo BETWEEN '%1' AND '%2'"
                                              " AND fecha = '2014-09-%3'")
                                   .arg(e, 8, 10, QLatin1Char('0'))
                                   .arg(e + 200, 8, 10, QLatin1Char('0'))
                                   .arg(day, 2, 10, QLatin1Char('0'))))
                        ++updates;
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    const PeriodRun::Result result = PeriodRun(*station(1), quiet).run(range, {});
    done = true;
    other.join();
    EXPECT_GT(updates.load(), 0);

    EXPECT_EQ(result.employees + result.failed, 2000);
    EXPECT_EQ(result.employees + int(result.notStored.size()), 2000);
    // An employee counted as stored has no day left as it was before the run.
    QStringList stale;
    QSqlQuery q(node(1));
    q.exec("SELECT DISTINCT codigo FROM bpdata WHERE observaci = 'STALE' ORDER BY codigo");
    while (q.next())
        stale << q.value(0).toString();
    EXPECT_EQ(stale, result.notStored);
    EXPECT_EQ(value(1, "SELECT COUNT(*) FROM bpdata").toInt(), 2000 * 30);
    EXPECT_EQ(boxes.count("stop"), result.notStored.isEmpty() ? 0 : 1)
        << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
    expectSameOnEveryNode();
}

namespace {
// Freezes a node (SIGSTOP) when the consolidation has decided `step` punches, and lets it go
// on `seconds` later, from a thread of its own, while the run waits for the node.
class StallNodeAtStep : public NoProgress {
public:
    StallNodeAtStep(int node, int step, int seconds) : m_node(node), m_step(step), m_seconds(seconds) {}
    ~StallNodeAtStep() override { waitForThaw(); }
    void advance(int done) override
    {
        if (done != m_step || m_thaw.joinable())
            return;
        frozen = clusterScript({QStringLiteral("freeze"), QString::number(m_node)});
        reached = true;
        m_thaw = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::seconds(m_seconds));
            thawedAt = std::chrono::steady_clock::now();
            thawed = clusterScript({QStringLiteral("thaw"), QString::number(m_node)});
        });
    }
    void waitForThaw()
    {
        if (m_thaw.joinable())
            m_thaw.join();
    }
    std::atomic<bool> reached{false}, frozen{false}, thawed{false};
    std::chrono::steady_clock::time_point thawedAt;

private:
    int m_node, m_step, m_seconds;
    std::thread m_thaw;
};

// Of a consolidation's box "... se ingresaron N de M marcaciones ...", N; -1 without one.
int takenInBox(const QString &text)
{
    static const QRegularExpression taken(QStringLiteral("se ingresaron (\\d+) "));
    const QRegularExpressionMatch m = taken.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

// The node a consolidation runs through stalls (its process stopped) for longer than the
// cluster waits for a node, inside the run, and goes on again: the run ends within its
// time-outs once the node is back, with at most one box, whose count is what asiste holds;
// no connection of the run is left with an open transaction, and a rerun takes the rest
// without a box, so that asiste and the marks are as one run alone leaves them.
TEST_F(ClusterTest, AConsolidationThroughANodeThatStallsEndsWithOneTrueBox)
{
    createSchema();
    db->exec("INSERT INTO personal (codperson,nomperson,dniperson,activo,horario,gpgrupo,gpempresa)"
             " SELECT LPAD(seq, 8, '0'), CONCAT('EMPLEADO ', seq), seq + 10000000, 'S', '01', 'GRU01', 'EMP01'"
             " FROM seq_1_to_120");
    // 120 employees, 100 punches a day 4 minutes apart for 10 days: a 7-minute window takes
    // every other one.
    db->exec("INSERT INTO fmarcas (codperson,fecha,hora,device) SELECT LPAD(seq MOD 120 + 1, 8, '0'),"
             " DATE_ADD('2014-08-01', INTERVAL (seq DIV 120) DIV 100 DAY),"
             " SEC_TO_TIME(6 * 3600 + ((seq DIV 120) MOD 100) * 240), '001' FROM seq_0_to_119999");
    constexpr int kTakeable = 120 * 10 * 50;
    const auto consolidate = [](TModulo &on, Progress &progress) {
        Consolidation c(on, progress);
        c.setTransactionRows(5000);
        return c.run(QDate(2014, 8, 1), QDate(2014, 8, 31), 420, "OPER1");
    };
    const auto marked = [&] { return value(1, "SELECT COUNT(*) FROM fmarcas WHERE verificado = 'X'").toInt(); };
    const auto inAsiste = [&] { return value(1, "SELECT COUNT(*) FROM asiste").toInt(); };
    closeNodes();

    ConsolidationOutcome stalled;
    std::atomic<bool> ended{false}, checked{false};
    std::thread run;
    {
        // The stall comes while the decided punches of the third transaction are gathered.
        StallNodeAtStep stall(2, 25000, 20);
        // The station's connection lives on its thread until the test has looked at the
        // transactions of the nodes.
        run = std::thread([&] {
            const auto through = station(2);
            stalled = consolidate(*through, stall);
            ended = true;
            while (!checked)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
        while (!stall.reached && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stall.waitForThaw();
        EXPECT_TRUE(stall.frozen);
        EXPECT_TRUE(stall.thawed) << "node 2 is synced again";
        // The run's statements wait for the node at most for the read time-out.
        while (!ended && std::chrono::steady_clock::now() - stall.thawedAt < std::chrono::seconds(150))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool endedInTime = ended;
        EXPECT_TRUE(endedInTime) << "the run ends after the node is back";
        if (!endedInTime) {
            // Ends the run's connections, so that the run ends and the suite goes on.
            QSqlQuery q(node(2));
            q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND ID <> CONNECTION_ID()")
                       .arg(db->name()));
            QStringList ids;
            while (q.next())
                ids << q.value(0).toString();
            for (const QString &id : ids)
                QSqlQuery(node(2)).exec(QStringLiteral("KILL ") + id);
            while (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    // While the station's main connection is still open: no connection holds a transaction.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(value(n, QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX t JOIN"
                                          " information_schema.PROCESSLIST p ON p.ID = t.trx_mysql_thread_id"
                                          " WHERE p.DB = '%1' AND p.ID <> CONNECTION_ID()")
                                .arg(db->name()))
                      .toInt(),
                  0)
            << "open transactions on node " << n;
    checked = true;
    run.join();

    const int storedAfterStall = inAsiste();
    ASSERT_LE(boxes.boxes().size(), 1) << boxes.boxes().front().text.toStdString() << "\n"
                                       << boxes.boxes().back().text.toStdString();
    if (!boxes.boxes().isEmpty()) {
        const QString text = boxes.boxes().front().text;
        EXPECT_EQ(takenInBox(text), stalled.taken + stalled.unmarked) << text.toStdString();
        EXPECT_TRUE(stalled.stopped() || stalled.unmarked > 0) << text.toStdString();
    } else {
        EXPECT_EQ(stalled.taken, kTakeable);
        EXPECT_EQ(stalled.failed, 0);
    }
    // Punches found in asiste on a second attempt (its first one's answer was lost) are marked.
    EXPECT_EQ(stalled.taken + stalled.unmarked + stalled.inAsiste, storedAfterStall);
    EXPECT_EQ(marked(), stalled.taken + stalled.inAsiste) << "a raw punch is marked once its punch is in asiste";

    boxes.clear();
    NoProgress quiet;
    const ConsolidationOutcome rerun = consolidate(*station(2), quiet);
    EXPECT_EQ(boxes.boxes().size(), 0) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().front().text.toStdString());
    EXPECT_EQ(rerun.failed, 0);
    EXPECT_EQ(rerun.taken, kTakeable - storedAfterStall);
    EXPECT_EQ(inAsiste(), kTakeable);
    EXPECT_EQ(marked(), kTakeable);
    closeNodes();
    expectSameOnEveryNode();
}
