// Downloads end to end: the real velcontroler program reads an emulated ZK terminal, the
// punches go into fmarcas on the test server, and the log is cleared through TCZKEM.

#include "CollectionFixture.h"
#include "LoopbackTerminal.h"
#include "PunchDownload.h"
#include "TCZKEM.h"

#include "security/SecuritySettings.h"

#include <QDir>
#include <QFile>

using namespace velmor;
using namespace velmor::zk;

namespace {

class PunchDownloadTest : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        if (!db)
            return;
        const auto settings = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(settings);
        setCurrentSecurity(*settings);
        // The connection file is read with the settings of this folder.
        db->writeConnectionFile();
        modulo = std::make_unique<TModulo>();
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(dir.file("run"));
        QFile::setPermissions(dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.file("run").toLocal8Bit());
        terminal.number = "001";
        terminal.name = "PUERTA";
        terminal.family = "ZK";
        terminal.ip = test::startOnLoopback(server);
        ASSERT_FALSE(terminal.ip.isEmpty());
        options.program = QStringLiteral(VELCONTROLER_PATH);
    }
    void TearDown() override
    {
        if (previousRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }
    void punches(int n)
    {
        server.withStore([n](ZkTerminalStore &s) {
            for (int i = 0; i < n; ++i)
                s.addPunch(std::to_string(i % 40 + 1), {2014, 8, 1 + i / 480, i / 20 % 24, i % 20, 0});
        });
    }
    std::size_t logSize()
    {
        return server.withStore([](ZkTerminalStore &s) { return s.attLog.size(); });
    }
    DownloadOutcome download(bool clear)
    {
        PunchDownload d(*modulo, progress, &clearer);
        d.setControllerOptions(options);
        d.setClock([] { return QDateTime(QDate(2014, 8, 12), QTime(14, 5)); });
        return d.download(terminal, clear);
    }

    ZkTerminalServer server;
    TCZKEM zkem;
    ZkLogClearer clearer{zkem};
    TerminalEntry terminal;
    ControllerRunOptions options;
    NoProgress progress;
    QByteArray previousRuntime;
};

TEST_F(PunchDownloadTest, FiveHundredAndOnePunchesInTwoStatementsAndARerunAddingNone)
{
    punches(501);
    const DownloadOutcome first = download(false);
    ASSERT_EQ(first.kind, DownloadOutcome::Kind::Done);
    EXPECT_EQ(first.records, 501);
    EXPECT_EQ(first.batches.statements, 2);
    EXPECT_EQ(first.batches.inserted, 501);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE device='001'"), 501);
    EXPECT_TRUE(boxes.has("Proceso De Descarga Terminado"));
    EXPECT_TRUE(QFile::exists("aver.txt"));
    EXPECT_EQ(logSize(), 501u); // not asked to clear

    const DownloadOutcome again = download(false);
    EXPECT_EQ(again.batches.inserted, 0);
    EXPECT_EQ(again.batches.failed, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 501);
}

TEST_F(PunchDownloadTest, TheLogIsClearedAfterAFullDownloadWithItsBackup)
{
    punches(3);
    const DownloadOutcome o = download(true);
    ASSERT_EQ(o.kind, DownloadOutcome::Kind::Done);
    EXPECT_TRUE(o.cleared);
    EXPECT_EQ(o.backupFile, "001bak20140812-14-05.dat");
    QFile backup(o.backupFile);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll().count("\r\n"), 3);
    EXPECT_EQ(logSize(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 3);
}

TEST_F(PunchDownloadTest, ARefusedInsertKeepsTheTerminalLog)
{
    punches(501);
    db->exec("CREATE TRIGGER fmarcas_refuses BEFORE INSERT ON fmarcas FOR EACH ROW"
             " BEGIN IF NEW.codperson = '00000007' AND NEW.fecha = '2014-08-02' THEN"
             " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
    const DownloadOutcome o = download(true);
    db->exec("DROP TRIGGER fmarcas_refuses");
    EXPECT_EQ(o.batches.failed, 1);
    EXPECT_FALSE(o.cleared);
    EXPECT_EQ(logSize(), 501u);
    EXPECT_TRUE(boxes.has("No se eliminaron las Marcaciones del Reloj PUERTA"));
    // The next download brings the rest once the table takes them.
    const DownloadOutcome again = download(true);
    EXPECT_TRUE(again.cleared);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 501);
}

