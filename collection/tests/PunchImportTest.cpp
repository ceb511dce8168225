// Imports of terminal log files of each layout into fmarcas on the test server.

#include "CollectionFixture.h"
#include "CollectionForms.h"
#include "OpenRegistered.h"
#include "PrivateServer.h"
#include "PunchImport.h"
#include "Timportarusb.h"

#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"

#include <QLabel>

#include <QDir>
#include <QFile>
#include <QStringEncoder>

using namespace velmor;

namespace {

// Runs punch imports against a real database and checks the outcome counters, the rows in fmarcas
// and the message boxes together. A test writes a log file into the fixture's directory, imports
// it and then reads the table back, so a counter that disagrees with the stored rows shows up. The
// file name matters as much as the content, because the terminal number is taken from it unless
// one is passed in. Tests share one database, one set of recorded boxes and the process-wide
// globals within a run, so loops empty fmarcas and clear the boxes before they count again.
class PunchImportTest : public test::CollectionFixture {
protected:
    // Registers terminals 001 and 002, which the file names 1_attlog.dat and GLG_002.TXT refer to.
    // The base set-up can end without a db, and its early return does not stop this method, hence
    // the check before the first statement.
    void SetUp() override
    {
        CollectionFixture::SetUp();
        if (!db)
            return;
        db->exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.1','ZK'),"
                 " ('002','PATIO','10.0.0.2','QN')");
    }
    // Joins the lines with CR LF and ends the last one too. The text goes out as Latin-1, so it
    // suits single-byte content; the tests of other encodings write their files themselves. The
    // file is flushed and closed when f goes out of scope, before the caller can import it.
    QString write(const QString &name, const QStringList &lines) const
    {
        QFile f(dir.file(name));
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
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
    // Makes a new PunchImport for the call, so a second import of the same file can know of the
    // first through the database alone. An empty chosen leaves the terminal to be found from the
    // file name.
    ImportOutcome import(const QString &path, ImportSource source = ImportSource::UsbStick,
                         const QString &chosen = QString())
    {
        PunchImport importer(*modulo, progress);
        return importer.importFile(path, source, chosen);
    }
    // Used where the steps of the import do not matter; the tests that kill the server pass their
    // own progress object instead.
    NoProgress progress;
};

TEST_F(PunchImportTest, StickFilesOf1000And1001LinesAndAReimport)
{
    // The two sizes sit on either side of the batch limit: 1000 rows fit in one statement, and row
    // 1001 needs a second.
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
        // The same file again adds nothing, and rows already stored must not count as failed
        // either.
        const ImportOutcome again = import(path);
        EXPECT_EQ(again.batches.inserted, 0);
        EXPECT_EQ(again.batches.failed, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), c.lines);
    }
}

TEST_F(PunchImportTest, JunkLinesAreCountedAndNeverStored)
{
    // Two good lines among four bad ones: a heading, an empty line, a date that does not exist (30
    // February) and a person code with a letter in it. The empty line counts as a line, but the
    // line end that closes the file does not start a seventh.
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
    // The row says machine 0001 while the file name says 002; the checks below expect the name to
    // win.
    const QString txt = write("GLG_002.TXT", {"No     Mchn EnNo     Name                    DateTime",
                                              "0001   0001 00000042 ANA                    2014-08-12  08:01:02 0"});
    const ImportOutcome t = import(txt, ImportSource::WebPage);
    ASSERT_TRUE(t.imported);
    EXPECT_EQ(t.device, "002");
    EXPECT_EQ(t.batches.inserted, 1);
    EXPECT_EQ(db->scalar("SELECT device FROM fmarcas WHERE codperson='00000042'").toString(), "002");

    // This name carries no terminal number, so 001 is passed as the chosen one. The page tag is
    // skipped like any junk line, and code 123 is stored padded to eight digits.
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
        // Every encoding carries the same two punches, so rows left by the case before would make
        // inserted 0 instead of 2.
        db->exec("DELETE FROM fmarcas");
        QStringEncoder encode(c.encoding);
        const QString dat = dir.file(QStringLiteral("1_attlog.dat"));
        QFile f(dat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QStringEncoder writes no mark by default, so the mark is put in front by hand. A mark
        // left on the first line would spoil that punch, which the skipped count of 0 below would
        // show.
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
        // The Ñ has different bytes in each encoding (C3 91 in UTF-8, D1 00 or 00 D1 in UTF-16),
        // so the row goes beyond plain ASCII.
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
    // Only the mark goes: a U+FEFF behind it is the text's own.
    const QString feff = QString(QChar(0xFEFF));
    // The literals are split before the 1 because a hex escape would take it as another digit, and
    // \0 would take it as octal. The UTF-16 arrays give their length of 6 (mark, second U+FEFF,
    // the digit) because they hold a zero byte, at which a plain C string would end.
    const struct {
        const char *mark;
        QByteArray bytes;
    } kept[] = {{"UTF-8", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "1")},
                {"UTF-16LE", QByteArray("\xFF\xFE\xFF\xFE" "1\0", 6)},
                {"UTF-16BE", QByteArray("\xFE\xFF\xFE\xFF\0" "1", 6)}};
    for (const auto &k : kept)
        EXPECT_EQ(logFileText(k.bytes), feff + QStringLiteral("1")) << k.mark;
}

