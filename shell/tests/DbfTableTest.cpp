/*
 * Drives DbfTable against files on disk: values appended through one open must come back through
 * the next, a second user is kept out while the table is held exclusively, and damaged files are
 * either refused or read as far as they hold whole records. A table is created first, then opened
 * in a mode, used, and closed before another reader takes the file over. The last test reads with
 * dbview, so a mistake shared by DbfTable's writer and reader would still show.
 */
#include "dbase/DbfTable.h"
#include "TestWorkDir.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace velmor;

namespace {
// The order fixes the indexes 0 to 5 that the first test reads by. NOTA is wider than 255, the
// most a single length byte can hold, so its width has to survive the header another way.
QList<DbfField> sampleFields()
{
    return {{"CODIGO", 'C', 8}, {"NOMBRE", 'C', 20}, {"HORAS", 'N', 6, 2},
            {"FECHA", 'D', 8}, {"ACTIVO", 'L', 1}, {"NOTA", 'C', 1500}};
}
} // namespace

TEST(DbfTable, WritesAndReadsEveryFieldType)
{
    test::TestWorkDir dir;
    const QString path = dir.file("work.dbf");
    ASSERT_TRUE(DbfTable::create(path, sampleFields()));
    DbfTable t;
    ASSERT_TRUE(t.open(path, DbfTable::OpenMode::ReadWrite));
    const QString longNote(1400, QChar('x'));
    ASSERT_TRUE(t.appendRecord({"00000123", QStringLiteral("Muñoz"), 7.5, QDate(2009, 8, 12), true, longNote}));
    // Three values for six fields: FECHA, left out, must read back as no date. With two decimals
    // 123456 needs nine characters ("123456.00") where HORAS has six.
    ASSERT_TRUE(t.appendRecord({"00000124", QStringLiteral("un nombre demasiado largo"), 123456.0}));
    t.close();

    ASSERT_TRUE(t.open(path, DbfTable::OpenMode::ReadOnly));
    ASSERT_EQ(t.recordCount(), 2u);
    ASSERT_EQ(t.fields().size(), 6);
    EXPECT_EQ(t.fields()[5].length, 1500);
    const QVariantList a = t.readRecord(0);
    EXPECT_EQ(a[0].toString(), "00000123");
    EXPECT_EQ(a[1].toString(), QStringLiteral("Muñoz"));
    EXPECT_DOUBLE_EQ(a[2].toDouble(), 7.5);
    EXPECT_EQ(a[3].toDate(), QDate(2009, 8, 12));
    EXPECT_TRUE(a[4].toBool());
    EXPECT_EQ(a[5].toString(), longNote);
    const QVariantList b = t.readRecord(1);
    EXPECT_EQ(b[1].toString(), QStringLiteral("un nombre demasiado")); // cut to 20, blanks trimmed
    EXPECT_FALSE(b[2].isValid());                                     // did not fit N(6,2)
    EXPECT_FALSE(b[3].toDate().isValid());
    // Two records were appended, so index 2 is one past the end and yields an empty list.
    EXPECT_TRUE(t.readRecord(2).isEmpty());
}

TEST(DbfTable, ExclusiveOpenRefusesASecondUser)
{
    test::TestWorkDir dir;
    const QString path = dir.file("lock.dbf");
    ASSERT_TRUE(DbfTable::create(path, {{"A1", 'C', 32}}, 1));
    DbfTable first;
    ASSERT_TRUE(first.open(path, DbfTable::OpenMode::Exclusive));
    DbfTable second;
    EXPECT_FALSE(second.open(path, DbfTable::OpenMode::ReadOnly));
    EXPECT_TRUE(second.sharingViolation());
    first.close();
    EXPECT_TRUE(second.open(path, DbfTable::OpenMode::ReadOnly));
    DbfTable third;
    // The second table is still open for reading, and that alone must keep an exclusive open out.
    EXPECT_FALSE(third.open(path, DbfTable::OpenMode::Exclusive));
    EXPECT_TRUE(third.sharingViolation());
}

TEST(DbfTable, CorruptOrMissingFilesAreErrors)
{
    test::TestWorkDir dir;
    DbfTable t;
    QString error;
    EXPECT_FALSE(t.open(dir.file("none.dbf"), DbfTable::OpenMode::ReadOnly, &error));
    // A file that is not there must not look like one in use: callers tell the two apart by this
    // flag.
    EXPECT_FALSE(t.sharingViolation());
    // The last sample is longer than the fixed 32-byte DBF header, yet the header length it states
    // (0x7F7F, 32639 bytes) is far beyond its 64 bytes.
    for (const QByteArray &junk : {QByteArray(), QByteArray("short"), QByteArray(64, '\x7F')}) {
        QFile f(dir.file("bad.dbf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(junk);
        f.close();
        EXPECT_FALSE(t.open(dir.file("bad.dbf"), DbfTable::OpenMode::ReadOnly, &error)) << junk.size();
    }
    // A record count larger than the file holds is limited to the records present.
    const QString path = dir.file("cut.dbf");
    ASSERT_TRUE(DbfTable::create(path, {{"A", 'C', 10}}, 3));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A record takes 11 bytes, the deletion mark and ten characters. Three take 33; less 15 leaves
    // one whole record and part of the second.
    f.resize(f.size() - 15);
    f.close();
    ASSERT_TRUE(t.open(path, DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(t.recordCount(), 1u);
    t.close();
    // A header that counts no record over whole records: a count never brought up to date.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Bytes 4 to 7 of a DBF header hold the record count; the rest of the file is left as it is.
    ASSERT_TRUE(f.seek(4));
    f.write(QByteArray(4, '\0'));
    f.close();
    ASSERT_TRUE(t.open(path, DbfTable::OpenMode::ReadOnly));
    EXPECT_EQ(t.headerRecordCount(), 0u);
    EXPECT_EQ(t.recordCount(), 1u);
    EXPECT_FALSE(t.readRecord(0).isEmpty());
}

TEST(DbfTable, IndependentReaderSeesTheFields)
{
    const QString dbview = QStandardPaths::findExecutable("dbview");
    if (dbview.isEmpty())
        GTEST_SKIP() << "dbview is not installed";
    test::TestWorkDir dir;
    const QString path = dir.file("plain.dbf");
    ASSERT_TRUE(DbfTable::create(path, {{"CODIGO", 'C', 8}, {"HORAS", 'N', 5, 1}}));
    DbfTable t;
    ASSERT_TRUE(t.open(path, DbfTable::OpenMode::ReadWrite));
    ASSERT_TRUE(t.appendRecord({"ABC", 12.5}));
    t.close();
    QProcess p;
    // dbview is another process, so the table had to be closed first for the appended record to be
    // on disk.
    p.start(dbview, {"-b", "-t", "-d", ";", path});
    ASSERT_TRUE(p.waitForFinished());
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("ABC")) << out.toStdString();
    EXPECT_TRUE(out.contains("12.5")) << out.toStdString();
}
