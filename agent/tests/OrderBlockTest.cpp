// Orders of the remote-station panel, the station's identity and the agent's settings,
// without a database.

#include "FormScreenshot.h"
#include "AgentSettings.h"
#include "AgentWindow.h"
#include "OrderBlock.h"
#include "RecordingMessages.h"
#include "StationIdentity.h"
#include "TestWorkDir.h"
#include "security/Scramble.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace velmor;

// Checks order texts, station identity and settings by feeding literal input to the parsing
// functions and comparing the results. Most tests walk a table of cases, and the case name or id
// is printed with a failure. Tests of the ini file write velnremote.ini into a work folder made
// for that case and then call the reader on the folder, so no case sees another's file. The order
// tests cover both directions: what buildStationOrder writes, parseStationOrder must give back
// unchanged. The window test needs the Qt application but no server.
TEST(StationOrder, GroupsOfFiveLinesInTheBlocksOrder)
{
    // The second group has no operator: its empty fifth line must survive the round trip, or the
    // lines of a following group would shift by one.
    const QList<TerminalGroup> groups = {{"ZK", "001", "10.0.0.1", "PUERTA", "ADMIN"},
                                         {"QN", "002", "10.0.0.2", "PATIO", ""}};
    const QString cparam = buildStationOrder(QStringLiteral("DESC"), groups);
    ASSERT_TRUE(cparam.startsWith(QStringLiteral("DESC")));
    const auto order = parseStationOrder(cparam);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->verb, "DESC");
    EXPECT_EQ(order->groups, groups);

    // mid(4) drops the four letters of DESC, so only the case of the verb differs; the parser
    // gives it back in capitals.
    const auto lower = parseStationOrder(QStringLiteral("desc") + cparam.mid(4));
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->verb, "DESC");
    // A blank column means that no order is waiting. The single blank matters most, as it is what
    // a finished order leaves in cparam.
    for (const QString &none : {QString(), QStringLiteral(" "), QStringLiteral("   ")})
        EXPECT_FALSE(parseStationOrder(none)) << "no order: " << none.size();
}

TEST(StationOrder, BlockLinesAreTrimmedCutAndAShortGroupReadsEmpty)
{
    // The block is the order's text without its verb, five lines to a group.
    struct Case {
        const char *name;
        QString block;
        QList<TerminalGroup> groups;
    };
    // Ten characters over the limit: 130 go in and the first 120 must come out, with the next line
    // still read as the operator.
    const QString longName(130, QLatin1Char('N'));
    const Case cases[] = {
        {"trimmed", QStringLiteral("  ZK \r\n001\r\n 10.0.0.1\r\nPUERTA  \r\nADMIN\r\n"),
         {{"ZK", "001", "10.0.0.1", "PUERTA", "ADMIN"}}},
        {"cut to 120", QStringLiteral("ZK\r\n001\r\n10.0.0.1\r\n") + longName + QStringLiteral("\r\nX\r\n"),
         {{"ZK", "001", "10.0.0.1", longName.left(120), "X"}}},
        {"a second group cut short", QStringLiteral("ZK\r\n001\r\n1.1.1.1\r\nA\r\nB\r\nQN\r\n002\r\n"),
         {{"ZK", "001", "1.1.1.1", "A", "B"}, {"QN", "002", "", "", ""}}},
        {"empty", QString(), {}},
    };
    // In the short case the second group has only QN and 002. It is kept, with its address, name
    // and operator empty, and is not dropped.
    for (const Case &c : cases)
        EXPECT_EQ(terminalGroups(c.block), c.groups) << c.name;
}