// A server that takes no more rows, or that goes away, in the middle of an import: the
// import ends at the first such statement with one message that says how many punches the
// table holds; a rerun once the server takes them stores the rest.
TEST_F(PunchImportTest, AFullTableOrALostServerEndsTheImportWithOneMessage)
{
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << usbLine(i);
    const QString path = write(QStringLiteral("1_attlog.dat"), lines);
    {
        SCOPED_TRACE("table full");
        // The punches from 14 August on (line 2000 on) find the table full.
        db->exec("CREATE TRIGGER fmarcas_full BEFORE INSERT ON fmarcas FOR EACH ROW BEGIN"
                 " IF NEW.fecha >= '2014-08-14' THEN SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1114,"
                 " MESSAGE_TEXT = 'The table ''fmarcas'' is full'; END IF; END");
        // The list is global and outlives the test, so it is emptied again after the import.
        globals().ARELOJES = {{"001", "PUERTA", "F", "10.0.0.1", "ZK", "", "", ""}};
        // Compared with the id after the import: a full table is an error of the statement, and
        // must not lead to a new connection.
        const qlonglong connection = modulo->QueryVALUE("SELECT CONNECTION_ID()").toLongLong();
        Timportarusb form;
        const ImportOutcome o = form.importPath(path);
        globals().ARELOJES.clear();
        db->exec("DROP TRIGGER fmarcas_full");
        const int stored = count("SELECT COUNT(*) FROM fmarcas");
        EXPECT_EQ(stored, 2000);
        EXPECT_EQ(o.batches.statements, 3) << "none after the first refused one";
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes().front().text.toStdString(),
                  QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): se grabaron"
                                 " %1 de 5000 marcaciones del archivo. Importe el archivo de nuevo cuando el servidor"
                                 " las acepte.").arg(stored).toStdString());
        // The number is padded to five places, so 2000 gives two spaces after "Nuevas".
        const QString nuevas = QStringLiteral("Total de Marcas Nuevas ") + QString::number(stored).rightJustified(5);
        bool shown = false;
        for (const QLabel *label : form.findChildren<QLabel *>())
            shown = shown || label->text() == nuevas;
        EXPECT_TRUE(shown) << nuevas.toStdString();
        EXPECT_EQ(form.stateLabel()->text().toStdString(), "Importacion Interrumpida");
        EXPECT_EQ(modulo->QueryVALUE("SELECT CONNECTION_ID()").toLongLong(), connection);
        // With the trigger gone, the rerun stores the 3000 that were refused and passes over the
        // 2000 already there.
        EXPECT_EQ(import(path).batches.inserted, 5000 - stored);
    }
    {
        SCOPED_TRACE("server killed");
        // A server of its own can be killed without taking down the one the fixture uses.
        test::PrivateServer server;
        ASSERT_TRUE(server.running()) << server.failure().toStdString();
        test::TestDatabase own(QStringLiteral("importa"), server.address());
        for (const char *t : {"fmarcas", "zfreloj"})
            test::createSchemaTable(own, t);
        own.exec("INSERT INTO zfreloj (zfnumero,zfnombre,zfip,zfcom) VALUES ('001','PUERTA','10.0.0.1','ZK')");
        // Written before the TModulo below is built, since that is given no address of its own.
        own.writeConnectionFile();
        TModulo apart;
        boxes.clear();
        // Killed at 50 %: after the statements of lines 1 to 2000.
        test::KillAtStep killer(server, QStringLiteral("Recolectando"), 50);
        PunchImport importer(apart, killer);
        const ImportOutcome o = importer.importFile(path, ImportSource::UsbStick);
        ASSERT_TRUE(killer.killed);
        EXPECT_TRUE(o.batches.connectionLost);
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        // The test's own connection went down with the server, so it has to be opened again before
        // the count.
        own.reopen();
        const int stored = own.scalar("SELECT COUNT(*) FROM fmarcas").toInt();
        EXPECT_EQ(stored, 2000);
        // The statement the kill cut off may have been stored: with no server to ask, the
        // count is not known, and the box says so rather than count the answers only.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes().front().text.toStdString(),
                  "Se perdio la conexion con el servidor: no se pudo saber cuantas de las 5000 marcaciones del"
                  " archivo se grabaron. Importe el archivo de nuevo cuando la conexion vuelva.");

        // Started again at once: the import asks it what the table holds of the file, and the
        // box gives that (or, with no answer within the connection's time-out, says it could
        // not be known); never the count of the statements answered alone.
        own.exec("DELETE FROM fmarcas");
        boxes.clear();
        // Kills the server at the step and starts it again at once, while the import is still
        // running.
        struct KillAndStart : test::KillAtStep {
            using KillAtStep::KillAtStep;
            // Set after construction, because the inherited constructor does not know this member;
            // it must point to the server before the import reaches the kill.
            test::PrivateServer *server = nullptr;
            void advance(int done) override
            {
                // Comparing killed before and after the base call restarts the server once, at the
                // step that killed it, and not at later steps.
                const bool before = killed;
                KillAtStep::advance(done);
                if (killed && !before)
                    server->startWithoutWaiting();
            }
        } restarted(server, QStringLiteral("Recolectando"), 50);
        restarted.server = &server;
        TModulo again;
        const ImportOutcome r = PunchImport(again, restarted).importFile(path, ImportSource::UsbStick);
        ASSERT_TRUE(restarted.killed);
        EXPECT_TRUE(r.batches.connectionLost);
        // The restart above did not wait, so this makes sure the server is up before reconnecting.
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        own.reopen();
        // Read from the table rather than fixed at 2000, because the statement cut off by the kill
        // may or may not have been stored.
        const int held = own.scalar("SELECT COUNT(*) FROM fmarcas").toInt();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const QString box = boxes.boxes().front().text;
        if (r.batches.storedKnown)
            EXPECT_EQ(box.toStdString(), QStringLiteral("Se perdio la conexion con el servidor: se grabaron %1 de 5000"
                                                        " marcaciones del archivo. Importe el archivo de nuevo cuando la"
                                                        " conexion vuelva.").arg(held).toStdString());
        else
            EXPECT_TRUE(box.contains("no se pudo saber cuantas de las 5000")) << box.toStdString();
    }
}

