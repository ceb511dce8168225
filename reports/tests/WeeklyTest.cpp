// The report forms over local work tables: the weekly hours listing, the weekly kardex of
// one employee and the shift-programme summaries.

#include "FormScreenshot.h"
#include "OpenRegistered.h"
#include "ReportForms.h"
#include "DatabaseSuite.h"
#include "PdfText.h"
#include "QtPrinting.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "SchemaTables.h"
#include "weekly/TKardexPersonal.h"
#include "weekly/TListPersonal.h"
#include "weekly/TListSemanal.h"
#include "weekly/WeeklyHours.h"
#include "weekly/tresumentrab.h"
#include "worktables/WorkTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QStandardItemModel>
#include <QComboBox>
#include "app/ProgramVariables.h"

using namespace velmor;
using namespace velmor::reports;

namespace {

TEST(WeeklyHours, TotalsAndOvertime)
{
    int h = 0, m = 0;
    // The sum also leaves its hours and minutes in h and m, which the overtime check on the next
    // line reads, so the two calls belong in this order.
    EXPECT_EQ(weekTotal({"08:00", "09:30", "10:00", "10:00", "12:00", "00:00", "00:00"}, &h, &m), " 49:30");
    // Overtime starts beyond 48 hours: 49:30 leaves 1:30.
    EXPECT_EQ(weekOvertime(h, m), " 1:30");
    // 16:05 stays below the 48 hours, and the overtime is then dashes, not zero.
    weekTotal({"08:00", "08:05"}, &h, &m);
    EXPECT_EQ(weekOvertime(h, m), "--:--");
    // The minutes carry over, 45 + 20 = 65 giving 8 hours and 5 minutes. Hours and minutes are
    // padded with blanks, not zeros, to three and two places.
    EXPECT_EQ(weekTotal({"07:45", "00:20"}), "  8: 5");
}

TEST(WeeklyHours, WeeksOfTheTableAndEmployeesWithHours)
{
    // The listing counts its weeks from the first date of the table, whatever weekday that is, so
    // this week runs from Wednesday 5 to Tuesday 11.
    const QDate first(2014, 3, 5); // a Wednesday
    DayHours hours;
    // Ten days make one full week and three days over. The hours are keyed by date and employee
    // code together.
    for (int i = 0; i < 10; ++i)
        hours.insert({first.addDays(i), "00000001"}, "08:00");
    const QList<WeeklyEmployee> people = {{"00000001", "ANA", "40506070", "EMP01", "GRU01"},
                                          {"00000002", "BETO", "40506071", "EMP01", "GRU01"}};
    const auto rows = weeklyRows(hours, people, first, first.addDays(9));
    ASSERT_EQ(rows.size(), 1); // the partial second week is not listed, nor BETO without hours
    // The first column shows the identity number, the third value of the employee, not the code
    // that the hours are keyed by.
    EXPECT_EQ(rows[0].value(0), "40506070");
    // 7 x 8 = 56 hours, of which 8 lie beyond the 48.
    EXPECT_EQ(rows[0].value(9), " 56: 0");
    EXPECT_EQ(rows[0].value(10), " 8: 0");
    EXPECT_EQ(rows[0].value(11), "Desde el 05/03/2014al 11/03/2014");
    // The weekday captions start at index 2 and follow the first date, so they begin with
    // Wednesday here.
    EXPECT_EQ(weeklyHeaders(first).mid(2, 2), (QStringList{"Miercoles", "Jueves"}));
}

TEST(WeeklyHours, TheKardexWalksWeeksFromSunday)
{
    QList<WeeklyDay> days;
    // Fifteen days: two whole weeks from Sunday to Saturday, and a last Sunday that opens a third
    // week, which is not listed. The entry mark ends in the last digit of the day, so a mark shows
    // which day it came from.
    for (QDate d(2014, 3, 2); d <= QDate(2014, 3, 16); d = d.addDays(1)) // Sunday 2 to Sunday 16
        days.append({d, "08:00", "17:00", "08:0" + QString::number(d.day() % 10), "17:00", " OBS "});
    const auto rows = weeklyKardexRows(days);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].size(), 24);
    EXPECT_EQ(rows[0].value(2), "02/03 --> 08/03");
    // Sunday the 2nd gives the mark "08:02", not the scheduled "08:00". The note two cells further
    // on has lost its surrounding blanks.
    EXPECT_EQ(rows[0].value(3), "08:02");
    EXPECT_EQ(rows[0].value(5), "OBS");
    EXPECT_EQ(rows[1].value(2), "09/03 --> 15/03");
    // The print is narrower than the grid, with 11 columns made from the 24 cells of a week. The
    // result is the same kind of input that the table report takes.
    const TableReportInput table = weeklyKardexTable(rows, "ANA", QDate(2014, 3, 2), QDate(2014, 3, 16));
    EXPECT_EQ(table.headers.size(), 11);
    EXPECT_EQ(table.rows[0].value(0), "00"); // characters 4 to 11 of the first column
    EXPECT_TRUE(table.titles[0].startsWith("REPORTE SEMANAL DE HORAS DE TRABAJO       Operador :ANA"));
}

