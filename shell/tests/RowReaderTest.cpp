/*
 * Reads the same SELECTs two ways and demands equal results: QuerySELECT returns the rows as lists
 * of QVariant, QueryEACH hands them one at a time to a callback as RowValues. throughSelect and
 * throughEach turn either way into a Read, and expectSame compares the two cell by cell. The other
 * tests cover a result without rows and refused statements, where the box, the log record and the
 * state of the connection count as much as the return value.
 */
#include "db/TModulo.h"
#include "dbase/DbfTable.h"
#include "worktables/RowFields.h"
#include "DatabaseSuite.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <ostream>

using namespace velmor;

// Stands in the global namespace because gtest finds PrintTo through the namespace of QString. It
// marks null strings, since QString's == takes a null and an empty string as equal and a failure
// message would otherwise hide the difference.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"' << (s.isNull() ? " (null)" : "");
}

namespace {

class RowReaderTest : public test::DatabaseSuite<RowReaderTest> {
public:
    static constexpr const char *kPrefix = "rowreader";

    static void prepareDatabase(test::TestDatabase &db)
    {
        // The tests address columns by position: 1 is code, 2 name, 3 note and 12 day. A column
        // added or moved here also changes the fifteen placeholders of the INSERT and those
        // indexes.
        db.exec("CREATE TABLE kinds (id INT PRIMARY KEY, code CHAR(8), name VARCHAR(40), note TEXT, pic BLOB,"
                " n INT, u INT UNSIGNED, big BIGINT, tiny TINYINT, r DOUBLE, f FLOAT, money DECIMAL(10,2),"
                " day DATE, at DATETIME, clock TIME)");
    }
};

// What QuerySELECT's rows give through valueText, valueDate and toInt, and the same read
// through QueryEACH, value by value.
struct Read {
    // The outer list goes by row and the inner one by column, as in the lists below.
    QList<QStringList> texts;
    QList<QList<QDate>> dates;
    QList<QList<int>> integers;
    // nullTexts is kept apart from texts because comparing texts alone would let NULL pass for an
    // empty string.
    QList<QList<bool>> nulls, nullTexts;
    QList<QStringList> values; // valueText of value()
};

Read throughSelect(TModulo &m, const QString &sql, const QVariantList &params = {})
{
    Read out;
    for (const QVariantList &row : m.QuerySELECT(sql, params)) {
        QStringList texts, values;
        QList<QDate> dates;
        QList<int> integers;
        QList<bool> nulls, nullTexts;
        for (const QVariant &v : row) {
            texts << valueText(v);
            dates << valueDate(v);
            integers << v.toInt();
            nulls << (!v.isValid() || v.isNull());
            nullTexts << valueText(v).isNull();
            // The same as texts on this side. In throughEach it goes through row.value(), so the
            // comparison also ties the boxed value to the text read directly.
            values << valueText(v);
        }
        out.texts << texts;
        out.dates << dates;
        out.integers << integers;
        out.nulls << nulls;
        out.nullTexts << nullTexts;
        out.values << values;
    }
    return out;
}

// size is written from inside the callback, so it keeps the caller's value when the result has no
// rows.
Read throughEach(TModulo &m, const QString &sql, const QVariantList &params = {}, qsizetype *size = nullptr)
{
    Read out;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning Read cannot do.
    EXPECT_TRUE(m.QueryEACH(sql, params, [&](const RowValues &row) {
        if (size)
            *size = row.resultSize();
        QStringList texts, values;
        QList<QDate> dates;
        QList<int> integers;
        QList<bool> nulls, nullTexts;
        for (int c = 0; c < row.count(); ++c) {
            texts << row.text(c);
            dates << row.date(c);
            integers << row.integer(c);
            nulls << row.isNull(c);
            nullTexts << row.text(c).isNull();
            values << valueText(row.value(c));
        }
        out.texts << texts;
        out.dates << dates;
        out.integers << integers;
        out.nulls << nulls;
        out.nullTexts << nullTexts;
        out.values << values;
        EXPECT_TRUE(row.text(row.count()).isNull()) << "a column the row does not have is NULL";
        EXPECT_TRUE(row.isNull(-1));
    }));
    return out;
}

void expectSame(const Read &a, const Read &b)
{
    // Guards the indexing below, but leaves only this helper: the calling test goes on after a
    // mismatch.
    ASSERT_EQ(a.texts.size(), b.texts.size());
    for (qsizetype r = 0; r < a.texts.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(a.texts[r], b.texts[r]);
        EXPECT_EQ(a.dates[r], b.dates[r]);
        EXPECT_EQ(a.integers[r], b.integers[r]);
        EXPECT_EQ(a.nulls[r], b.nulls[r]);
        EXPECT_EQ(a.nullTexts[r], b.nullTexts[r]);
        EXPECT_EQ(a.values[r], b.values[r]);
    }
}

} // namespace

