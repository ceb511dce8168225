// The terminal operations of the main program against an emulated ZK terminal on its own
// loopback address: the bell, the live punch monitor, and the clock read through the real
// velcontroler program and set through the terminal object.

#include "CollectionFixture.h"
#include "LoopbackTerminal.h"
#include "TerminalOpsFixture.h"
#include "terminalops/TAlarma.h"
#include "terminalops/TMonitoreo.h"
#include "zkwire/ZkCodes.h"
#include "terminalops/TSincRelojPc.h"

#include "app/ProgramVariables.h"
#include "QwTestTerminal.h"
#include "qwterm/Emulator.h"
#include "security/SecuritySettings.h"
#include "security/Scramble.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

// Readable failures for lists of texts.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace velmor;
using namespace velmor::zk;

namespace {

// Lets events through until `done` holds or `ms` have passed.
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    // The forms' timers and sockets run on this thread, so waiting has to process events; a plain
    // sleep would stall what is awaited. The condition is tested once more at the end, so one met
    // in the last pass still counts. A condition that is never true turns this into a pause of
    // `ms`.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs the emulated ZK terminal and a register of three rows: 001 can be reached, 002 is of
// another family and 003 has no address. The tests pick their case by list position, which differs
// between forms: 003 is entry 1 of the bell form, which leaves out 002, but entry 2 of the
// monitor.
class TerminalOperations : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        // Without a database there is nothing to set up. TearDown makes the same check, because
        // `saved` is filled only past this point and restoring it otherwise would wipe the
        // globals.
        if (!db)
            return;
        // The server has to be listening first, since its address goes into row 001.
        address = test::startOnLoopback(server);
        ASSERT_FALSE(address.isEmpty());
        db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zftipo,zfip,zfcom,zkpuerto,zfserie,zfmodelo) VALUES"
                                " ('001','PUERTA','T','%1','ZK','4370','EMU4370A000001','ZEM560'),"
                                " ('002','COMEDOR','T','10.0.0.9','QN','5005','',''),"
                                " ('003','SIN RED','T','','ZK','4370','','')")
                     .arg(address));
        // The punches are sent as "7", so finding this employee depends on the id being matched to
        // the padded code 00000007.
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo) VALUES ('00000007','ANA TORRES','11111111','S')");
        saved = globals();
        globals().NNIVELACCESO = 5;
    }
    void TearDown() override
    {
        if (db)
            globals() = saved;
    }
    std::vector<std::uint32_t> voices()
    {
        // Returns a copy made inside withStore, so the tests compare a list that later rings can't
        // change.
        return server.withStore([](ZkTerminalStore &s) { return s.voicesPlayed; });
    }

    ZkTerminalServer server;
    QString address;
    ProgramVariables saved;
};

TEST_F(TerminalOperations, OneMinuteOfTheBellRingsElevenTimesAndPermanentRingsUntilStopped)
{
    TAlarma form;
    // A short interval lets the eleven rings of the "minute" finish well within waitUntil's 5
    // seconds.
    form.setRingInterval(5);
    // Only the ZK terminals are listed.
    ASSERT_EQ(form.terminals()->count(), 2);
    EXPECT_TRUE(form.terminals()->itemText(0).startsWith(QStringLiteral("001   PUERTA")));
    EXPECT_TRUE(form.terminals()->itemText(0).endsWith(QStringLiteral("ZK")));
    // A child widget counts as visible only while its window is shown, so the picture checks need
    // this.
    form.show();
    form.mActivar();
    ASSERT_TRUE(form.lconectado);
    EXPECT_TRUE(form.bellPicture()->isVisible());
    test::screenshot(form, "TAlarma");
    // In the one-minute mode the form disconnects by itself after the last ring, and that is the
    // end awaited here.
    ASSERT_TRUE(waitUntil([&] { return !form.lconectado; }));
    // The parentheses matter: this is eleven entries of 13, while braces would make a list of the
    // two numbers 11 and 13.
    EXPECT_EQ(voices(), std::vector<std::uint32_t>(11, 13));
    EXPECT_FALSE(form.bellPicture()->isVisible());

    // Emptied so that the count below belongs to the permanent run alone.
    server.withStore([](ZkTerminalStore &s) { s.voicesPlayed.clear(); });
    form.permanente()->setChecked(true);
    form.mActivar();
    // 15 is more than the eleven rings of the timed mode, so reaching it proves that the bell does
    // not stop by itself.
    ASSERT_TRUE(waitUntil([&] { return voices().size() >= 15; }));
    EXPECT_TRUE(form.lconectado);
    form.mDesactivar();
    const std::size_t rung = voices().size();
    // Nothing is awaited here: events run for 50 ms so that a ring still pending after mDesactivar
    // would show up in the count.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(voices().size(), rung);
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // A terminal without an address cannot be reached.
    form.terminals()->setCurrentIndex(1);
    // Entry 1 is terminal 003, whose zfip is empty.
    form.mActivar();
    EXPECT_FALSE(form.lconectado);
    EXPECT_TRUE(boxes.has(QStringLiteral("Fallo de Conexion ")));
}

