// Imports of terminal log files of each layout into fmarcas on the test server.

#include "CollectionFixture.h"
#include "PunchImport.h"

#include <QFile>
#include <QStringEncoder>

using namespace velmor;

namespace {

class PunchImportTest : public test::CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        if (!db)
            return;
        db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.1','ZK'),"
                 " ('002','PATIO','10.0.0.2','QN')");
    }
    QString write(const QString &name, const QStringList &lines) const
    {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join("\r\n").toLatin1() + "\r\n");
        return f.fileName();
    }
    static QString usbLine(int i)
    {
        return QStringLiteral("%1\t2014-08-%2 %3:%4:00\t1\t0\t1\t0")
            .arg(i % 50 + 1, 10)
            .arg(i / 500 + 10, 2, 10, QLatin1Char('0'))
            .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
            .arg(i % 60, 2, 10, QLatin1Char('0'));
    }
    ImportOutcome import(const QString &path, ImportSource source = ImportSource::UsbStick,
                         const QString &chosen = QString())
    {
        PunchImport importer(*modulo, progress);
        return importer.importFile(path, source, chosen);
    }
    NoProgress progress;
};

TEST_F(PunchImportTest, StickFilesOf1000And1001LinesAndAReimport)
{
    struct Case {
        int lines;
        int statements;
    } cases[] = {{1000, 1}, {1001, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        db->exec("DELETE FROM fmarcas");
        QStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines << usbLine(i);
        const QString path = write(QStringLiteral("1_attlog%1.dat").arg(c.lines), lines);
        const ImportOutcome first = import(path);
        ASSERT_TRUE(first.imported);
        EXPECT_EQ(first.lines, c.lines);
        EXPECT_EQ(first.punches, c.lines);
        EXPECT_EQ(first.batches.statements, c.statements);
        EXPECT_EQ(first.batches.inserted, c.lines);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE device='001'"), c.lines);
        const ImportOutcome again = import(path);
        EXPECT_EQ(again.batches.inserted, 0);
        EXPECT_EQ(again.batches.failed, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), c.lines);
    }
}

TEST_F(PunchImportTest, JunkLinesAreCountedAndNeverStored)
{
    const QString path = write("1_attlog.dat", {"No.\tFecha", "", usbLine(1), "        15\t2014-02-30 08:00:00",
                                                "      A15B\t2014-02-03 08:05:00", usbLine(2)});
    const ImportOutcome o = import(path);
    ASSERT_TRUE(o.imported);
    EXPECT_EQ(o.lines, 6);
    EXPECT_EQ(o.punches, 2);
    EXPECT_EQ(o.skipped, 4);
    EXPECT_EQ(o.batches.inserted, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 2);
}

TEST_F(PunchImportTest, TxtAndWebPageFiles)
{
    const QString txt = write("GLG_002.TXT", {"No     Mchn EnNo     Name                    DateTime",
                                              "0001   0001 00000042 ANA                    2014-08-12  08:01:02 0"});
    const ImportOutcome t = import(txt, ImportSource::WebPage);
    ASSERT_TRUE(t.imported);
    EXPECT_EQ(t.device, "002");
    EXPECT_EQ(t.batches.inserted, 1);
    EXPECT_EQ(db->scalar("SELECT device FROM fmarcas WHERE codperson='00000042'").toString(), "002");

    const QString web = write("attlog.dat", {"<html>", "       123  2014-08-12 18:30:00  1  0"});
    const ImportOutcome w = import(web, ImportSource::WebPage, "001");
    ASSERT_TRUE(w.imported);
    EXPECT_EQ(w.batches.inserted, 1);
    EXPECT_EQ(w.skipped, 1);
    EXPECT_EQ(db->scalar("SELECT hora FROM fmarcas WHERE codperson='00000123'").toString(), "18:30:00");
}

// A file that begins with a byte-order mark is read in the encoding the mark names; the
// mark itself is no part of the first line.
TEST_F(PunchImportTest, AByteOrderMarkNamesTheEncoding)
{
    struct Case {
        const char *name;
        QByteArray mark;
        QStringConverter::Encoding encoding;
    };
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBF", QStringConverter::Utf8},
        {"UTF-16 LE", "\xFF\xFE", QStringConverter::Utf16LE},
        {"UTF-16 BE", "\xFE\xFF", QStringConverter::Utf16BE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM fmarcas");
        QStringEncoder encode(c.encoding);
        const QString dat = dir.file(QStringLiteral("1_attlog.dat"));
        QFile f(dat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.mark + QByteArray(encode(usbLine(1) + "\r\n" + usbLine(2) + "\r\n")));
        f.close();
        const ImportOutcome o = import(dat);
        ASSERT_TRUE(o.imported);
        EXPECT_EQ(o.punches, 2);
        EXPECT_EQ(o.skipped, 0);
        EXPECT_EQ(o.batches.inserted, 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE codperson IN ('00000002','00000003')"), 2);

        const QString txt = dir.file(QStringLiteral("GLG_002.TXT"));
        QFile t(txt);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(c.mark + QByteArray(encode(QStringLiteral("No     Mchn EnNo     Name                    DateTime\r\n"
                                                          "0001   0001 00000042 ÑUSTA                  2014-08-12  08:01:02 0\r\n"))));
        t.close();
        const ImportOutcome q = import(txt);
        EXPECT_EQ(q.punches, 1);
        EXPECT_EQ(q.skipped, 1); // the header
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas WHERE codperson = '00000042'"), 1);
    }
    // Without a mark the file is read in the terminals' code page, as before.
    EXPECT_EQ(logFileText("\xD1USTA"), QStringLiteral("ÑUSTA"));
    EXPECT_EQ(logFileText("\xEF\xBB\xBF\xC3\x91USTA"), QStringLiteral("ÑUSTA"));
}

TEST_F(PunchImportTest, RefusedFiles)
{
    EXPECT_FALSE(import(write("attlog.csv", {usbLine(1)})).imported);
    EXPECT_TRUE(boxes.has("Error al importar el archivo"));
    EXPECT_FALSE(import(write("9_attlog.dat", {usbLine(1)})).imported);
    EXPECT_TRUE(boxes.has("ERROR: No encuentra Dispositivo(s) "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 0);
}

} // namespace