TEST(WeeklyHours, TheProgrammeGridAndItsPrint)
{
    QList<ProgrammeDay> days;
    const QDate first(2014, 3, 1);
    for (int i = 0; i < 40; ++i)
        days.append({"00000002", first.addDays(i), "01", "08:00", "08:00", "12:00", "13:00", "17:00"});
    // This employee is added last but comes first in the grid, so rows are ordered by code and not
    // by arrival.
    days.append({"00000001", first.addDays(3), "02", "09:00", "07:00", "12:00", "13:00", "16:00"});
    const ProgrammeGrid schedules = programmeGrid(days, {{"00000001", "ANA"}, {"00000002", "BETO"}}, ProgrammeView::Schedules);
    ASSERT_EQ(schedules.rows.size(), 2);
    // Two leading columns and one for each of the 40 dates.
    EXPECT_EQ(schedules.headers.size(), 42);
    EXPECT_EQ(schedules.headers.at(2), "01");
    EXPECT_EQ(schedules.rows[0].value(1), "ANA");
    // The first date has no entry for this employee, and such a cell holds a single blank instead
    // of being empty.
    EXPECT_EQ(schedules.rows[0].value(2), " ");
    // Dates start at index 2, so the day three after the first stands at 2 + 3 = 5.
    EXPECT_EQ(schedules.rows[0].value(5), "02");
    // The view decides both caption and cell: schedules show the day alone and the schedule code,
    // times show the full date and both spans, hours show day and month. With no names passed, the
    // employees still get their rows.
    const ProgrammeGrid times = programmeGrid(days, {}, ProgrammeView::Times);
    EXPECT_EQ(times.headers.at(2), "01/03/2014");
    EXPECT_EQ(times.rows[0].value(5), "07:00-12:00--13:00-16:00");
    EXPECT_EQ(programmeGrid(days, {}, ProgrammeView::Hours).headers.at(2), "01/03");
    const TableReportInput print = programmeTable(schedules, "EMPRESA");
    // 2 + 35 = 37. The rows must be cut together with the headers, or cells would stand without a
    // caption.
    EXPECT_EQ(print.headers.size(), 37); // only the first 35 dates
    EXPECT_EQ(print.rows[0].size(), 37);
}

// Gives each form test a database with two employees of different companies, and a context holding
// the one report definition that the weekly listing prints with.
class WeeklyFormTest : public velmor::test::DatabaseSuite<WeeklyFormTest> {
public:
    static constexpr const char *kPrefix = "weekly";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip in the base SetUp only returns to this function, so it has to stop here before db
        // is used.
        if (IsSkipped())
            return;
        velmor::test::createTable(*db, "personal");
        velmor::test::createTable(*db, "bpdata");
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, gpempresa, gpgrupo, activo) VALUES"
                 " ('00000001','ANA','40506070','EMP01','GRU01','S'), ('00000002','BETO','40506071','EMP02','GRU01','S')");
        const auto rows = readTemplateSources(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal"));
        // Stops the set-up before the list is dereferenced on the next line, which also relies on
        // LSEMA001 being among the templates.
        ASSERT_TRUE(rows.has_value());
        context.ADATAREP = {*findReportByCode(*rows, "LSEMA001")};
        context.CDESTITULO1 = "EMPRESA DE PRUEBA";
    }
    // saveScreenshot has to return an empty text; anything else fails the test and is shown
    // together with the name of the form.
    static void screenshot(QWidget &form, const QString &name)
    {
        EXPECT_THAT(velmor::test::saveScreenshot(form, name), testing::IsEmpty()) << name.toStdString();
    }
    ReportContext context;
    reports::test::RecordingPresenter presenter;
};

