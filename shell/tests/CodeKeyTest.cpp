// The rule for "the same code" against the server's own `=` on a code column of the
// schema (utf8 with its general collation): the program must hold two codes equal exactly
// when the server does.

#include "DatabaseSuite.h"
#include "SchemaTables.h"
#include "db/TModulo.h"
#include "worktables/CodeKey.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace velmor;

namespace {

// The class passes itself to its base as the template argument, so the base can reach the static
// kPrefix and prepareDatabase of this suite.
class CodeKeyTest : public test::DatabaseSuite<CodeKeyTest> {
public:
    static constexpr const char *kPrefix = "codekey";
    static void prepareDatabase(test::TestDatabase &db) { test::createTable(db, "personal"); }

protected:
    // Whether the server finds the employee stored under `stored` when asked for `asked`.
    bool serverEqual(const QString &stored, const QString &asked) const
    {
        // The table is emptied first, so the count can only be 0 or 1 and depends on this one
        // pair. Both values are bound and the comparison is made against the column, which brings
        // the column's collation into play.
        QSqlQuery q(db->connection());
        EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM personal")));
        q.prepare(QStringLiteral("INSERT INTO personal (codperson) VALUES (?)"));
        q.addBindValue(stored);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM personal WHERE codperson = ?"));
        q.addBindValue(asked);
        // COUNT(*) gives one row even when nothing matches; next() has to step onto it before
        // value(0) can be read.
        EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt() == 1;
    }
};

TEST_F(CodeKeyTest, TheProgramHoldsTwoCodesEqualExactlyWhenTheServerDoes)
{
    // The pairs set out the rule: case, accents and trailing blanks do not count, while leading
    // blanks, tabs, inner blanks and leading zeros do. The collation has its own view of some
    // letters: ß equals s, but ø is not o and æ is not ae.
    struct Pair {
        const char *a;
        const char *b;
        bool same;
    } pairs[] = {
        {"M0007", "M0007", true},     {"m0007", "M0007", true},       {"gru01", "GRU01", true},
        {"n2", "N2", true},           {"ab ", "ab", true},            {"ab", "ab   ", true},
        {" ab", "ab", false},         {"  7", "7", false},            {" 7", " 7 ", true},
        {"ab\t", "ab", false},        {"\tab", "ab", false},          {"a b", "ab", false},
        {"é", "e", true},             {"É", "e", true},               {"ñ01", "N01", true},
        {"Ü", "u", true},             {"ç", "C", true},               {"ß", "s", true},
        {"ø", "o", false},            {"æ", "ae", false},             {"00000009", "0000009", false},
        {"00000009", "00000009", true}, {"0000009", " 0000009", false}, {"007", "7", false},
        {"", " ", true},              {"", "0", false},               {"A0000010", "a0000010", true},
    };
    for (const Pair &p : pairs) {
        const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
        SCOPED_TRACE(("'" + a + "' / '" + b + "'").toStdString());
        // An assertion, so that a wrong entry in the table ends the test here and the program is
        // not measured against a false expectation.
        ASSERT_EQ(serverEqual(a, b), p.same); // the table says what the server says
        EXPECT_EQ(sameCode(a, b), p.same);
        // sameCode and codeKey are two ways to the same answer. Code that groups by key must agree
        // with code that compares pairs.
        EXPECT_EQ(codeKey(a) == codeKey(b), p.same);
    }
}

TEST_F(CodeKeyTest, EveryLetterOfTheLatinGreekAndCyrillicPagesFoldsAsTheServerFoldsIt)
{
    // Each character once, beside a letter so that none is a blank; the server's self-join
    // on the column says which ones it holds equal.
    QList<char16_t> chars;
    // The ranges leave out the space, DEL, the control characters from U+0080 and the no-break
    // space U+00A0.
    for (char16_t c = 0x21; c < 0x7F; ++c)
        chars << c;
    for (char16_t c = 0xA1; c < 0x250; ++c)
        chars << c;
    for (char16_t c = 0x386; c < 0x3D0; ++c)
        chars << c;
    for (char16_t c = 0x400; c < 0x460; ++c)
        chars << c;
    test::createTable(*db, "personal");
    // The insert below repeats codes the server holds equal, such as xA and xa; a unique key on
    // the code would refuse them.
    db->exec("ALTER TABLE personal DROP PRIMARY KEY");
    QSqlQuery q(db->connection());
    QStringList marks;
    for (qsizetype i = 0; i < chars.size(); ++i)
        marks << QStringLiteral("(?,?)");
    // A single insert carries all the rows, with one (?,?) for each character. dniperson holds the
    // character's index in chars, which leads a joined pair back to its two characters.
    q.prepare(QStringLiteral("INSERT INTO personal (codperson, dniperson) VALUES ") + marks.join(','));
    for (qsizetype i = 0; i < chars.size(); ++i) {
        q.addBindValue(QStringLiteral("x") + QChar(chars[i]));
        q.addBindValue(QString::number(i));
    }
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The < keeps a row from pairing with itself and lists each pair once.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT a.dniperson, b.dniperson FROM personal a JOIN personal b"
                                      " ON a.codperson = b.codperson AND a.dniperson < b.dniperson")));
    std::set<std::pair<int, int>> server;
    // The indices were bound as text, where "10" sorts before "9", so minmax puts the smaller
    // number first to match the pairs of the program. It returns references to temporaries, which
    // live just until insert has copied them; its result must not be kept in an auto variable.
    while (q.next())
        server.insert(std::minmax(q.value(0).toInt(), q.value(1).toInt()));
    // Characters with the same key form a group, and each group is spread into its pairs with i <
    // j. A group of three, say indices 1, 5 and 9, gives (1,5), (1,9) and (5,9).
    std::map<QString, QList<int>> byKey;
    for (qsizetype i = 0; i < chars.size(); ++i)
        byKey[codeKey(QStringLiteral("x") + QChar(chars[i]))] << int(i);
    std::set<std::pair<int, int>> program;
    for (const auto &[key, members] : byKey)
        for (int i : members)
            for (int j : members)
                if (i < j)
                    program.insert({i, j});
    auto show = [&](const std::pair<int, int> &p) {
        return QStringLiteral("U+%1 / U+%2")
            .arg(int(chars[p.first]), 4, 16, QLatin1Char('0'))
            .arg(int(chars[p.second]), 4, 16, QLatin1Char('0'))
            .toStdString();
    };
    // Both directions are checked apart, so the message tells whether codeKey folds too little
    // (first loop) or too much (second loop).
    for (const auto &p : server)
        EXPECT_TRUE(program.count(p)) << "the server holds equal " << show(p);
    for (const auto &p : program)
        EXPECT_TRUE(server.count(p)) << "the server holds apart " << show(p);
}