TEST_F(TerminalOperations, TheMonitorShowsLivePunchesWithTheEmployeesName)
{
    struct Case {
        const char *name;
        bool tft;
        const char *knownCode;
        const char *unknownCode;
    };
    // The platform option decides which event the terminal sends. For the id "7" the extended one
    // gives the code padded to eight digits and the basic one to five, yet both must lead to the
    // same employee.
    for (const Case &c : {Case{"extended event", true, "00000007", "00000099"},
                          Case{"basic event", false, "00007", "00099"}}) {
        SCOPED_TRACE(c.name);
        // Changed before the form connects, so that the new connection finds the option as this
        // case needs it.
        server.withConfig([&c](ZkTerminalConfig &config) {
            if (c.tft)
                config.options["~Platform"] = "ZEM560_TFT";
            else
                config.options.erase("~Platform");
        });
        TMonitoreo form;
        ASSERT_EQ(form.terminals()->count(), 3);
        form.show();
        form.mInicio();
        ASSERT_TRUE(form.lconectado);
        EXPECT_TRUE(form.activeLabel()->isVisible());
        // Starting the monitor does not mean the terminal has its request yet, so the punches wait
        // until the server has received command 500 from the client.
        ASSERT_TRUE(server.waitForFrame([](const RecordedFrame &f) { return f.fromClient && f.packet.command == 500; }, 3000));
        server.injectPunch("7", {2024, 3, 4, 8, 17, 5}, 1);  // a fingerprint
        server.injectPunch("99", {2024, 3, 4, 8, 18, 0}, 2); // a card
        ASSERT_TRUE(waitUntil([&] { return form.rows()->rowCount() == 2; }));
        // Gathers the six columns of a row into one list, so a mismatch prints the whole row.
        const auto row = [&form](int r) {
            QStringList values;
            for (int c = 0; c < 6; ++c)
                values.append(form.rows()->item(r, c)->text());
            return values;
        };
        EXPECT_EQ(row(0), (QStringList{"04-03-2024", "08:17:05", c.knownCode, "11111111", "ANA TORRES", "Huella Digital "}))
            << row(0).join('|').toStdString();
        // An id with no employee is still shown, with placeholder texts in place of the document
        // and the name.
        EXPECT_EQ(row(1), (QStringList{"04-03-2024", "08:18:00", c.unknownCode, " xxxxxxx ", "No identificado ", "Tarjeta Prox. "}))
            << row(1).join('|').toStdString();
        if (c.tft)
            test::screenshot(form, "TMonitoreo");
        // Disconnects before the next case changes the server's configuration.
        form.mParar();
        EXPECT_FALSE(form.lconectado);
        EXPECT_FALSE(form.activeLabel()->isVisible());
    }
    // A QW terminal (which sends no punches as they happen) and one without an address
    // cannot be monitored: the form says so and opens no connection.
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        boxes.clear();
        // The server's count also holds the connections of the cases above, so only the difference
        // from this value tells whether the form tried to connect.
        const int connects = server.requestCount(cmd::CONNECT);
        TMonitoreo form;
        form.terminals()->setCurrentIndex(index);
        form.mInicio();
        EXPECT_EQ(boxes.count("info"), 1);
        EXPECT_TRUE(boxes.has(QStringLiteral("Opcion no es posible con este Modelo  ")));
        EXPECT_FALSE(boxes.has(QStringLiteral("Fallo de Conexion")));
        EXPECT_FALSE(form.lconectado);
        EXPECT_EQ(server.requestCount(cmd::CONNECT), connects);
    }
    // Monitoring only displays: none of the punches above may reach either table. Counts can't be
    // negative, so a sum of 0 means both are empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM asiste") + count("SELECT COUNT(*) FROM fmarcas"), 0);
}