TEST_F(WeeklyFormTest, TheWeeklyListingReadsTheWorkTablePrintsAndExports)
{
    QDir().mkpath("temp");
    QList<QVariantList> days;
    // One empty Sunday and six days of 09:55 make 59:30, which is 11:30 beyond the 48 hours.
    for (int i = 0; i < 7; ++i)
        days.append({"00000001", QDate(2014, 3, 2).addDays(i), i == 0 ? "00:00" : "09:55"});
    days.append({"00000002", QDate(2014, 3, 4), "04:00"});
    // The form reads its days from this work table, so it must be filled before mProcesar. The
    // column names follow the order of the values in each row.
    ASSERT_TRUE(FCARGADATA(days, "reporte", kWeeklyWorkTable, {"codigo", "fecha", "horas"}));
    TListSemanal form(context);
    form.setProgress(nullptr);
    NoProgress none;
    form.setProgress(&none);
    // The first entry does not narrow the listing to one company: employees of both EMP01 and
    // EMP02 are expected in the result.
    form.empresaCombo()->setCurrentIndex(0);
    form.mProcesar();
    ASSERT_EQ(form.core().rows().size(), 2);
    EXPECT_EQ(form.core().rows()[0].value(9), " 59:30");
    EXPECT_EQ(form.core().rows()[0].value(10), "11:30");
    // The form takes its first date from the work table; the test never sets it.
    EXPECT_EQ(form.dFechain, QDate(2014, 3, 2));
    EXPECT_EQ(form.aTitulo.value(2), "Domingo");
    EXPECT_TRUE(QFile::exists("personal.dbf"));
    form.mImprimir();
    // Stops here if nothing was printed, since first() needs an entry.
    ASSERT_EQ(presenter.runs.size(), 1);
    const QString text = reports::test::pdfText(presenter.runs.first().pdf);
    for (const char *e : {"REPORTE DE ASISTENCIA SEMANAL", "ANA", "59:30", "Desde el 02/03/2014al 08/03/2014"})
        EXPECT_TRUE(text.contains(QLatin1String(e))) << e << "\n" << text.toStdString();
    globals().CEXPORT = dir.file("export");
    const QString path = form.fexportar();
    // CEXPORT is global, so it is cleared before the next check can end the test and leave the
    // folder set for later ones.
    globals().CEXPORT.clear();
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.contains("Domingo<TH><p align=\"left\">Lunes"));
    EXPECT_TRUE(html.contains("Periodo Semanal"));
    screenshot(form, "TListSemanal");
}

TEST_F(WeeklyFormTest, TheWeeklyKardexUsesTheEmployeeAndPeriodGiven)
{
    // The days run one past the period set on the form below. The 9th would start a second week,
    // so the single row shows that the period is respected.
    for (QDate d(2014, 3, 2); d <= QDate(2014, 3, 9); d = d.addDays(1))
        db->exec(QStringLiteral("INSERT INTO bpdata (codigo, fecha, entrada, salida, marca1, marcae, observaci)"
                                " VALUES ('00000002','%1','08:00','17:00','08:01','17:02','')")
                     .arg(d.toString(Qt::ISODate)));
    TKardexPersonal form;
    // Employee and period have to be set before mPProcesar, which takes no arguments.
    form.cCodperson = "00000002";
    form.dfechai = QDate(2014, 3, 2);
    form.dfechaf = QDate(2014, 3, 8);
    screenshot(form, "TKardexPersonal");
    form.mPProcesar();
    ASSERT_EQ(form.rows().size(), 1);
    EXPECT_EQ(form.oSemana()->rowCount(), 1);
    EXPECT_EQ(form.rows()[0].value(2), "02/03 --> 08/03");
    QPdfWriter pdf(dir.file("kardex.pdf"));
    pdf.setResolution(kTableResolution);
    // Sends the printout to the PDF, so this must come before mPImprimir.
    form.setPrintTarget(&pdf);
    form.mPImprimir();
    globals().CEXPORT = dir.file("export");
    const QString path = form.mPExportar();
    globals().CEXPORT.clear();
    EXPECT_TRUE(path.endsWith("Resumen de Marcas Semanales.xls"));
    // An employee without days gets a message box.
    form.cCodperson = "00000009";
    form.mPProcesar();
    EXPECT_TRUE(boxes.has("No hay data Procesada en este Rango de fechas"));
}