TEST_F(PunchImportTest, RefusedFiles)
{
    // The line itself is good in both files, so the refusal comes from the name: first the csv
    // ending, then terminal 9, which is not registered.
    EXPECT_FALSE(import(write("attlog.csv", {usbLine(1)})).imported);
    EXPECT_TRUE(boxes.has("Error al importar el archivo"));
    EXPECT_FALSE(import(write("9_attlog.dat", {usbLine(1)})).imported);
    EXPECT_TRUE(boxes.has("ERROR: No encuentra Dispositivo(s) "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 0);
}

// An import that cannot run names it in one box, with why, and the form closes: a register
// the server cannot read (it is no missing terminal), or a file that cannot be read.
TEST_F(PunchImportTest, AnImportThatCannotRunSaysSoInTheFormsWordsAndTheFormCloses)
{
    registerCollectionForms();
    const QString stickFile = write(QStringLiteral("1_attlog.dat"), {usbLine(1)});
    // Makes a directory with the name of a log file: the name passes, but it cannot be opened and
    // read as a file.
    QDir().mkpath(dir.file(QStringLiteral("sub/1_attlog.dat")));
    struct Case {
        const char *name;
        QString path;
        const char *before, *after;
        QString reason;
    };
    // The before and after statements hide the register and bring it back; the second case leaves
    // the database alone and has null for both.
    const Case cases[] = {
        {"register unreadable", stickFile, "RENAME TABLE zfreloj TO zfreloj_aparte", "RENAME TABLE zfreloj_aparte TO zfreloj",
         QStringLiteral("zfreloj")},
        {"file unreadable", dir.file(QStringLiteral("sub/1_attlog.dat")), nullptr, nullptr,
         QStringLiteral("No se pudo leer el archivo ") + dir.file(QStringLiteral("sub/1_attlog.dat"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        if (c.before)
            db->exec(QString::fromLatin1(c.before));
        bool closed = false;
        EXPECT_TRUE(test::openRegistered<Timportarusb>("Timportarusb", [&](Timportarusb &form) {
            form.importPath(c.path);
            // Read inside the callback, while the form reference is sure to be valid.
            closed = !form.isVisible();
        }));
        // The table is put back before the checks, since a failed ASSERT leaves the test at once
        // and would keep zfreloj under its other name.
        if (c.after)
            db->exec(QString::fromLatin1(c.after));
        QStringList shown;
        for (const auto &b : boxes.boxes())
            shown << b.text;
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_TRUE(shown[0].startsWith(QLatin1String("Error al importar desde usb\n")) && shown[0].contains(c.reason))
            << shown[0].toStdString();
        EXPECT_TRUE(closed);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fmarcas"), 0);
    }
    // Takes back the registration made at the start, as the openers are global.
    formOpeners().clear();
}

} // namespace