TEST_F(RowReaderTest, HandsEveryRowWithTheValuesQuerySelectGives)
{
    db->exec("DELETE FROM kinds");
    TModulo m;
    // 5003 characters, which take 10003 bytes in UTF-8 because each ñ needs two.
    const QString longText = QString(5000, QChar(0x00F1)) + QStringLiteral("fin"); // wider than a first buffer
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and be empty.
    const QByteArray picture = QByteArray("\x00\xff\x10 bytes", 9);
    const QString insert = QStringLiteral("INSERT INTO kinds VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Row 1 holds ordinary values, row 2 empty and zero ones, row 3 NULL in all but the id, row 4
    // limits and long data, row 5 texts that look like dates or escapes, row 6 characters outside
    // Latin-1 and loosely written dates. 4000000000 and 1 << 40 do not fit an int, so integer()
    // must agree with toInt() there too.
    const QList<QVariantList> rows = {
        {1, "00000001", QStringLiteral("Peña Ñuñez, José"), "nota", picture, 42, 4000000000u, qlonglong(1) << 40, -7,
         0.1, 1.1, "1234.56", QDate(2014, 9, 8), QDateTime(QDate(2014, 9, 8), QTime(22, 5, 9)), QTime(6, 30)},
        {2, "", "", "", QByteArray(""), 0, 0, 0, 0, 1.0 / 3, 0.0, "0", "0000-00-00", "0000-00-00 00:00:00",
         "00:00:00"},
        {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {4, " 7", "  trailing and leading  ", longText, QByteArray(6000, 'x'), -2147483647 - 1, 1, -1, 127, 1e-7,
         -2.5, "-0.01", "2024-02-29", "2024-02-29 23:59:59", "838:59:59"},
        {5, "20140908", "2014-09-08", "_x0041_ %1 \\'", QVariant(), 2, 3, 4, 5, 123456.789, 3.25, "99999999.99",
         "1999-12-31", "1999-12-31 00:00:00", "-01:00:00"},
        {6, "m0007", QStringLiteral("€ 😀 ünïcödé"), "x", QVariant(), 1, 1, 1, 1, 1, 1, "1", "2014-9-8", "2014-09-08",
         "1:2:3"},
    };
    for (const QVariantList &row : rows)
        ASSERT_TRUE(m.QueryDATA(insert, row)) << row.at(0).toInt();

    // Without ORDER BY the server may return the rows in another order each time, and expectSame
    // pairs them by position.
    const QString sql = QStringLiteral("SELECT * FROM kinds ORDER BY id");
    const Read select = throughSelect(m, sql);
    // Taken before QueryEACH runs, so that its own column names can be compared with these.
    const QStringList columns = m.lastColumns();
    qsizetype size = 0;
    const Read each = throughEach(m, sql, {}, &size);
    EXPECT_FALSE(m.lastFailed());
    EXPECT_EQ(m.lastColumns(), columns);
    // The ODBC driver does not say how many rows a result has.
    EXPECT_EQ(size, test::odbcSource() ? -1 : rows.size());
    // Stops the test here if rows are lacking, since the lines below index up to row 5 and
    // expectSame cannot stop it.
    ASSERT_EQ(each.texts.size(), rows.size());
    expectSame(select, each);
    EXPECT_EQ(each.texts[0][2], QStringLiteral("Peña Ñuñez, José"));
    EXPECT_EQ(each.texts[3][3], longText);
    EXPECT_EQ(each.texts[5][2], QStringLiteral("€ 😀 ünïcödé"));
    EXPECT_EQ(each.dates[0][12], QDate(2014, 9, 8));
    EXPECT_FALSE(each.dates[1][12].isValid()) << "the zero date";
    EXPECT_EQ(each.dates[4][1], QDate(2014, 9, 8)) << "a text of a date";
    EXPECT_TRUE(each.nullTexts[2][1]);
    EXPECT_FALSE(each.nullTexts[1][1]) << "an empty text is not NULL";

    // Values bound, never spliced; a NULL, a date and a number among them.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE kinds; --");
    ASSERT_TRUE(m.QueryDATA("UPDATE kinds SET name = ? WHERE id = ?", {hostile, 2}));
    // <=> is MySQL's equality that also matches NULL with NULL; with = the bound NULL would select
    // nothing.
    const QString bound =
        QStringLiteral("SELECT id, name FROM kinds WHERE name = ? OR day = ? OR n = ? OR code = ? OR code <=> ? ORDER BY id");
    const QVariantList params = {hostile, QDate(2024, 2, 29), 2, QStringLiteral("m0007"), QVariant()};
    const Read picked = throughEach(m, bound, params);
    expectSame(throughSelect(m, bound, params), picked);
    // Each condition picks one row: the name gives id 2, the day id 4, n = 2 id 5, the code id 6
    // and the NULL code id 3. Row 1 meets none, and in id order the changed name comes first.
    ASSERT_EQ(picked.texts.size(), 5);
    EXPECT_EQ(picked.texts[0][1], hostile);
    EXPECT_EQ(boxes.boxes().size(), 0);
}

TEST_F(RowReaderTest, AnEmptyResultHandsNoRow)
{
    TModulo m;
    int rows = 0;
    // No row is inserted with a negative id, so this finds nothing even if another test has filled
    // the table.
    EXPECT_TRUE(m.QueryEACH("SELECT id, code FROM kinds WHERE id = ?", {-1}, [&](const RowValues &) { ++rows; }));
    EXPECT_FALSE(m.lastFailed());
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(m.lastColumns(), (QStringList{"id", "code"}));
}

TEST_F(RowReaderTest, AFailedStatementFailsAsInQuerySelect)
{
    struct Case {
        const char *name;
        QString sql;
        QVariantList params;
    };
    // A refusal with bound values, one without, and one where the table exists but two
    // placeholders get a single value.
    const Case cases[] = {
        {"missing table", QStringLiteral("SELECT nothing FROM missing_table WHERE id = ?"), {1}},
        {"no values", QStringLiteral("SELECT nothing FROM missing_table"), {}},
        {"too few values", QStringLiteral("SELECT id FROM kinds WHERE id = ? AND n = ?"), {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes add up over the cases, so each case counts from what was there before.
        const int before = boxes.count("stop");
        TModulo m;
        int rows = 0;
        EXPECT_FALSE(m.QueryEACH(c.sql, c.params, [&](const RowValues &) { ++rows; }));
        EXPECT_EQ(rows, 0);
        EXPECT_TRUE(m.lastFailed());
        EXPECT_FALSE(m.connectionLost());
        EXPECT_FALSE(m.lConnected) << "the next call connects again";
        EXPECT_EQ(boxes.count("stop"), before + 1);
        // Shows that the same object recovers after the failure. rows is still 0 here and grows by
        // the selected 1.
        EXPECT_TRUE(m.QueryEACH("SELECT 1", {}, [&](const RowValues &row) { rows += row.integer(0); }));
        EXPECT_EQ(rows, 1);
        EXPECT_FALSE(m.lastFailed());
    }
    DbfTable log;
    ASSERT_TRUE(log.open(QStringLiteral("velmorerr.log"), DbfTable::OpenMode::ReadOnly));
    // Read before the refusal at the end of the test, which is not part of this count.
    ASSERT_EQ(log.recordCount(), 4u); // the empty first record and one for each failure
    for (quint32 i = 1; i < log.recordCount(); ++i)
        EXPECT_TRUE(log.readRecord(i).value(1).toString().endsWith("TModulo:QueryEACH"));

    // Kept on refusal, the connection stays for the next statement.
    TModulo m;
    // Must be a named object: a temporary would be gone before QueryEACH ran.
    const KeepConnectionOnRefusal keep(m);
    EXPECT_FALSE(m.QueryEACH("SELECT nothing FROM missing_table", {}, [](const RowValues &) {}));
    EXPECT_TRUE(m.lConnected);
}