// A weekly kardex whose processed days cannot be read makes no weeks of nothing: the form
// opened by name says so in one box with the server's reason, and closes.
TEST_F(WeeklyFormTest, AWeeklyKardexThatCannotReadItsDaysSaysSoAndCloses)
{
    registerReportForms();
    // A form opened by name takes its employee from this global list, as the first check inside
    // the callback confirms.
    globals().ADATA = {QStringLiteral("00000002")};
    bool closed = false;
    const bool opened = velmor::test::openRegistered<TKardexPersonal>(QStringLiteral("TKardexPersonal"),
                                                                      [&](TKardexPersonal &form) {
        EXPECT_EQ(form.cCodperson, "00000002");
        // Renaming makes the read fail without losing the data, and the table gets its name back
        // right after mPProcesar.
        db->exec("RENAME TABLE bpdata TO bpdata_aparte");
        // Drops whatever was shown while opening, so that the count below covers only the
        // processing.
        boxes.clear();
        form.mPProcesar();
        db->exec("RENAME TABLE bpdata_aparte TO bpdata");
        EXPECT_TRUE(form.rows().isEmpty());
        // Noted inside the callback, where the form is certain to exist, and checked after it.
        closed = !form.isVisible();
    });
    // Both globals are reset before the checks, so a failing one leaves no employee or opener
    // behind.
    globals().ADATA.clear();
    formOpeners().clear();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
    ASSERT_EQ(boxes.count("stop"), 1) << "one box, not the error table's as well";
    // A failed read must not be passed off as a period without data.
    EXPECT_FALSE(boxes.has("No hay data Procesada en este Rango de fechas"));
    const velmor::test::RecordedMessage &box = boxes.boxes().first();
    EXPECT_TRUE(box.text.startsWith(QLatin1String("Error al procesar rango de fechas \n"))) << box.text.toStdString();
    // Everything after the first line break is the reason, and it must name the table that could
    // not be read.
    EXPECT_TRUE(box.text.section(QLatin1Char('\n'), 1).contains(QLatin1String("bpdata"))) << "the server's reason";
    EXPECT_EQ(box.title, "Importante");
}

TEST_F(WeeklyFormTest, TheEmptyStaffListForm)
{
    TListPersonal form;
    EXPECT_EQ(form.windowTitle(), "Listado de Personal");
    screenshot(form, "TListPersonal");
}

TEST_F(WeeklyFormTest, TheProgrammeSummaryReadsTheWorkTables)
{
    ASSERT_TRUE(FCARGADATA({{"00000001", "ANA"}}, "personal", kStaffWorkTable, {"codperson", "nomperson"}));
    // Only the 1st and the 3rd have entries, which leaves a gap for the grid to fill. The schedule
    // code comes last in this table.
    ASSERT_TRUE(FCARGADATA({{"00000001", QDate(2014, 3, 1), "07:00", "12:00", "13:00", "16:00", "08:00", "02"},
                            {"00000001", QDate(2014, 3, 3), "08:00", "12:00", "13:00", "17:00", "08:00", "01"}},
                           "tareos", kProgrammeWorkTable,
                           {"codperson", "fecha", "ing1", "sal1", "ing2", "sal2", "Horas", "Horario"}));
    tresumentrab form;
    form.fgenerar();
    ASSERT_EQ(form.grid()->rowCount(), 1);
    // Two leading columns and three dates: the 2nd gets its own column although nobody works on
    // it, and its cell holds a single blank.
    EXPECT_EQ(form.grid()->columnCount(), 5);
    EXPECT_EQ(form.grid()->index(0, 1).data().toString(), "ANA");
    EXPECT_EQ(form.grid()->index(0, 2).data().toString(), "02");
    EXPECT_EQ(form.grid()->index(0, 3).data().toString(), " ");
    // Switches the filled grid from schedule codes to times without another fgenerar. Index 4 is
    // the 3rd, the last date.
    form.ProcHoras();
    EXPECT_EQ(form.grid()->index(0, 4).data().toString(), "08:00-12:00--13:00-17:00");
    // The captions now carry full dates, and this list begins with the first date, without the two
    // leading columns of the grid.
    EXPECT_EQ(form.atitulos.first(), "01/03/2014");
    QPdfWriter pdf(dir.file("programa.pdf"));
    pdf.setResolution(kTableResolution);
    form.setPrintTarget(&pdf);
    form.fimprimir();
    screenshot(form, "tresumentrab");
}

} // namespace
