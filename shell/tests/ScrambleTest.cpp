/*
 * Checks the byte scrambling against states worked out by hand, then the hexadecimal forms over
 * it: ENCRY and DECRY for text, ENCRYBYTES and DECRYBYTES for bytes. Both forms add 16 blanks
 * before scrambling; DECRY leaves them in its result, while DECRYBYTES removes them and refuses
 * input that does not end in them. Calls without settings use those in force, so these tests first
 * create a TestWorkDir.
 */
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "TestWorkDir.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {
// Stops at the first zero byte, so data with zeros inside is built with an explicit length
// instead.
QByteArray bytes(const char *s) { return QByteArray(s); }
} // namespace

// Hand-computed state after the key schedule: key "A" (65): (0+65)<<1 ^ 0 = 130 = 0x82.
TEST(ByteScramble, KeyScheduleAndStreamMatchTheRule)
{
    // Zero bytes come out as the key stream itself, which shows the low byte of the state at each
    // step.
    const QByteArray out = scrambleBytes(QByteArray(3, '\0'), bytes("A"), 0);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x82); // state 0x82
    EXPECT_EQ(static_cast<unsigned char>(out[1]), 0x04); // rotated: 0x104
    EXPECT_EQ(static_cast<unsigned char>(out[2]), 0x08); // 0x208
}

TEST(ByteScramble, SignedKeyBytesAndMixConstant)
{
    // Byte 0xFF is -1: (0 + 0xFFFFFFFF) << 7 = 0xFFFFFF80, XOR 0x0F0F0F0F = 0xF0F0F08F.
    const QByteArray out = scrambleBytes(QByteArray(1, '\0'), QByteArray(1, '\xFF'), 0x0F0F0F0Fu);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x8F);
    // Rotation carries bit 31 into bit 0 over 32 bytes: the stream repeats after 32 bytes.
    const QByteArray longer = scrambleBytes(QByteArray(33, '\0'), QByteArray(1, '\xFF'), 0x0F0F0F0Fu);
    // A plain shift would have pushed all the bits out by then and given 0 here against 0x8F at
    // the start.
    EXPECT_EQ(longer[0], longer[32]);
}

TEST(ByteScramble, RoundTripsAndKeysDiffer)
{
    // 22 counts the zero in the middle: 13 characters before it and 8 after.
    const QByteArray data("Planilla 2009\0con cero", 22);
    const QByteArray once = scrambleBytes(data, bytes("clave"), 0x12345678u);
    EXPECT_EQ(once.size(), data.size());
    // There is no separate reverse function: the same call with the same key and constant undoes
    // the first.
    EXPECT_EQ(scrambleBytes(once, bytes("clave"), 0x12345678u), data);
    EXPECT_NE(scrambleBytes(once, bytes("otra"), 0x12345678u), data);
}

TEST(ByteScramble, EmptyInputsAndZeroInKey)
{
    EXPECT_TRUE(scrambleBytes(QByteArray(), bytes("k"), 1).isEmpty());
    // With no key bytes and a zero constant the state stays 0, so the data passes unchanged.
    EXPECT_EQ(scrambleBytes(bytes("abc"), QByteArray(), 0), bytes("abc"));
    // The key is read up to its first zero byte.
    EXPECT_EQ(scrambleBytes(bytes("abc"), QByteArray("ab\0zz", 5), 7), scrambleBytes(bytes("abc"), bytes("ab"), 7));
}

TEST(EncryDecry, HexFormAndLength)
{
    test::TestWorkDir dir;
    const QString hex = ENCRY(QStringLiteral("velmor"));
    // Two digits for each of the 6 characters and 16 blanks: 44.
    EXPECT_EQ(hex.size(), (6 + 16) * 2);
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(DECRY(hex), QStringLiteral("velmor") + QString(16, ' '));
}

