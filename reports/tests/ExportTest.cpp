// The spreadsheet exports: the HTML tables against golden files, each export's header
// cells over its data cells, the messages, and the workbook of the kardex read back.

#include "FullDisk.h"
#include "QtPrinting.h"
#include "RecordingMessages.h"
#include "TestWorkDir.h"
#include "WorkbookReadBack.h"
#include "attendance/AttendanceRows.h"
#include "exports/HtmlExport.h"
#include "exports/Workbook.h"
#include "kardex/TKardexPers22.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include "app/ProgramProfile.h"
#include "app/ProgramVariables.h"
#include <QStandardItemModel>

using namespace velmor;
using namespace velmor::reports;

namespace {

// VELMOR_GOLDEN_DIR must be a string literal, as it is joined to "/" at compile time. A function
// that returns a value cannot use ASSERT_TRUE, so a missing file is reported here and gives empty
// bytes, which then also fail the comparison.
QByteArray golden(const char *name)
{
    QFile f(QStringLiteral(VELMOR_GOLDEN_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A row of the condensed summaries as the listing builds it from a processed day.
QVariantList condensedRow()
{
    namespace day = attendance::day;
    // Columns that are not set below hold an empty text instead of an invalid QVariant. The times
    // agree with one another: entry at 08:00 and a first punch at 08:10 give 00:10 late, and 08:00
    // less 00:10 leaves the 07:50 worked.
    QVariantList d(day::ColumnCount, QString());
    const QList<std::pair<int, QVariant>> values = {
        {day::dia, "Lun"},       {day::fecha, QDate(2014, 3, 3)}, {day::dni, "40506070"},   {day::nombre, "ANA"},
        {day::entrada, "08:00"}, {day::marca1, "08:10"},          {day::codperson, "00000001"},
        {day::horas, "07:50"},   {day::horalab, "08:00"},         {day::hed25, "00:30"},    {day::tar1, "00:10"},
        {day::empresa, "EMP01"}, {day::grupo, "GRU01"},           {day::ho, "01"},          {day::laborado, "S"},
        {day::sueldo, 1500},     {day::horario, "01"}};
    for (const auto &[column, value] : values)
        d[column] = value;
    // One day goes in, and first() needs at least one condensed row to come out.
    return attendance::condensedRows({d}).first();
}

TEST(HtmlExport, TheFilesEqualTheirGoldenBytes)
{
    // The pairs number the 23 fields from 1 while the list counts from 0, so field 21, "18:00",
    // lands at index 20. Fields not named stay empty.
    QVariantList punches(23, QString());
    const QList<std::pair<int, QString>> values = {{1, "LUN"},   {2, "03/03/2014"}, {3, "40506070"}, {4, "ANA"},
                                                   {5, "08:00"}, {6, "08:00"},      {7, "12:00"},    {8, "13:00"},
                                                   {9, "15:00"}, {12, "09:00"},     {15, "01:00"},   {20, "15:15"},
                                                   {21, "18:00"}};
    for (const auto &[field, text] : values)
        punches[field - 1] = text;
    punches[16 - 1] = "01:15";
    const QVariantList planilla = condensedRow();
    struct Case {
        const char *file;
        ListingExport e;
        QVariantList row;
    };
    // The name in the first case holds an ampersand, angle brackets and an accented letter, which
    // fixes the escaping and the Latin-1 byte in the golden file. The two condensed exports get
    // equal rows, so their files can differ only through the export definition.
    const Case cases[] = {
        {"incidencias.xls", listingExport(ExportKind::Incidencias),
         {"SAB", QDate(2014, 3, 1), "08:00:00", "00000001", "40506070", QString::fromUtf8("ANA & <B> PEÑA"), "Tardanza",
          "ADMIN"}},
        {"condensado.xls", listingExport(ExportKind::ResumenCondensado, "Resumen Condensado por Periodo"),
         condensedRow()},
        {"planilla.xls", listingExport(ExportKind::ResumenPlanilla, "Resumen Condensado por Periodo"), planilla},
        {"intervalos6.xls", punchListingExport(false, 6), punches},
        {"dispositivos.xls", listingExport(ExportKind::MarcasDispositivos),
         {"Lun", QDate(2014, 3, 3), "08:00:00", "00000001", "ANA", "PUERTA", "40506070", "1", "PUERTA", ""}},
    };
    for (const Case &c : cases) {
        // Goes through the same two steps for each layout: exportRows picks and formats the cells,
        // htmlExportText sets them under the headers. The comparison is by bytes, so even the
        // order of the line end characters counts.
        const QByteArray text = htmlExportText(c.e.layout, c.e.headers, exportRows(c.e, {c.row}));
        EXPECT_EQ(text, golden(c.file)) << c.file << "\n" << text.toStdString();
    }
}

TEST(HtmlExport, EveryHeaderStandsOverItsDataCell)
{
    QList<std::pair<QString, ListingExport>> all;
    // Walks the kinds by number, which needs them to be consecutive from 0 with ListadoPersonal as
    // the last; a kind added behind it is reached only if this bound moves too.
    for (int k = 0; k <= static_cast<int>(ExportKind::ListadoPersonal); ++k)
        all.append({QString::number(k), listingExport(static_cast<ExportKind>(k))});
    // The punch listings are built from a mode and a number of punches instead of a kind, so their
    // six combinations are added separately.
    for (bool modo1 : {true, false})
        for (int marcas : {4, 6, 8})
            all.append({QStringLiteral("ingreso %1 %2").arg(modo1).arg(marcas), punchListingExport(modo1, marcas)});
    for (const auto &[name, e] : all) {
        // Headers and cells are two parallel lists. If their lengths differed, values would stand
        // under the wrong header with nothing else to show it.
        EXPECT_EQ(e.headers.size(), e.cells.size()) << name.toStdString();
        EXPECT_TRUE(e.fileName.endsWith(".xls")) << name.toStdString();
    }
    EXPECT_EQ(punchListingExport(true, 8).headers.size(), 21);
    EXPECT_EQ(punchListingExport(false, 8).headers.size(), 28);
    // This layout quotes the attribute with single quotes. The opener is also what separates one
    // cell from the next, so a reader of the file has to look for this exact form.
    EXPECT_EQ(listingExport(ExportKind::ListadoPersonal).layout.cellOpener, "<TH><p align='left'>");
}

// A character beyond U+FFFF is one reference: readers show two references of its UTF-16
// halves as two replacement characters.
TEST(HtmlExport, EveryCharacterIsOneReferenceWhateverItsPlane)
{
    const ListingExport e = listingExport(ExportKind::Incidencias);
    struct Case {
        QString text;
        QByteArray cell;
    };
    // The first expected value is split into two literals because a hexadecimal escape takes every
    // hex digit that follows: "\xD1A" would be read as one number. In the fifth case a lone half
    // becomes 65533, the replacement character U+FFFD.
    const Case cases[] = {
        {QString::fromUtf8("PE\u00D1A"), "PE\xD1" "A"},                      // Latin-1 stays a byte
        {QString::fromUtf8("\u20AC 5"), "&#8364; 5"},                        // beyond Latin-1
        {QString::fromUtf8("ANA \U0001F600"), "ANA &#128512;"},              // an emoji
        {QString::fromUtf8("\U0002000B\U0002A6D6"), "&#131083;&#173782;"},  // CJK Extension B
        {QString(QChar(0xD83D)) + QStringLiteral("x"), "&#65533;x"},         // half a character alone
        {QStringLiteral("a<b>&\"c"), "a&lt;b&gt;&amp;&quot;c"},
    };
    for (const Case &c : cases) {
        QVariantList row(8, QString());
        // Index 5 is the name field of this export, the one that holds the employee's name in the
        // golden test.
        row[5] = c.text;
        const QByteArray text = htmlExportText(e.layout, e.headers, exportRows(e, {row}));
        const QByteArray opener = e.layout.cellOpener.toLatin1();
        // The opener on both sides pins the whole cell: the first begins it and the second begins
        // the next cell, so extra text before or after would fail. This works only for a cell that
        // is not the last of its line.
        EXPECT_TRUE(text.contains(opener + c.cell + opener)) << c.cell.toStdString() << "\n" << text.toStdString();
        // The leading halves of the samples are D83D, D840 and D869, in decimal 55357, 55360 and
        // 55401, so a pair written as two references would show "&#55".
        EXPECT_FALSE(text.contains("&#55")) << "no surrogate half: " << text.toStdString();
    }
}

// The exports write files from the rows they are given: no database.
class ExportFileTest : public ::testing::Test {
protected:
    // The current program is state outside the fixture, so it is set before each test instead of
    // relying on what an earlier test left.
    void SetUp() override { setCurrentProgram(ProgramKind::Main); }

    velmor::test::TestWorkDir dir;
    // Collects the messages shown to the operator so that a test can ask for them. They add up
    // within a test, which is why some tests clear them between steps.
    velmor::test::RecordingMessages boxes;
};

TEST_F(ExportFileTest, ExportingWritesReplacesAndSays)
{
    const QString folder = dir.file("export");
    const ListingExport e = listingExport(ExportKind::Tardanzas);
    // Without rows nothing is exported: the path comes back empty and the operator is asked to
    // process a period first.
    EXPECT_TRUE(writeListingExport(e, {}, folder).isEmpty());
    EXPECT_TRUE(boxes.has("Debe Procesar un Periodo "));
    const QList<QVariantList> two = {{"LUN", "03/03/2014", "1", "ANA", "08:00", "08:10", "00:10"},
                                     {"MAR", "04/03/2014", "2", "BETO", "08:00", "08:20", "00:20"}};
    const QString path = writeListingExport(e, two, folder);
    ASSERT_EQ(path, QDir(folder).filePath("Listado de tardanzas.xls"));
    // The blank at the end belongs to the message, and this comparison is exact.
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Realizado ");
    EXPECT_EQ(boxes.boxes().last().title, "Listado de Tardanzas .xls");
    // Exports one row over the earlier file of two. Appending, or leaving old bytes behind, would
    // keep BETO in the text.
    writeListingExport(e, {two.first()}, folder);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("<FONT SIZE=10>\n\r<HTML>\n\r<BODY>\n\r<TABLE>\n\r<TR>"));
    EXPECT_EQ(text.count("<TR>\n\r"), 2); // the header line and the one row: the file was replaced
    EXPECT_FALSE(text.contains("BETO"));
}

TEST_F(ExportFileTest, TheKardexWorkbookHoldsTheCalendar)
{
    // The workbook is a zip archive of XML parts, and the test reads those parts through the
    // external unzip program.
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    TKardexPers22 form;
    QString opened;
    setDesktopOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    globals().CEXPORT = dir.file("export");
    // One week as the grid keeps it, with column 0 for Sunday and column 1 for Monday. Both items
    // show an empty text, since the export takes the day from the data role set next.
    form.oSemana()->appendRow({new QStandardItem(""), new QStandardItem("")});
    form.oSemana()->setData(form.oSemana()->index(0, 1),
                            "03/03/2014\r\nHor: 08:00 - 17:00\r\nEnt: 08:02 Sal: 17:05\r\nObs: NORMAL\r\nHor: 08:00 - 17:00",
                            Qt::UserRole + 1);
    const QString path = form.mPExportar();
    // Opener and export folder are shared by the whole process. Both are reset before the first
    // ASSERT, which would leave the test at once and let later tests inherit them.
    setDesktopOpener(nullptr);
    globals().CEXPORT.clear();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(opened, path);
    QProcess unzip;
    // With -p the part is written to standard output, so nothing is unpacked into the folder. The
    // one process object is started again for each part, which is possible only after the previous
    // run has finished.
    unzip.start("unzip", {"-p", path, "xl/sharedStrings.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    // A day is one string of several lines, so its punches are looked for as a part of the text.
    for (const char *e : {"RESUMEN LABORAL", "DOMINGO", "SABADO", "Ent: 08:02 Sal: 17:05"})
        EXPECT_TRUE(strings.contains(QLatin1String(e))) << e << "\n" << strings.toStdString();
    unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // Row 1 holds the title, row 2 the weekdays from A to G, and the weeks start at row 3. Monday
    // of the first week is therefore B3.
    EXPECT_TRUE(sheet.contains("r=\"A1\"")); // the title
    EXPECT_TRUE(sheet.contains("r=\"G2\"")); // the last weekday header
    EXPECT_TRUE(sheet.contains("r=\"B3\"")); // Monday's cell
    EXPECT_FALSE(sheet.contains("r=\"A3\"")); // an empty Sunday writes no cell
    // The tab the operator reads is named after the listing, not the library's "Sheet1".
    unzip.start("unzip", {"-p", path, "xl/workbook.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString book = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(book.contains("<sheet name=\"Resumen Laboral\"")) << book.toStdString();
}

} // namespace

namespace {

// The kardex export of one week whose Monday holds `monday`.
QString exportKardexWeek(const QString &folder, const QString &monday, QString *opened)
{
    // Uses a new form for each call, so no week of an earlier export remains in the grid. A failed
    // export is seen by its empty path.
    TKardexPers22 form;
    // Writes to the caller's text only when the export really opens a file. The caller must pass
    // it empty to tell that nothing was opened, and it must outlive the call.
    setDesktopOpener([opened](const QString &path) {
        *opened = path;
        return true;
    });
    globals().CEXPORT = folder;
    form.oSemana()->appendRow({new QStandardItem(""), new QStandardItem("")});
    form.oSemana()->setData(form.oSemana()->index(0, 1), monday, Qt::UserRole + 1);
    const QString path = form.mPExportar();
    // The opener keeps the caller's pointer, so it is removed before returning.
    setDesktopOpener(nullptr);
    globals().CEXPORT.clear();
    return path;
}

} // namespace

// Every write into the workbook is checked: a cell the sheet cannot hold whole is a
// failure the operator is told of, never a workbook with the cell cut or missing.
TEST_F(ExportFileTest, ACellTheWorkbookCannotHoldFailsTheExport)
{
    const QString folder = dir.file("export");
    // Ends right after "Obs: " so that the note of each case follows directly, and a last schedule
    // line is added behind it.
    const QString day = QStringLiteral("03/03/2014\r\nHor: 08:00 - 17:00\r\nEnt: 08:02 Sal: 17:05\r\nObs: ");
    struct Case {
        const char *name;
        QString note;
        bool written;
    };
    // A cell of this format holds at most 32,767 characters. The first note with the roughly 80
    // characters of the other lines stays below that, while 40,000 goes over. The NUL is joined as
    // a QChar because a C string would end at it and lose "MARIA".
    const Case cases[] = {
        {"a note of the longest cell", QString(32000, QLatin1Char('x')), true},
        {"40,000 characters", QString(40000, QLatin1Char('x')), false},
        {"a NUL character", QStringLiteral("ANA") + QChar(0) + QStringLiteral("MARIA"), false},
    };
    // A refused workbook leaves the earlier one of its name as it was.
    const QString file = QDir(folder).filePath("Resumen Laboral.xlsx");
    QByteArray earlier;
    for (const Case &c : cases) {
        // An error left from the case before would make the check for the message pass or fail
        // wrongly.
        boxes.clear();
        QString opened;
        const QString path = exportKardexWeek(folder, day + c.note + QStringLiteral("\r\nHor: 08:00 - 17:00"), &opened);
        // Path, message and opener must agree: a written workbook is returned and opened without
        // an error, a refused one gives the error and opens nothing.
        EXPECT_EQ(!path.isEmpty(), c.written) << c.name;
        EXPECT_EQ(boxes.has("Error al exportar kardex"), !c.written) << c.name;
        EXPECT_EQ(opened.isEmpty(), !c.written) << c.name;
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.name;
        // The written case has to come first, as it supplies the bytes that the refused ones are
        // compared with.
        if (c.written)
            earlier = written.readAll();
        else
            EXPECT_EQ(written.readAll(), earlier) << c.name;
    }
    // The workbook is the only entry, so the refused exports left no temporary file beside it.
    EXPECT_EQ(velmor::reports::test::folderEntries(folder), QStringList{"Resumen Laboral.xlsx"});
}

TEST(Workbook, TheReasonNamesTheCellItCouldNotWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xlsx");
    QString why;
    EXPECT_FALSE(writeWorkbook(path, "Prueba", "T", {"A", "B"}, {{"1", "2"}, {"3", QString(40000, 'x')}}, &why));
    EXPECT_TRUE(why.contains("B4")) << why.toStdString(); // title, headers, two rows
    // A header is checked like a data cell. Headers stand in row 2 below the title, so the second
    // one is B2, and the list of rows may be empty.
    EXPECT_FALSE(writeWorkbook(path, "Prueba", "T", {"A", QStringLiteral("B") + QChar(0)}, {}, &why));
    EXPECT_TRUE(why.contains("B2")) << why.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // The path is still usable after the refusals, which shows that they come from the contents
    // and not from the place.
    EXPECT_TRUE(writeWorkbook(path, "Prueba", "T", {"A"}, {{"1"}}, &why));
    EXPECT_TRUE(QFile::exists(path));
    // A name no spreadsheet takes for a sheet is refused, never changed into another.
    QFile::remove(path);
    // The three names break one rule each: no name at all, a slash, and 32 characters where a
    // sheet name may have 31.
    for (const QString &name : {QString(), QStringLiteral("Asistencia 01/03/2024"), QString(32, QLatin1Char('x'))}) {
        EXPECT_FALSE(writeWorkbook(path, name, "T", {"A"}, {{"1"}}, &why)) << name.toStdString();
        EXPECT_TRUE(why.startsWith("la hoja no puede llamarse")) << why.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

namespace {

// The texts of a workbook's shared strings as a spreadsheet reads them.
QStringList readBackStrings(const QString &path, QString *xmlError)
{
    // Reports a failed run without stopping, because the function returns a value. Faults in the
    // XML itself come back through xmlError for the caller to check.
    QProcess unzip;
    unzip.start("unzip", {"-p", path, "xl/sharedStrings.xml"});
    EXPECT_TRUE(unzip.waitForFinished());
    return velmor::reports::test::workbookSharedStrings(unzip.readAllStandardOutput(), xmlError);
}

} // namespace

TEST(Workbook, EveryTextReadsBackAsTyped)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    // The format reads _xHHHH_ as the character with that hexadecimal code, so a typed "_x0041_"
    // stored as it is would come back as "A". The writer has to escape the underscore, which gives
    // "_x005F_x0041_". The samples are all different, since a table of shared strings normally
    // keeps equal texts once.
    const QStringList typed = {
        QStringLiteral("_x0041_"),                    // the format's escape of "A", typed as text
        QStringLiteral("a_x00e9_b_x0042_x0043_"),     // escapes sharing an underscore
        QStringLiteral("x_x005F_y"),                  // the escape of the underscore itself
        QStringLiteral("uno\tdos\r\ntres"),
        QStringLiteral("bel") + QChar(7),             // a control character the format escapes
        QStringLiteral("_x1234") + QChar(7),          // ... right after what would open an escape
        QString::fromUtf8("PEÑA \U0001F600 & <b>"),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xlsx");
    QString why;
    // The seven texts go into rows of three and four cells under a single header, so rows may be
    // wider than the headers. The title is empty and must add no string of its own, or the list
    // read back would be longer.
    ASSERT_TRUE(writeWorkbook(path, "Prueba", QString(), {"A"}, QList<QStringList>{typed.mid(0, 3), typed.mid(3)}, &why)) << why.toStdString();
    QString xmlError;
    QStringList read = readBackStrings(path, &xmlError);
    EXPECT_TRUE(xmlError.isEmpty()) << xmlError.toStdString();
    // Takes out the header. A sample wrongly decoded to "A" would vanish here too and leave the
    // list too short, so the comparison still catches it.
    read.removeAll(QStringLiteral("A"));
    // Compares the order as well: the strings are expected in the order in which the cells were
    // written.
    EXPECT_EQ(read, typed);
}

TEST(Workbook, ACharacterXmlCannotHoldIsRefusedWithItsCell)
{
    struct Case {
        const char *name;
        QString text;
    };
    // XML 1.0 excludes U+FFFE, U+FFFF and surrogates, and gives no escape for them. A surrogate is
    // valid only as half of a pair, so each half is tried without its partner.
    const Case cases[] = {
        {"U+FFFE", QStringLiteral("a") + QChar(0xFFFE)},
        {"U+FFFF", QStringLiteral("b") + QChar(0xFFFF)},
        {"half a character alone", QStringLiteral("c") + QChar(0xD83D) + QStringLiteral("d")},
        {"the other half alone", QChar(0xDE00)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xlsx");
    for (const Case &c : cases) {
        QString why;
        EXPECT_FALSE(writeWorkbook(path, "Prueba", "T", {"A", "B"}, {{"1", c.text}}, &why)) << c.name;
        // Title in row 1, headers in row 2 and the data in row 3, so the second value is B3.
        EXPECT_TRUE(why.contains("B3")) << c.name << ": " << why.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << c.name;
    }
}

// Every kind of file the listings write for the operator says so when the disk is full,
// and leaves no half file.
TEST_F(ExportFileTest, AWriteThatFailsOnAFullDiskIsToldAndLeavesNoHalfFile)
{
    using velmor::reports::test::FileSizeLimit;
    using velmor::reports::test::folderEntries;
    using velmor::reports::test::fullDeviceLink;
    // Both parts of the test use this export and this Monday, so the same data is known to be
    // writable once the disk has room.
    const ListingExport html = listingExport(ExportKind::Tardanzas);
    const QList<QVariantList> rows = {{"LUN", "03/03/2014", "1", "ANA", "08:00", "08:10", "00:10"}};
    const QString monday = QStringLiteral("03/03/2014\r\nHor: 08:00 - 17:00\r\nEnt: 08:02 Sal: 17:05\r\nObs: NORMAL");

    // Into the device: the HTML export, the workbook and the kardex export.
    const QString devices = dir.file("devices");
    ASSERT_TRUE(QDir().mkpath(devices));
    // The links must carry the very names the exports choose, or the exports would create ordinary
    // files beside them and succeed.
    ASSERT_FALSE(fullDeviceLink(devices, html.fileName).isEmpty());
    ASSERT_FALSE(fullDeviceLink(devices, "Resumen Laboral.xlsx").isEmpty());
    const QString book = fullDeviceLink(devices, "libro.xlsx");
    ASSERT_FALSE(book.isEmpty());
    EXPECT_TRUE(writeListingExport(html, rows, devices).isEmpty());
    // The message names the full path and ends this part with a colon, after which the reason
    // follows.
    EXPECT_TRUE(boxes.has("Error al exportar " + QDir(devices).filePath(html.fileName) + ": ")) << boxes.boxes().last().text.toStdString();
    EXPECT_FALSE(boxes.has("Proceso Realizado"));
    QString why;
    EXPECT_FALSE(writeWorkbook(book, "Prueba", "T", {"A"}, {{"1"}}, &why));
    EXPECT_FALSE(why.isEmpty());
    // The kardex export is expected to show exactly one message, so those of the HTML export are
    // dropped first.
    boxes.clear();
    QString opened;
    EXPECT_TRUE(exportKardexWeek(devices, monday, &opened).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes().first().text.startsWith("Error al exportar kardex: ")) << boxes.boxes().first().text.toStdString();
    // Longer than the fixed beginning means that a reason was added. Its words are not checked
    // here.
    EXPECT_GT(boxes.boxes().first().text.size(), QString("Error al exportar kardex: ").size());
    for (const QString &link : {html.fileName, QStringLiteral("Resumen Laboral.xlsx"), QStringLiteral("libro.xlsx")})
        EXPECT_TRUE(velmor::reports::test::isFullDevice(QDir(devices).filePath(link))) << link.toStdString(); // still the device

    // On a disk that fills up: the earlier export stays whole, the workbook is not left.
    const QString folder = dir.file("export");
    // Makes the export that the failing ones must leave untouched. Its bytes are read now, and the
    // file is closed so that it can be opened anew afterwards.
    ASSERT_FALSE(writeListingExport(html, rows, folder).isEmpty());
    const QString earlier = QDir(folder).filePath(html.fileName);
    QFile before(earlier);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray whole = before.readAll();
    before.close();
    boxes.clear();
    const QString kardexFolder = dir.file("kardex");
    opened.clear();
    // The kardex gets a good file in a folder of its own, which lets each folder be checked for a
    // single entry at the end.
    ASSERT_FALSE(exportKardexWeek(kardexFolder, monday, &opened).isEmpty());
    const QString kardex = QDir(kardexFolder).filePath("Resumen Laboral.xlsx");
    QFile kardexBefore(kardex);
    ASSERT_TRUE(kardexBefore.open(QIODevice::ReadOnly));
    const QByteArray kardexWhole = kardexBefore.readAll();
    kardexBefore.close();
    {
        // The signal of the limit stays as the program's application set it.
        FileSizeLimit limit(16);
        // The rows are doubled so that a write that did get through would differ from the earlier
        // file of one row.
        EXPECT_TRUE(writeListingExport(html, rows + rows, folder).isEmpty());
        EXPECT_FALSE(writeWorkbook(QDir(folder).filePath("libro.xlsx"), "Prueba", "T", {"A"}, {{"1"}}, &why));
        // Here the whole reason is compared: the path that failed and the cause, with nothing
        // added by the layers between.
        EXPECT_EQ(why, QStringLiteral("No se pudo escribir el archivo ") + QDir(folder).filePath("libro.xlsx")
                           + QString::fromUtf8(": el archivo supera el tamaño máximo permitido"));
        boxes.clear();
        opened.clear();
        EXPECT_TRUE(exportKardexWeek(kardexFolder, monday, &opened).isEmpty());
        // The kardex message puts its own beginning before the same reason, so the cause reaches
        // the operator in full.
        EXPECT_TRUE(boxes.has(QStringLiteral("Error al exportar kardex: No se pudo escribir el archivo ") + kardex
                              + QString::fromUtf8(": el archivo supera el tamaño máximo permitido")))
            << (boxes.boxes().isEmpty() ? std::string() : boxes.boxes().last().text.toStdString());
        boxes.clear();
        // Repeated because the messages were just cleared, so the text checked after the block can
        // only come from the HTML export.
        EXPECT_TRUE(writeListingExport(html, rows + rows, folder).isEmpty());
    }
    EXPECT_TRUE(boxes.has(QString::fromUtf8("el archivo supera el tamaño máximo permitido")))
        << (boxes.boxes().isEmpty() ? std::string() : boxes.boxes().last().text.toStdString());
    // One entry means that neither libro.xlsx nor a temporary file stayed behind, although three
    // writes failed in this folder.
    EXPECT_EQ(folderEntries(folder), QStringList{html.fileName});
    // Opens the path again instead of keeping the first handle, which would go on showing the old
    // contents if the file had been replaced.
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), whole);
    EXPECT_EQ(folderEntries(kardexFolder), QStringList{"Resumen Laboral.xlsx"});
    ASSERT_TRUE(kardexBefore.open(QIODevice::ReadOnly));
    EXPECT_EQ(kardexBefore.readAll(), kardexWhole);
}