TEST_F(PunchDownloadTest, APunchArrivingBeforeTheClearingKeepsTheLog)
{
    punches(2);
    PunchDownload d(*modulo, progress, &clearer);
    const QString text = "\r\n00000001 - 2014-08-01 - 00:00:00 - 001";
    // Two records on the terminal, one downloaded.
    EXPECT_FALSE(d.store(terminal, text, true).cleared);
    EXPECT_EQ(logSize(), 2u);
    EXPECT_TRUE(boxes.has("vuelva a descargar"));
}

TEST_F(PunchDownloadTest, NoConnectionIsAFailureNotAnEmptyLog)
{
    terminal.ip = test::silentLoopbackAddress();
    const DownloadOutcome o = download(true);
    EXPECT_EQ(o.kind, DownloadOutcome::Kind::NoConnection);
    EXPECT_TRUE(boxes.has("Fallo de Conexion con el Reloj PUERTA"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 0);
}

TEST_F(PunchDownloadTest, AnEmptyLogInsertsAndShowsNothing)
{
    const DownloadOutcome o = download(true);
    EXPECT_EQ(o.kind, DownloadOutcome::Kind::Empty);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

} // namespace

#include "Trelojes.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>

namespace {

TEST_F(PunchDownloadTest, RegisterAndTestATerminal)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 2, 3); });
    Trelojes form;
    form.setControllerOptions(options);
    // An empty register opens in "Agregar".
    EXPECT_EQ(form.codigo()->text(), "001");
    EXPECT_TRUE(form.familyZk()->isChecked());
    EXPECT_EQ(form.puerto()->text(), "4370");
    form.familyQn()->setChecked(true);
    EXPECT_EQ(form.puerto()->text(), "5005");
    form.familyZk()->setChecked(true);
    form.descripcion()->setText("PUERTA");
    const QStringList ip = terminal.ip.split('.');
    for (int i = 0; i < 4; ++i)
        form.ipField(i)->setText(i == 1 ? "256" : ip[i]);
    form.grabar();
    EXPECT_TRUE(boxes.has("Error en el Formato de la IP"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM zfreloj"), 0);
    form.ipField(1)->setText(ip[1]);
    form.grabar();
    ASSERT_EQ(count("SELECT COUNT(*) FROM zfreloj"), 1);
    EXPECT_EQ(form.message()->text(), "Falta Testear Reloj PUERTA");
    EXPECT_TRUE(form.testDue());
    form.salir();
    EXPECT_TRUE(boxes.has("Tiene que testear el Reloj"));

    form.test();
    EXPECT_EQ(form.message()->text(), "Reloj PUERTA Testeado Correctamente");
    EXPECT_EQ(form.serial()->text(), "EMU4370A000001");
    EXPECT_EQ(form.counter(1)->text(), "3");
    EXPECT_EQ(form.counter(3)->text(), "2");
    EXPECT_FALSE(form.testDue());
    EXPECT_EQ(db->scalar("SELECT CONCAT(zfcom,'|',zfmodelo,'|',modo,'|',zkpuerto) FROM zfreloj").toString(),
              "ZK|ZK|S|4370");

    form.eliminarAdmin();
    EXPECT_TRUE(boxes.has("Se Elimino al Administrador del Reloj"));
}

TEST_F(PunchDownloadTest, TestOfASilentTerminal)
{
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PATIO','%1','ZK')")
                 .arg(test::silentLoopbackAddress()));
    Trelojes form;
    form.setControllerOptions(options);
    form.test();
    EXPECT_EQ(form.message()->text(), "Conexion Fallida con PATIO");
    EXPECT_TRUE(boxes.has("El Equipo no se pudo conectar con el Sistema"));
}

} // namespace
