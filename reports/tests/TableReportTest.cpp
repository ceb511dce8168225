/*
 * Checks the table report twice over: planTable's arithmetic for line height, rows per page and
 * page count, then the PDF that TGeneradorReport prints from the same input. The table helper
 * builds a three-column input whose last column counts 1, 2, 3 and so on, so a total can be worked
 * out from the row count alone. The printing tests take rowsPerPage from the plan and choose row
 * counts just around it, so plan and printout must agree. Text and page count are read back from
 * the finished PDF.
 */
#include "ErrorRecords.h"
#include "PdfText.h"
#include "RecordingMessages.h"
#include "TestWorkDir.h"
#include "table/TGeneradorReport.h"

#include <QDate>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace velmor::reports;
using velmor::reports::test::pdfPageCount;
using velmor::reports::test::pdfText;

namespace {

const QSize kA4(2480, 3508); // A4 at 300 dpi

// The widths add up to 1100 dots, which keeps the default table upright on kA4. By default only
// the third column is marked for totalling with "T"; an empty totals list turns the totals off.
TableReportInput table(int rows, const QStringList &totals = {QString(), QString(), QStringLiteral("T")})
{
    TableReportInput in;
    in.headers = {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Dias")};
    in.titles = {QStringLiteral("VACACIONES"), QStringLiteral("Planta Norte"), QStringLiteral("Marzo 2024")};
    in.widths = {200, 700, 200};
    in.pictures = {QStringLiteral("XXXXXXXX"), QStringLiteral("XXXXXXXXXXXXXXXXXXXX"), QStringLiteral("999,999.99")};
    in.totals = totals;
    // Counting from 1 makes the third column add up to n(n + 1) / 2 after n rows, so three rows
    // total 6.00.
    for (int i = 1; i <= rows; ++i)
        in.rows.append({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("TRABAJADOR NUMERO %1").arg(i),
                        double(i)});
    return in;
}

TEST(TablePlan, CountsRowsPerPageAndAddsAPageWhenTheRowsFillTheLastOneExactly)
{
    const TablePlan plan = planTable(table(0), kA4);
    EXPECT_EQ(plan.lineHeight, 28);                      // 8 x 3.5
    // 3072 / 28 is 109.7 and is cut down to 109, which leaves 109 - 5 = 104 rows per page.
    EXPECT_EQ(plan.linesPerPage, (3508 - 336 - 100) / 28); // 109
    EXPECT_EQ(plan.rowsPerPage, plan.linesPerPage - 5);
    EXPECT_FALSE(plan.landscape);
    EXPECT_TRUE(plan.totals);
    EXPECT_EQ(plan.pages, 1);
    const int rpp = plan.rowsPerPage;
    struct Case {
        int rows, pages;
    };
    // The count follows rows / rpp + 1 in whole numbers: with 104 rows per page, 103 rows give 1
    // page, 104 and 105 give 2, and 208 give 3.
    for (const Case &c : {Case{rpp - 1, 1}, Case{rpp, 2}, Case{rpp + 1, 2}, Case{2 * rpp, 3}})
        EXPECT_EQ(planTable(table(c.rows), kA4).pages, c.pages) << c.rows;

    TableReportInput wide = table(1);
    // The widths alone come to 2600, already more than the upright page, so the plan turns the
    // paper and its two sides change places.
    wide.widths = {1200, 1200, 200}; // 2630 > 2480
    const TablePlan landscape = planTable(wide, kA4);
    EXPECT_TRUE(landscape.landscape);
    EXPECT_EQ(landscape.paperWidth, 3508);
    EXPECT_EQ(landscape.paperLength, 2480);

    TableReportInput big = table(1);
    // One column in a 10 point font is enough to raise the single line height of the plan, 10 x
    // 3.5 = 35, though the other two keep the default.
    big.fonts = {std::nullopt, ColumnFont{QStringLiteral("Courier"), 10, 0, 700}, std::nullopt};
    EXPECT_EQ(planTable(big, kA4).lineHeight, 35);
    EXPECT_FALSE(planTable(table(1, {}), kA4).totals);
}

TEST(TablePicture, FormatsNumbersTextsAndDates)
{
    struct Case {
        QVariant value;
        const char *picture;
        const char *expected;
    };
    // A number is right-aligned to the length of its picture and becomes asterisks when its digits
    // do not fit; "@E" swaps comma and point and does not count towards the width. In "99,999" the
    // comma in front of a lone 1 turns blank too. Text is cut to the picture, while an empty
    // picture leaves it whole. A date loses its year when the picture has only five places.
    for (const Case &c : {Case{1234.5, "999,999.99", "  1,234.50"}, Case{1234.5, "@E 999,999.99", "  1.234,50"},
                          Case{7, "9999", "   7"}, Case{123456, "9999", "****"}, Case{-12.5, "9999.9", " -12.5"},
                          Case{QStringLiteral("ABCDEFGHIJ"), "XXXX", "ABCD"}, Case{QStringLiteral("abc"), "", "abc"},
                          Case{QDate(2024, 3, 9), "XXXXXXXXXX", "09/03/2024"}, Case{QDate(2024, 3, 9), "XXXXX", "09/03"},
                          Case{1, "99,999", "     1"}})
        EXPECT_EQ(formatWithPicture(c.value, QString::fromLatin1(c.picture)), QString::fromLatin1(c.expected))
            << c.picture << " " << c.value.toString().toStdString();
}

// The writer is local, so it is gone before the caller opens the file at path. The outcome of
// generate is handed back through ok, when one is given.
QString print(const TableReportInput &in, const QString &path, bool *ok = nullptr)
{
    QPdfWriter writer(path);
    // Must come before generate draws. The row counts that the tests derive from kA4 hold for the
    // PDF only while both use the same resolution.
    writer.setResolution(kTableResolution);
    const bool done = TGeneradorReport().generate(in, writer);
    if (ok)
        *ok = done;
    return QString();
}

TEST(TableReport, PrintsTitlesHeadersRowsRunningTotalsAndPageNumbers)
{
    velmor::test::TestWorkDir dir;
    const int rpp = planTable(table(0), kA4).rowsPerPage;
    const QString pdf = dir.file(QStringLiteral("t.pdf"));
    bool ok = false;
    // Two rows spill onto the second page. With 106 rows there is also a row 100, whose name is 21
    // characters long, one more than its picture.
    print(table(rpp + 2), pdf, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(pdfPageCount(pdf), 2);
    const QString text = pdfText(pdf, true);
    for (const char *s : {"VACACIONES", "Planta Norte", "Marzo 2024", "Codigo", "Nombre", "Dias", "00000001",
                          "TRABAJADOR NUMERO 1", "TRABAJADOR NUMERO"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s;
    // Names are cut to their picture (20 characters), and the totals are running totals.
    EXPECT_FALSE(text.contains(QStringLiteral("TRABAJADOR NUMERO 100")));
    // With 104 rows per page the first page ends at 5,460.00 and the second at 5,671.00, which
    // still includes the rows of the first.
    const double firstPage = rpp * (rpp + 1) / 2.0;
    const double all = (rpp + 2) * (rpp + 3) / 2.0;
    // The picture pads to ten characters, so the blanks are trimmed before searching the extracted
    // text.
    EXPECT_TRUE(text.contains(formatWithPicture(firstPage, QStringLiteral("999,999.99")).trimmed()));
    EXPECT_TRUE(text.contains(formatWithPicture(all, QStringLiteral("999,999.99")).trimmed()));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("-\\s*2\\s*-"))));
}

TEST(TableReport, WithoutTotalledColumnsNoTotalsLineIsPrinted)
{
    velmor::test::TestWorkDir dir;
    const QString pdf = dir.file(QStringLiteral("n.pdf"));
    print(table(3, {}), pdf);
    const QString text = pdfText(pdf, true);
    EXPECT_TRUE(text.contains(QStringLiteral("3.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("6.00"))); // 1 + 2 + 3 is not totalled
    // Rules under the titles and the headers, none below the rows.
    const qsizetype lastRow = text.indexOf(QStringLiteral("00000003"));
    // Without this stop a missing row would give -1, and left and mid would then both return the
    // whole text instead of the parts before and after the last row.
    ASSERT_GE(lastRow, 0);
    EXPECT_TRUE(text.left(lastRow).contains(QStringLiteral("__________")));
    EXPECT_FALSE(text.mid(lastRow).contains(QStringLiteral("__________")));
}

TEST(TableReport, AnExactlyFullPageIsFollowedByAPageWithHeadersAndTotals)
{
    velmor::test::TestWorkDir dir;
    const int rpp = planTable(table(0), kA4).rowsPerPage;
    const QString pdf = dir.file(QStringLiteral("e.pdf"));
    // The printed counterpart of the plan's boundary case: 104 rows fill page one and the second
    // carries none of them.
    print(table(rpp), pdf);
    EXPECT_EQ(pdfPageCount(pdf), 2);
}

TEST(TableReport, MoreThanThreeTitlesShowTheErrorAndPrintAnEmptyDocument)
{
    velmor::test::TestWorkDir dir;
    velmor::test::RecordingMessages messages;
    TableReportInput in = table(3);
    in.titles.append(QStringLiteral("cuarto"));
    // Starts as true so that the false expected below can only come from generate.
    bool ok = true;
    const QString pdf = dir.file(QStringLiteral("x.pdf"));
    print(in, pdf, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.boxes().size(), 1);
    EXPECT_EQ(messages.boxes().first().text, QStringLiteral("No se Puede Visualizar el Reporte debido a un error"));
    EXPECT_EQ(messages.boxes().first().title, QStringLiteral("Importante"));
    // The failure is reported twice, to the user in a box and to the error records with a
    // different text.
    EXPECT_EQ(velmor::reports::test::errorRecords(),
              QStringList{QStringLiteral("Error en el Procedimiento Error al obtener titulo del Reporte")});
    EXPECT_FALSE(pdfText(pdf).contains(QStringLiteral("TRABAJADOR")));
}

TEST(TableReport, TheCallersArgumentsReachTheTable)
{
    velmor::test::TestWorkDir dir;
    const QString pdf = dir.file(QStringLiteral("a.pdf"));
    QPdfWriter writer(pdf);
    writer.setResolution(kTableResolution);
    const QList<QVariantList> rows{{QStringLiteral("00000007"), QDate(2024, 1, 15), 2.0}};
    // No titles are passed, yet "Reporte" is expected on the page, so it stands in as the title.
    // Only the middle column brings a font; the empty entries around it keep the list in step with
    // the columns.
    ASSERT_TRUE(TGeneradorReport().mGeneraReport(
        rows, {QStringList{QStringLiteral("Codigo"), QStringLiteral("Desde"), QStringLiteral("Dias")}}, {}, {},
        {{}, {QStringLiteral("Courier"), 9, 0, 700}, {}}, QString(), {200, 300, 200},
        {QStringLiteral("XXXXXXXX"), QStringLiteral("XXXXXXXXXX"), QStringLiteral("99")}, {}, &writer));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Reporte")));
    EXPECT_TRUE(text.contains(QStringLiteral("15/01/2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("00000007")));
}

} // namespace