TEST(StationIdentity, SerialNumberIsTheIdsFirst32BitsInDecimal)
{
    struct Case {
        const char *id;
        const char *serial;
    };
    // The first eight hex digits count: 1c2d3e4f is 472727119. A shorter id is read as it is, so
    // 0a1b gives 2587, and text that is not hexadecimal gives an empty serial.
    const Case cases[] = {
        {"1c2d3e4f-aaaa-bbbb-cccc-0123456789ab", "472727119"},
        {"ffffffff-0000", "4294967295"},
        {"0a1b", "2587"},
        {"4b1f0c0e5d2e4f6a9b8c7d6e5f4a3b2c", "1260325902"},
        {"", ""},
        {"zz", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(serialFromIdText(QString::fromLatin1(c.id)), QString::fromLatin1(c.serial)) << c.id;
    // This reads the real machine, so only the form can be checked: the largest 32-bit number,
    // 4294967295, has ten digits.
    const QString serial = volumeSerialNumber();
    EXPECT_FALSE(serial.isEmpty());
    EXPECT_LE(serial.size(), 10) << "a 32-bit number";
}

TEST(StationIdentity, KeysFitTheCommandTableColumns)
{
    // The longest values a station can have: a ten-digit serial and a name of 15 characters.
    const StationIdentity id{QStringLiteral("4294967295"), QStringLiteral("A-VERY-LONG-PC-")};
    EXPECT_LE(id.cDevice().size(), 64);
    EXPECT_LE(id.cUser().size(), 64);
    // Trimmed because the unscrambled text may come back with blanks around it.
    EXPECT_EQ(DECRY(id.cDevice()).trimmed(), "4294967295");
}

TEST(StationIdentity, TheIniFilesSerialAndNameAreReadWholeAndTheNameCutOnWholeCharacters)
{
    // Expected names have at most 15 UTF-16 units. PLANTA-NORTE-1 fills 14, so a character of two
    // units would end at 16 and is dropped whole; PLANTA-NORTE- fills 13, so a letter with its
    // accent just fits.
    struct Case {
        const char *name;
        const char *ini; // UTF-8, as the file is written
        const char *serial;
        const char *station;
    };
    // Characters of two UTF-16 units, and letters written with a combining accent, at the
    // 15th place.
    const Case cases[] = {
        {"a comma in both", "[estacion]\nserie=12,34\nnombre=PLANTA,NORTE\n", "12,34", "PLANTA,NORTE"},
        {"a comma and blanks", "[estacion]\nserie=77\nnombre=PLANTA, NORTE\n", "77", "PLANTA, NORTE"},
        {"blanks after commas in both", "[estacion]\r\nserie=12, 34\r\nnombre=Caja 1, planta\r\n", "12, 34",
         "Caja 1, planta"},
        {"quotes inside the value", "[estacion]\nserie=7'7\nnombre=O'BRIEN \"EL\" ALMACEN\n", "7'7", "O'BRIEN \"EL\" AL"},
        {"an editor's mark and comments", "\xEF\xBB\xBF; estacion de prueba\n[estacion]\nserie = 5 \nnombre=SUR\n", "5",
         "SUR"},
        {"quoted", "[estacion]\nserie=77\nnombre=\"PLANTA, NORTE\"\n", "77", "PLANTA, NORTE"},
        {"a long name", "[estacion]\nserie=1\nnombre=ESTACION-NUMERO-DOS\n", "1", "ESTACION-NUMERO"},
        {"a long name with commas", "[estacion]\nserie=1\nnombre=A,B,C,D,E,F,G,H,I\n", "1", "A,B,C,D,E,F,G,H"},
        {"two units at the cut", "[estacion]\nserie=1\nnombre=PLANTA-NORTE-1\xF0\x9F\x98\x80\n", "1",
         "PLANTA-NORTE-1"},
        {"a combining accent at the cut", "[estacion]\nserie=1\nnombre=PLANTA-NORTE-Je\xCC\x81\n", "1",
         "PLANTA-NORTE-J"},
        {"an accent that fits", "[estacion]\nserie=1\nnombre=PLANTA-NORTE-e\xCC\x81\n", "1",
         "PLANTA-NORTE-e\xCC\x81"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorkDir dir;
        QFile file(dir.file("velnremote.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.ini);
        // Closing flushes the buffered text, which the reader would otherwise not find on disk.
        file.close();
        const StationIdentity id = stationIdentity(dir.path());
        EXPECT_EQ(id.serialNumber, QString::fromUtf8(c.serial));
        EXPECT_EQ(id.name, QString::fromUtf8(c.station));
        // The scrambled name must still fit its column when it holds accents.
        EXPECT_LE(id.cUser().size(), 64);
    }
}

TEST(AgentWindow, ShownDisabledWithItsCaptionAndButtons)
{
    AgentWindow window;
    EXPECT_EQ(window.windowTitle(), "Velmor - Sistema de Asistencia");
    EXPECT_FALSE(window.isEnabled()) << "nothing on it can be used";
    QStringList visible;
    // isHidden() is asked because isVisible() is also false for children whose window is not on
    // the screen. The texts are compared in the order the children are found.
    for (const QPushButton *b : window.findChildren<QPushButton *>())
        if (!b->isHidden())
            visible << b->text();
    EXPECT_EQ(visible, (QStringList{"Finalizar", "Activar", "Desactivar", "Descargar Reloj", "registrar tarjeta", "Relojes"}));
    EXPECT_THAT(velmor::test::saveScreenshot(window, QStringLiteral("AgentWindow")), testing::IsEmpty());
}

TEST(AgentSettings, AnIntervalThatIsNotAPositiveNumberFallsBackToItsDefaultAndIsLogged)
{
    // sondeo gives pollMs and espera gives settleMs; logged lists the refused entries in the order
    // they must be reported.
    struct Case {
        const char *name;
        const char *ini; // nullptr: no file
        int pollMs;
        int settleMs;
        QStringList logged;
    };
    const Case cases[] = {
        {"no file", nullptr, 30000, 2000, {}},
        {"nothing said", "[estacion]\nserie=1\n", 30000, 2000, {}},
        {"both given", "[agente]\nsondeo=45000\nespera=500\n", 45000, 500, {}},
        {"letters", "[agente]\nsondeo=abc\n", 30000, 2000, {"sondeo=abc"}},
        {"negative", "[agente]\nsondeo=-1\nespera=-5\n", 30000, 2000, {"sondeo=-1", "espera=-5"}},
        {"zero", "[agente]\nsondeo=0\nespera=0\n", 30000, 2000, {"sondeo=0", "espera=0"}},
        {"a fraction", "[agente]\nsondeo=1.5\n", 30000, 2000, {"sondeo=1.5"}},
        {"empty", "[agente]\nsondeo=\nespera=x\n", 30000, 2000, {"sondeo=", "espera=x"}},
        {"blanks around", "[agente]\nsondeo= 40000 \n", 40000, 2000, {}},
    };
    // A key that is absent takes its default silently, while one present with an empty value is
    // logged as "sondeo=". Each key falls back alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorkDir dir;
        // Must exist before the settings are read, to catch what the reader reports.
        test::RecordingMessages log;
        if (c.ini) {
            // Local to this block, so the file is closed and flushed before the settings are read.
            QFile file(dir.file("velnremote.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.ini);
        }
        const AgentSettings settings = readAgentSettings(dir.path());
        EXPECT_EQ(settings.pollMs, c.pollMs);
        EXPECT_EQ(settings.settleMs, c.settleMs);
        EXPECT_EQ(settings.folder, dir.path());
        // The sizes are asserted first because the loop below indexes both lists.
        ASSERT_EQ(log.boxes().size(), c.logged.size());
        for (int i = 0; i < c.logged.size(); ++i)
            EXPECT_TRUE(log.boxes()[i].text.contains(c.logged[i])) << log.boxes()[i].text.toStdString();
    }
}