TEST(EncryDecry, EdgeCases)
{
    test::TestWorkDir dir;
    EXPECT_EQ(ENCRY(QString()).size(), 32);
    EXPECT_EQ(DECRY(ENCRY(QString())), QString(16, ' '));
    EXPECT_EQ(DECRY(QString()), QString());
    // A cut to 32 digits keeps the first 16 characters.
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    // 32 digits are 16 bytes, and each byte depends only on its position in the stream, so a cut
    // text still reads correctly up to the cut.
    EXPECT_EQ(DECRY(ENCRY(twenty).left(32)), twenty.left(16));
    // Not hexadecimal: empty.
    for (const char *bad : {"ABC", "ZZ", "12 4", "0x12"})
        EXPECT_EQ(DECRY(QString::fromLatin1(bad)), QString()) << bad;
    // Lower-case digits are still hexadecimal.
    EXPECT_EQ(DECRY(ENCRY(QStringLiteral("x")).toLower()).trimmed(), QStringLiteral("x"));
}

TEST(EncryDecry, AccentedTextUsesTheWindowsCodePage)
{
    test::TestWorkDir dir;
    const QString text = QStringLiteral("Peña € Ñandú");
    const QString hex = ENCRY(text);
    // 12 characters give 56 digits. In UTF-8 the accented letters and the euro sign would take
    // more bytes and give 66.
    EXPECT_EQ(hex.size(), (text.size() + 16) * 2); // one byte per character
    EXPECT_EQ(DECRY(hex).trimmed(), text);
}

TEST(EncryDecry, DependsOnTheInstallationKey)
{
    test::TestWorkDir dir;
    const QString hex = ENCRY(QStringLiteral("secreto"));
    SecuritySettings other = test::testSecurity();
    other.programKey = QStringLiteral("0123456789abcdef");
    // DECRY does not report a wrong key; it just returns other text, so the test can only compare.
    EXPECT_NE(DECRY(hex, other).trimmed(), QStringLiteral("secreto"));
    EXPECT_EQ(DECRY(hex, test::testSecurity()).trimmed(), QStringLiteral("secreto"));
}

TEST(EncryBytes, IsTheByteFormOfEncryAndRoundTripsAnyBytes)
{
    const SecuritySettings s = test::testSecurity();
    EXPECT_EQ(QString::fromLatin1(ENCRYBYTES("abc", s)), ENCRY(QStringLiteral("abc"), s));
    static const char raw[] = "\x00\x81\xff\n\r SQLite format 3";
    // Leaves out the terminator of the literal but keeps the zero byte at the start.
    const QByteArray binary(raw, sizeof raw - 1);
    const QByteArray hex = ENCRYBYTES(binary, s);
    EXPECT_EQ(hex.size(), (binary.size() + 16) * 2);
    EXPECT_EQ(DECRYBYTES(hex, s), binary);
    EXPECT_EQ(DECRYBYTES("\n " + hex.toLower() + "\r\n", s), binary); // blanks around and lower case
    // Empty content is valid: it is stored as the 16 blanks alone.
    EXPECT_EQ(DECRYBYTES(ENCRYBYTES(QByteArray(), s), s), QByteArray());
    test::TestWorkDir dir; // the settings in force: the test settings
    EXPECT_EQ(ENCRYBYTES(binary), hex);
    EXPECT_EQ(DECRYBYTES(hex), binary);
}

TEST(EncryBytes, RefusesForeignText)
{
    const SecuritySettings s = test::testSecurity();
    SecuritySettings other = s;
    other.programKey = QStringLiteral("0123456789abcdef");
    const QByteArray hex = ENCRYBYTES("catalogo", s);
    struct Case {
        const char *why;
        QByteArray text;
    };
    // The full text has 48 digits, for 8 characters and 16 blanks. The last 30 digits are 15
    // bytes, fewer than the blanks. Without the last 2 digits, 23 bytes remain, whose final 16
    // begin with the last letter of the word. The plain bytes are proper hexadecimal but do not
    // unscramble to blanks at the end.
    for (const Case &c : {Case{"empty", QByteArray()}, Case{"odd length", hex.left(hex.size() - 1)},
                          Case{"not hexadecimal", QByteArray(40, 'Z')}, Case{"shorter than the blanks", hex.right(30)},
                          Case{"cut inside the blanks", hex.left(hex.size() - 2)},
                          Case{"plain bytes", QByteArray("SQLite format 3, a plain catalogue file").toHex()}})
        EXPECT_FALSE(DECRYBYTES(c.text, s)) << c.why;
    EXPECT_FALSE(DECRYBYTES(hex, other)) << "another key";
}
