// Orders of the remote-station panel and the station's identity, without a database.

#include "AgentWindow.h"
#include "OrderBlock.h"
#include "StationIdentity.h"
#include "security/Scramble.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace velmor;

TEST(StationOrder, GroupsOfFiveLinesInTheBlocksOrder)
{
    const QList<TerminalGroup> groups = {{"ZK", "001", "10.0.0.1", "PUERTA", "ADMIN"},
                                         {"QN", "002", "10.0.0.2", "PATIO", ""}};
    const QString cparam = buildStationOrder(QStringLiteral("DESC"), groups);
    ASSERT_TRUE(cparam.startsWith(QStringLiteral("DESC")));
    const auto order = parseStationOrder(cparam);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->verb, "DESC");
    EXPECT_EQ(order->groups, groups);

    const auto lower = parseStationOrder(QStringLiteral("desc") + cparam.mid(4));
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->verb, "DESC");
    for (const QString &none : {QString(), QStringLiteral(" "), QStringLiteral("   ")})
        EXPECT_FALSE(parseStationOrder(none)) << "no order: " << none.size();
}

TEST(StationOrder, BlockLinesAreTrimmedCutAndAShortGroupReadsEmpty)
{
    struct Case {
        const char *name;
        QString block;
        QList<TerminalGroup> groups;
    };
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
    for (const Case &c : cases)
        EXPECT_EQ(terminalGroups(c.block), c.groups) << c.name;
}

TEST(StationIdentity, SerialNumberIsTheIdsFirst32BitsInDecimal)
{
    struct Case {
        const char *id;
        const char *serial;
    };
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
    const QString serial = volumeSerialNumber();
    EXPECT_FALSE(serial.isEmpty());
    EXPECT_LE(serial.size(), 10) << "a 32-bit number";
}

TEST(StationIdentity, KeysFitTheCommandTableColumns)
{
    const StationIdentity id{QStringLiteral("4294967295"), QStringLiteral("A-VERY-LONG-PC-")};
    EXPECT_LE(id.cDevice().size(), 64);
    EXPECT_LE(id.cUser().size(), 64);
    EXPECT_EQ(DECRY(id.cDevice()).trimmed(), "4294967295");
}

TEST(AgentWindow, ShownDisabledWithItsCaptionAndButtons)
{
    AgentWindow window;
    EXPECT_EQ(window.windowTitle(), "Velmor - Sistema de Asistencia");
    EXPECT_FALSE(window.isEnabled()) << "nothing on it can be used";
    QStringList visible;
    for (const QPushButton *b : window.findChildren<QPushButton *>())
        if (!b->isHidden())
            visible << b->text();
    EXPECT_EQ(visible, (QStringList{"Finalizar", "Activar", "Desactivar", "Descargar Reloj", "registrar tarjeta", "Relojes"}));
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    window.resize(420, 200);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QDir(folder).filePath("AgentWindow.png")));
}
