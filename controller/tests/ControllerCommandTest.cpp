/*
 * Builds arguments with buildControllerArgument and reads them back with parseControllerArgument.
 * The tests check that verb and block survive the trip, that long and blank lines arrive
 * unchanged, that an argument without a usable block gives empty lines, and that lines which do
 * not fit are refused with a reason. Each starts from terminalBlock() or from a bare argument
 * text.
 */
#include "ControllerCommand.h"
#include "TestWorkDir.h"
#include "security/Scramble.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {
ControllerBlock terminalBlock()
{
    ControllerBlock b;
    b.version = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    b.title1 = QStringLiteral("EMPRESA DEMO");
    b.title2 = QStringLiteral("Planta Norte");
    b.title3 = QStringLiteral("Control de Asistencia");
    b.background = QStringLiteral("fondovelmorpro");
    b.shortText = QStringLiteral("cualquier texto");
    b.family = QStringLiteral("ZK");
    b.number = QStringLiteral("001");
    b.ip = QStringLiteral("192.168.1.201");
    b.name = QStringLiteral("PUERTA PRINCIPAL");
    return b;
}
} // namespace

TEST(ControllerCommand, ArgumentIsTheVerbAndTheScrambledBlock)
{
    test::TestWorkDir dir;
    const ControllerBlock b = terminalBlock();
    const auto argument = buildControllerArgument(verb::DESC, b);
    ASSERT_TRUE(argument);
    EXPECT_TRUE(argument->startsWith("DESC"));
    // The verb takes the first 4 characters; the rest is the scrambled lines, joined by CR LF with
    // none after the last.
    EXPECT_EQ(argument->mid(4), ENCRY(b.lines().join("\r\n")));

    const ControllerRequest request = parseControllerArgument(*argument);
    EXPECT_EQ(request.verb, "DESC");
    EXPECT_EQ(request.block.lines(), b.lines());
}

TEST(ControllerCommand, VerbIsTakenInUpperCase)
{
    test::TestWorkDir dir;
    const auto argument = buildControllerArgument(QStringLiteral("desc"), terminalBlock());
    // Blanks around the argument must not shift the 4-character verb or spoil the block behind it;
    // the address shows that the block was still read.
    const ControllerRequest request = parseControllerArgument(QStringLiteral("  ") + *argument + "  ");
    EXPECT_EQ(request.verb, "DESC");
    EXPECT_EQ(request.block.ip, "192.168.1.201");
}

TEST(ControllerCommand, VerbAloneOrGarbageGivesEmptyLines)
{
    test::TestWorkDir dir;
    // The three cases are a verb without a block, a verb followed by text that is no scrambled
    // block, and nothing at all.
    for (const QString &argument : {QStringLiteral("DESC"), QStringLiteral("DESCxyz"), QString()}) {
        const ControllerRequest request = parseControllerArgument(argument);
        EXPECT_TRUE(request.block.ip.isEmpty()) << argument.toStdString();
        EXPECT_TRUE(request.block.family.isEmpty());
    }
}

TEST(ControllerCommand, LongBlocksArriveWhole)
{
    // Titles of 120 characters make the scrambled block far longer than 600 digits; the
    // terminal lines after them must still arrive.
    test::TestWorkDir dir;
    ControllerBlock b = terminalBlock();
    // The three titles alone put 360 characters ahead of the terminal lines.
    b.title1 = b.title2 = b.title3 = QString(120, 'T');
    const auto argument = buildControllerArgument(verb::RELO, b);
    ASSERT_TRUE(argument);
    EXPECT_GT(argument->size(), 4 + 600);
    const ControllerRequest request = parseControllerArgument(*argument);
    EXPECT_EQ(request.block.ip, b.ip);
    EXPECT_EQ(request.block.name, b.name);
}

TEST(ControllerCommand, LinesThatDoNotFitAreRefused)
{
    test::TestWorkDir dir;
    struct Case {
        QString ControllerBlock::*line;
        QString value;
        const char *why;
    };
    // The reason counts lines from 1 in block order: version is 1 and title2 is 3, while ip is 9.
    // 121 characters are one too many. A line break inside a value would split it in two and move
    // the lines after it, so even one at the very end is refused.
    const Case cases[] = {
        {&ControllerBlock::title2, QString(121, 'x'), "linea 3"},
        {&ControllerBlock::name, QStringLiteral("A\r\nB"), "saltos de linea"},
        {&ControllerBlock::ip, QStringLiteral("1.2.3.4\n"), "linea 9"},
    };
    for (const Case &c : cases) {
        ControllerBlock b = terminalBlock();
        b.*c.line = c.value;
        QString why;
        EXPECT_FALSE(buildControllerArgument(verb::DESC, b, &why));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.why))) << why.toStdString();
    }
    ControllerBlock fits = terminalBlock();
    // The other side of the limit: exactly 120 characters are accepted.
    fits.title1 = QString(120, 'x');
    EXPECT_TRUE(buildControllerArgument(verb::DESC, fits));
}

TEST(ControllerCommand, BlankTerminalLinesOfTheFingerprintVerbStay)
{
    test::TestWorkDir dir;
    ControllerBlock b = terminalBlock();
    // The blanks differ in number so that trimming would show: name must come back as 3 blanks,
    // and the operator code must still land in its own field.
    b.family = " ";
    b.number = " ";
    b.ip = "  ";
    b.name = "   ";
    b.operatorCode = "ADMIN";
    const ControllerRequest request = parseControllerArgument(*buildControllerArgument(verb::HUEL, b));
    EXPECT_EQ(request.verb, "HUEL");
    EXPECT_EQ(request.block.name, "   ");
    EXPECT_EQ(request.block.operatorCode, "ADMIN");
}