// Codes and names with characters whose UTF-16 units end in the bytes D8-DB (Ú, Ø, CJK)
// are read back whole by the program, through the data source of the run, and each one is
// found again by its code as read.
TEST_F(CodeKeyTest, CodesAndNamesReadBackWholeAreFoundAgainByTheirCode)
{
    // The four codes need different keys, since the map below keeps one name for each key.
    const struct {
        const char *code;
        const char *name;
    } staff[] = {
        {"ÚÑ01", "PEÑA NÚÑEZ, JOSÉ"},
        {"Ø7", "ØSTERGÅRD, BJØRN"},
        {"東01", "山田 太郎"},
        {"ÙÛ", "ÚÚÚÚ"},
    };
    TModulo m;
    // Clears what other tests left, so that the row count can be compared with the size of staff.
    ASSERT_TRUE(m.QueryDATA("DELETE FROM personal"));
    for (const auto &p : staff)
        ASSERT_TRUE(m.QueryDATA("INSERT INTO personal (codperson, nomperson) VALUES (?, ?)",
                                {QString::fromUtf8(p.code), QString::fromUtf8(p.name)}));
    const Rows rows = m.QuerySELECT("SELECT codperson, nomperson FROM personal");
    ASSERT_EQ(rows.size(), qsizetype(std::size(staff)));
    std::map<QString, QString> read;
    for (const QVariantList &r : rows)
        read[codeKey(r.value(0).toString())] = r.value(1).toString();
    for (const auto &p : staff) {
        const QString code = QString::fromUtf8(p.code);
        SCOPED_TRACE(p.code);
        // Checked before the lookup, because operator[] on a map would add an empty name for a key
        // that is not there.
        ASSERT_TRUE(read.count(codeKey(code)));
        EXPECT_EQ(read[codeKey(code)].toStdString(), std::string(p.name));
        // The code is bound, read back and then bound again as read, so a character damaged on
        // either way shows in the text or in the final count.
        const QString asRead = m.QueryVALUE("SELECT codperson FROM personal WHERE codperson = ?", {code}).toString();
        EXPECT_EQ(asRead.toStdString(), std::string(p.code));
        EXPECT_TRUE(sameCode(asRead, code));
        EXPECT_EQ(m.QueryVALUE("SELECT COUNT(*) FROM personal WHERE codperson = ?", {asRead}).toInt(), 1);
    }
    // The queries above must also have passed without raising an error box.
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST(CodeKey, WhatIsWrittenKeepsTheCodeAsTyped)
{
    // codeText, for what is stored, drops only trailing blanks and keeps case and leading blanks.
    // codeKey, for comparing, also folds the case.
    EXPECT_EQ(codeText(QStringLiteral(" g1  ")), " g1");
    EXPECT_EQ(codeText(QStringLiteral("m0007")), "m0007");
    EXPECT_EQ(codeKey(QStringLiteral(" g1  ")), " G1");
    // A plain comparison of characters would put a (0x61) after B (0x42). The second check keeps
    // the order strict: codes that are equal but for case are not less than each other.
    EXPECT_TRUE(codeLess(QStringLiteral("a0000010"), QStringLiteral("B0000001")));
    EXPECT_FALSE(codeLess(QStringLiteral("a0000010"), QStringLiteral("A0000010")));
    EXPECT_TRUE(containsCode({QStringLiteral("G1"), QStringLiteral("G2")}, QStringLiteral("g2 ")));
}

} // namespace