// A step of the live monitor that the database fails names the step in one box, with the
// server's reason, and the form closes: the terminal's row read as the monitor starts, and
// the employee of a punch that arrives.
TEST_F(TerminalOperations, AMonitorStepTheDatabaseFailsIsToldInThatStepsWords)
{
    // whileMonitoring decides when the table disappears: before the start, so that reading the
    // terminal's row fails, or once the monitor runs, so that looking up the employee of a punch
    // fails.
    struct Case {
        const char *step;
        const char *table;
        bool whileMonitoring;
        const char *text;
    };
    const Case cases[] = {
        {"Inicio Monitor", "zfreloj", false, "Error al conectar con reloj"},
        {"a punch", "personal", true, "Error al monitorear reloj"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        boxes.clear();
        TMonitoreo form;
        form.show();
        const QString table = QString::fromLatin1(c.table);
        if (c.whileMonitoring) {
            // Started while the table is still in place, so the only failure is the one the punch
            // brings.
            form.mInicio();
            ASSERT_TRUE(form.lconectado);
            ASSERT_TRUE(server.waitForFrame([](const RecordedFrame &f) { return f.fromClient && f.packet.command == 500; }, 3000));
        }
        // Renaming makes the server refuse the query with a message naming the table, which is
        // checked below as its reason.
        db->exec(QStringLiteral("RENAME TABLE %1 TO %1_aparte").arg(table));
        if (c.whileMonitoring) {
            server.injectPunch("7", {2024, 3, 4, 8, 17, 5}, 1);
            // The result is not needed here; the visibility check further down reports a form that
            // stayed open.
            waitUntil([&] { return !form.isVisible(); });
        } else {
            form.mInicio();
        }
        // Put back before the assertions, so a failing one can't leave the table renamed for the
        // next case.
        db->exec(QStringLiteral("RENAME TABLE %1_aparte TO %1").arg(table));
        QStringList shown;
        for (const auto &b : boxes.boxes())
            shown << b.text;
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown[0].startsWith(QLatin1String(c.text))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(table)) << "the server's reason";
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.rows()->rowCount(), 0);
    }
}

TEST(MonitorRows, VerificationMethodsOfBothEvents)
{
    struct Case {
        int method;
        const char *basic;
        const char *extended;
    };
    // The two events word some methods differently, down to the blanks: 4 is "Tipo 4 " in one and
    // "Tipo  4" in the other. Method 15 has a name only in the extended event, and 0 is blank only
    // in the basic one.
    for (const Case &c : {Case{0, "  ", "Tipo  0"}, Case{1, "Huella Digital ", "Huella Digital "},
                          Case{2, "Tarjeta Prox. ", "Tarjeta Prox. "}, Case{4, "Tipo 4 ", "Tipo  4"},
                          Case{15, "Tipo          15", "Rostro  "}}) {
        EXPECT_EQ(basicMethod(c.method), QLatin1String(c.basic)) << c.method;
        EXPECT_EQ(extendedMethod(c.method), QLatin1String(c.extended)) << c.method;
    }
}

// The clock form runs the real controller: it needs the folder's security settings and a
// runtime folder of its own for the controller's instance lock.
class TerminalClock : public TerminalOperations, protected test::ControllerRun {
protected:
    void SetUp() override
    {
        TerminalOperations::SetUp();
        if (!db)
            return;
        // An ASSERT inside the helper returns only from the helper; this macro stops the set-up as
        // well. The helper also makes the folder's security settings current, so it has to run
        // before ENCRY scrambles the serial below.
        ASSERT_NO_FATAL_FAILURE(setUpControllerRun(dir, *db));
        // The register keeps the serial scrambled with the folder's settings.
        db->exec(QStringLiteral("UPDATE zfreloj SET zfserie='%1' WHERE zfnumero='001'").arg(ENCRY(QStringLiteral("EMU4370A000001"))));
    }
    void TearDown() override
    {
        tearDownControllerRun();
        TerminalOperations::TearDown();
    }
};

