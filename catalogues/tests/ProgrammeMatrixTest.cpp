// The matrix view of the shift programme's work table and its print.

#include "CatalogueFixture.h"
#include "PdfText.h"
#include "tProgramacion.h"

#include <QPdfWriter>
#include <QStandardItemModel>
#include <QTableView>

using namespace velmor;
using namespace velmor::programme;

namespace {

// Fills the programme's work table through WorkProgramme and saveWorkTable, then lets the form
// turn it into a matrix with one row for each employee and one column for each date. A row starts
// with the code and the name, so date n stands at index n + 1. One test compares the three kinds
// of cell, the other prints a matrix wider than the page and reads the text back from the PDF.
class ProgrammeMatrix : public test::CatalogueFixture {
protected:
    // Gives the employees, numbered from 00000001, the same day shift on up to kMaxDays dates.
    // Dates beyond that go to the first employee alone.
    static void writeWork(int employees, int days, const QDate &start)
    {
        QList<ProgrammeDay> grid = emptyDays(start, start.addDays(std::min(days, kMaxDays) - 1));
        for (ProgrammeDay &d : grid)
            assign(d, {"MT", "08:00", "12:00", "13:00", "17:00", {}});
        WorkProgramme p;
        for (int e = 0; e < employees; ++e)
            p.apply(QString::number(e + 1).rightJustified(8, '0'), grid);
        // One grid covers at most kMaxDays dates, so 40 days take two: 1 to 31 August, then 1 to 9
        // September with a night shift.
        if (days > kMaxDays) { // a second block of dates for the first employee
            QList<ProgrammeDay> more = emptyDays(start.addDays(kMaxDays), start.addDays(days - 1));
            for (ProgrammeDay &d : more)
                assign(d, {"NO", "22:00", "02:00", "03:00", "06:00", {}});
            p.apply("00000001", more);
        }
        ASSERT_TRUE(saveWorkTable(p));
    }
};

TEST_F(ProgrammeMatrix, OneEmployeeOnThreeDatesInTheThreeVariants)
{
    db->exec("INSERT INTO personal (codperson, nomperson) VALUES ('00000001', 'ANA')");
    writeWork(1, 3, QDate(2014, 8, 1));
    tProgramacion form;
    form.show();
    struct Case {
        MatrixKind kind;
        const char *heading, *cell;
        int width;
    };
    for (const Case &c : {Case{MatrixKind::Codes, "01", "MT", 25}, Case{MatrixKind::Hours, "01/08", "08:00", 43},
                          Case{MatrixKind::Times, "01/08/2014", "08:00-12:00--13:00-17:00", 135}}) {
        form.procesar(c.kind);
        ASSERT_EQ(form.matrix().rows.size(), 1);
        EXPECT_EQ(form.matrix().headings.size(), 3);
        EXPECT_EQ(form.matrix().headings.first(), c.heading);
        EXPECT_EQ(form.matrix().rows.first(), (QStringList{"00000001", "ANA", c.cell, c.cell, c.cell}));
        // Column 2 is the first date, after code and name; its width follows the length of the
        // cell text.
        EXPECT_EQ(form.matriz->columnWidth(2), c.width);
    }
    EXPECT_THAT(screenshot(form, "tProgramacion"), testing::IsEmpty());
}

TEST_F(ProgrammeMatrix, ThePrintShowsTheFirstThirtyFiveDates)
{
    writeWork(2, 40, QDate(2014, 8, 1));
    tProgramacion form;
    form.procesar(MatrixKind::Hours);
    ASSERT_EQ(form.matrix().headings.size(), 40);
    // The second employee has no rows after the first 31 dates: blanks.
    EXPECT_EQ(form.matrix().rows.at(1).at(2 + 35), " ");
    const QString pdf = dir.file("matriz.pdf");
    {
        // The writer ends with this block, which completes the PDF before it is read.
        QPdfWriter writer(pdf);
        form.setPrintTarget(&writer);
        form.imprimir();
    }
    const QString text = reports::test::pdfText(pdf);
    EXPECT_TRUE(text.contains("LISTADO DE PROGRAMACION DE HORARIOS")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page: 1"));
    // Date 35 is 1 August plus 34 days, the 4th of September.
    EXPECT_TRUE(text.contains("04/09")) << text.toStdString(); // date 35
    EXPECT_FALSE(text.contains("05/09")); // date 36
    EXPECT_TRUE(text.contains("00000002"));
}

} // namespace