TEST_F(TerminalClock, ReadsSetsAndRereadsTheTerminalClock)
{
    // Puts the terminal two hours behind, so the difference read later can't come about by chance.
    server.withStore([](ZkTerminalStore &s) { s.clockOffset = -7200; });
    TSincRelojPc form;
    form.setControllerOptions(options);
    form.show();
    // Entry 0 of this form's list is no terminal, so connecting is refused; synchronising without
    // a connection is refused too, with a message of its own.
    form.mConectar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Debe seleccionar un reloj primero")));
    form.mSincronizar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Debe Conectar el reloj Primero ")));
    boxes.clear();

    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    ASSERT_TRUE(form.lconectado) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().first().text.toStdString());
    // The register holds the serial scrambled, yet the form has to show it in plain text.
    EXPECT_EQ(form.serial()->text(), QStringLiteral("EMU4370A000001"));
    EXPECT_FALSE(form.conectarButton()->isEnabled());
    EXPECT_TRUE(form.sincronizarButton()->isEnabled());
    // Rebuilds the date from the two labels. The ZK terminal's date is shown with dashes and the
    // PC's with slashes, so each needs its own format.
    const auto shownTerminal = [&form] {
        return QDateTime::fromString(form.terminalDate()->text() + ' ' + form.terminalTime()->text(),
                                     QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    };
    const auto shownPc = [&form] {
        return QDateTime::fromString(form.pcDate()->text() + ' ' + form.pcTime()->text(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    };
    // secsTo returns 0 when either date is invalid, so both labels must be known to parse before
    // their difference means anything.
    ASSERT_TRUE(shownTerminal().isValid()) << form.terminalDate()->text().toStdString();
    ASSERT_TRUE(shownPc().isValid()) << form.pcDate()->text().toStdString();
    // From the terminal's time to the PC's is +7200 seconds, as the terminal is behind; 5 seconds
    // are allowed for the time the reading takes.
    EXPECT_NEAR(shownTerminal().secsTo(shownPc()), 7200, 5);
    test::screenshot(form, "TSincRelojPc");

    // The answers are queued beforehand, because the questions come up inside mSincronizar, and
    // they are used in this order.
    boxes.answer(true);  // update the clock
    boxes.answer(false); // stay in the form
    form.mSincronizar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Sincronizacion realizada correctamente , ¿Desea salir?")));
    // The labels must have been read again after the clock was set, or the difference would still
    // be about 7200.
    EXPECT_NEAR(shownTerminal().secsTo(shownPc()), 0, 5);
    EXPECT_TRUE(form.conectarButton()->isEnabled());
    EXPECT_FALSE(form.sincronizarButton()->isEnabled());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TerminalClock, AnUnreachableTerminalHasNoConnection)
{
    // Changed before the form is created, so that the form works with the silent address.
    db->exec(QStringLiteral("UPDATE zfreloj SET zfip='%1' WHERE zfnumero='001'").arg(test::silentLoopbackAddress()));
    TSincRelojPc form;
    form.setControllerOptions(options);
    form.terminals()->setCurrentIndex(1);
    form.mConectar();
    EXPECT_FALSE(form.lconectado);
    EXPECT_TRUE(boxes.has(QStringLiteral("No hay Conexion ")));
    EXPECT_TRUE(form.terminalTime()->text().isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("data.vel")));
}

} // namespace

namespace {

// The clock of a QW-family terminal: the qwterm emulator on port 5005 of its own address.
class QnTerminalClock : public TerminalClock {
protected:
    void SetUp() override
    {
        TerminalClock::SetUp();
        if (!db)
            return;
        // Terminal 2 with a running clock one hour behind. The emulator listens on port 5005, the
        // one row 002 already has, so only the address needs updating below.
        const QString qnAddress = test::startQnEmulator(emulator, 2, [](qwterm::TerminalModel &m) {
            m.tickingClock = true;
            m.clockOffsetSeconds = -3600;
        });
        ASSERT_FALSE(qnAddress.isEmpty());
        db->exec(QStringLiteral("UPDATE zfreloj SET zfip='%1' WHERE zfnumero='002'").arg(qnAddress));
    }
    void TearDown() override
    {
        // Stops the emulator and also puts back the default device timings, which startQnEmulator
        // had shortened.
        test::stopQnEmulator(emulator);
        TerminalClock::TearDown();
    }
    qwterm::Emulator emulator;
};

TEST_F(QnTerminalClock, ReadsAndSetsTheClockOfAQwTerminal)
{
    TSincRelojPc form;
    form.setControllerOptions(options);
    form.show();
    form.terminals()->setCurrentIndex(2); // 002 COMEDOR
    form.mConectar();
    ASSERT_TRUE(form.lconectado) << (boxes.boxes().isEmpty() ? "" : boxes.boxes().first().text.toStdString());
    // Unlike the ZK terminal's, this terminal's date is shown with slashes.
    const auto shownTerminal = [&form] {
        return QDateTime::fromString(form.terminalDate()->text() + ' ' + form.terminalTime()->text(),
                                     QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    };
    const auto shownPc = [&form] {
        return QDateTime::fromString(form.pcDate()->text() + ' ' + form.pcTime()->text(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    };
    ASSERT_TRUE(shownTerminal().isValid()) << form.terminalDate()->text().toStdString();
    EXPECT_NEAR(shownTerminal().secsTo(shownPc()), 3600, 5);
    boxes.answer(true);
    // The second yes accepts leaving, so the form must be closed at the end, whereas the ZK test
    // answers no and stays.
    boxes.answer(true); // and leave
    form.mSincronizar();
    EXPECT_NEAR(shownTerminal().secsTo(shownPc()), 0, 5);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
