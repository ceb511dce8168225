// The employee kardex: the week calendar, the schedule edits and their undo, saving a
// changed schedule over the test database, and the printed calendar.

#include "FormScreenshot.h"
#include "DatabaseSuite.h"
#include "PdfText.h"
#include "QtPrinting.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "SchemaTables.h"
#include "kardex/KardexCalendar.h"
#include "kardex/TKardexPers22.h"

#include <QApplication>
#include <QDir>
#include <QStandardItemModel>
#include <QTableView>

using namespace velmor;
using namespace velmor::reports;

namespace {

// A processed day with fixed schedule 08:00 to 17:00. Only the punches vary, and passing both
// empty gives a day on which nobody punched.
KardexDay day(const QDate &date, const QString &m1 = "08:00", const QString &me = "17:00")
{
    KardexDay d;
    d.codigo = "00000001";
    d.fecha = date;
    d.entrada = "08:00";
    d.salida = "17:00";
    d.marca1 = m1;
    d.marcae = me;
    d.observaci = "NORMAL";
    return d;
}

TEST(KardexCalendar, ACellHoldsTheDayAndItsScheduleAsRead)
{
    EXPECT_EQ(dayCell(day(QDate(2014, 3, 5))),
              "05/03/2014\r\nHor: 08:00 - 17:00\r\nEnt: 08:00 Sal: 17:00\r\nObs: NORMAL\r\nHor: 08:00 - 17:00");
    EXPECT_EQ(cellLine(dayCell(day(QDate(2014, 3, 5), "", "")), 3), " ");
}

TEST(KardexCalendar, DaysStayInTheirWeekdayColumns)
{
    // March 2014 starts on a Saturday; the 12th (a Wednesday) was not processed.
    QList<KardexDay> days;
    for (QDate d(2014, 3, 1); d <= QDate(2014, 3, 31); d = d.addDays(1))
        if (d.day() != 12)
            days.append(day(d));
    const QList<KardexRow> rows = kardexRows(days, QDate(2014, 3, 1), QDate(2014, 3, 31));
    // Columns run from Sunday (0) to Saturday (6). The 1st fills only the last cell of row 0, four
    // full weeks follow from the 2nd to the 29th, and the 30th and 31st open a sixth row.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows[0][0].isEmpty());
    EXPECT_EQ(cellLine(rows[0][6], 1), "01/03/2014");
    EXPECT_EQ(cellLine(rows[1][0], 1), "02/03/2014");
    EXPECT_TRUE(rows[2][3].isEmpty()); // Wednesday the 12th
    EXPECT_EQ(cellLine(rows[2][4], 1), "13/03/2014");
    EXPECT_EQ(cellLine(rows[5][1], 1), "31/03/2014");
    // The missing 12th must leave a gap and not pull later days one column to the left, so each
    // filled cell is checked against the weekday of its own date.
    for (const KardexRow &r : rows)
        for (int c = 0; c < 7; ++c)
            if (!r[c].isEmpty()) {
                EXPECT_EQ(weekdayColumn(QDate::fromString(cellLine(r[c], 1), "dd/MM/yyyy")), c) << r[c].toStdString();
            }
}

TEST(KardexCalendar, WithoutDaysTheCalendarOfThePeriod)
{
    // With no processed days the cells hold just the date, and those outside the period stay
    // empty. The 5th is a Wednesday and lands in column 3, the 11th a Tuesday in column 2 of the
    // next row.
    const QList<KardexRow> rows = kardexRows({}, QDate(2014, 3, 5), QDate(2014, 3, 11)); // Wednesday to Tuesday
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (KardexRow{"", "", "", "05/03/2014", "06/03/2014", "07/03/2014", "08/03/2014"}));
    EXPECT_EQ(rows[1], (KardexRow{"09/03/2014", "10/03/2014", "11/03/2014", "", "", "", ""}));
}

TEST(KardexCalendar, EditUndoAndChanges)
{
    // The chooser's text carries the schedule code in parentheses at its end. chosenScheduleCode
    // takes 02 from there.
    const QString chosen = "Hor: 07:00-16:00 (02)";
    const QString cell = dayCell(day(QDate(2014, 3, 5)));
    EXPECT_FALSE(cellChanged(cell));
    const QString edited = withSchedule(cell, chosen);
    EXPECT_EQ(cellLine(edited, 2), chosen);
    EXPECT_EQ(cellLine(edited, 3), "Ent: 08:00 Sal: 17:00");
    EXPECT_TRUE(cellChanged(edited));
    EXPECT_EQ(chosenScheduleCode(cellLine(edited, 2)), "02");
    EXPECT_EQ(undoSchedule(edited), cell);
    const QString calendar = withSchedule(calendarCell(QDate(2014, 3, 6)), chosen);
    EXPECT_EQ(calendar, "06/03/2014\r\n" + chosen);
    EXPECT_FALSE(cellChanged(calendar)); // calendar cells never count as changed
    EXPECT_EQ(undoSchedule(calendar), "06/03/2014\r\n");
    EXPECT_EQ(printedCell(cell), "05/03/2014\r\nHor: 08:00 - 17:00\r\nEnt: 08:00 Sal: 17:00\r\nObs: NORMAL");
    EXPECT_EQ(printedCell("06/03/2014"), "");
}

// Form tests over a database with three processed days, of which open() requests the first two.
// The presenter member is there before a form prints, so the run is recorded.
class KardexFormTest : public velmor::test::DatabaseSuite<KardexFormTest> {
public:
    static constexpr const char *kPrefix = "kardex";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip inside the base SetUp only leaves that function. Without this check the lines
        // below would go on to use the database.
        if (IsSkipped())
            return;
        velmor::test::createTable(*db, "bpdata");
        // The punches 08:02 and 17:05 differ from the scheduled 08:00 and 17:00, so a test can
        // tell which of the two a cell or a printout shows.
        for (const char *d : {"2014-03-03", "2014-03-04", "2014-03-05"})
            db->exec(QStringLiteral("INSERT INTO bpdata (codigo, nombre, fecha, dia, ho, entrada, salida, marca1, marcae,"
                                    " horas, observaci) VALUES ('00000001','ANA','%1','LUN','01','08:00','17:00','08:02',"
                                    "'17:05','08:03','NORMAL')")
                         .arg(QLatin1String(d)));
        const auto rows = readTemplateSources(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal"));
        ASSERT_TRUE(rows.has_value());
        // The lookup result is dereferenced, so the template sources must contain a report with
        // kKardexReportCode.
        context.ADATAREP = {*findReportByCode(*rows, kKardexReportCode)};
        context.COPERADOR = "ANA";
        context.CDESTITULO1 = "EMPRESA DE PRUEBA";
    }
    // Person, period and chooser are set before mPProcesar, which loads the calendar from them.
    // The chooser is replaced by a fixed answer, so mpEditar gets schedule 02 without anyone
    // picking it.
    void open(TKardexPers22 &form)
    {
        form.setContext(context);
        form.cCodperson = "00000001";
        form.cNombre = "ANA";
        form.dfechai = QDate(2014, 3, 3);
        form.dfechaf = QDate(2014, 3, 4);
        form.setScheduleChooser([] { return QStringLiteral("Hor: 07:00-16:00 (02)"); });
        form.show();
        form.mPProcesar();
    }
    ReportContext context;
    reports::test::RecordingPresenter presenter;
};

TEST_F(KardexFormTest, TheDayAfterThePeriodIsNotShown)
{
    TKardexPers22 form;
    open(form);
    ASSERT_EQ(form.oSemana()->rowCount(), 1);
    // The complete cell text is read under Qt::UserRole + 1. 3 March 2014 is a Monday, hence
    // column 1.
    EXPECT_EQ(cellLine(form.oSemana()->index(0, 1).data(Qt::UserRole + 1).toString(), 1), "03/03/2014");
    EXPECT_EQ(cellLine(form.oSemana()->index(0, 2).data(Qt::UserRole + 1).toString(), 1), "04/03/2014");
    // The 5th has a row in bpdata but lies past dfechaf, so its cell must stay empty.
    EXPECT_TRUE(form.oSemana()->index(0, 3).data(Qt::UserRole + 1).toString().isEmpty());
}

TEST_F(KardexFormTest, GuardarStoresTheSelectedDayAndProcesarShowsItsSchedule)
{
    // Schedule 02 begins at ingreso1 07:00 and ends at salida3 16:00. Those two ends are what the
    // saved day must show as entrada and salida.
    velmor::test::createTable(*db, "horario");
    db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso3, salida3) VALUES"
             " ('01','08:00','12:00','13:00','17:00'), ('02','07:00','11:00','12:00','16:00')");
    TKardexPers22 form;
    open(form);
    // Both days edited, the second one selected: only the selected day is stored.
    form.selectCell(0, 1);
    form.mpEditar();
    form.selectCell(0, 2);
    form.mpEditar();
    EXPECT_TRUE(form.HayCambios());
    form.mpAgregar();
    EXPECT_TRUE(boxes.has("Resumen de Kardex Se Guardo Correctamente"));
    EXPECT_TRUE(form.HayCambios()); // the first day is still only edited
    EXPECT_EQ(db->scalar("SELECT CONCAT(ho,'/',entrada,'/',salida) FROM bpdata WHERE fecha='2014-03-04'").toString(),
              "02/07:00/16:00");
    // Saving changes the schedule columns alone. The punches, the hours and the observation keep
    // the values from SetUp.
    EXPECT_EQ(db->scalar("SELECT CONCAT(marca1,'/',marcae,'/',horas,'/',observaci) FROM bpdata"
                         " WHERE fecha='2014-03-04'").toString(),
              "08:02/17:05/08:03/NORMAL");
    EXPECT_EQ(db->scalar("SELECT CONCAT(ho,'/',entrada,'/',salida) FROM bpdata WHERE fecha='2014-03-03'").toString(),
              "01/08:00/17:00");
    // Read again, the calendar shows the stored schedule of the saved day.
    boxes.answer(false); // the first day's edit is discarded
    form.mPProcesar();
    EXPECT_FALSE(form.HayCambios());
    // The spaces around the dash and the absent code show that this line was built from the stored
    // row. The chooser's own text reads 07:00-16:00 (02).
    EXPECT_EQ(cellLine(form.oSemana()->index(0, 2).data(Qt::UserRole + 1).toString(), 2), "Hor: 07:00 - 16:00");
    EXPECT_EQ(cellLine(form.oSemana()->index(0, 1).data(Qt::UserRole + 1).toString(), 2), "Hor: 08:00 - 17:00");
}

TEST_F(KardexFormTest, ProcesarAsksAboutChangesAndNoDiscardsThem)
{
    TKardexPers22 form;
    open(form);
    form.selectCell(0, 1);
    form.mpEditar();
    boxes.answer(false);
    form.mPProcesar();
    EXPECT_TRUE(boxes.has(QString::fromUtf8("¿Desea Guardar Los Cambios Para Estos Horarios , Antes De Volver A Procesar?")));
    EXPECT_FALSE(form.HayCambios());
    // Answering no must drop the edit without writing it: no row may have taken schedule 02.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE ho='02'").toInt(), 0);
    // Undo restores the schedule as read.
    form.selectCell(0, 1);
    form.mpEditar();
    form.mPAnular();
    EXPECT_EQ(cellLine(form.oSemana()->index(0, 1).data(Qt::UserRole + 1).toString(), 2), "Hor: 08:00 - 17:00");
}

TEST_F(KardexFormTest, ThePrintedCalendar)
{
    TKardexPers22 form;
    open(form);
    form.mPImprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    const ReportDataSet *dias = run.dataSet("DSDIAS");
    ASSERT_NE(dias, nullptr);
    EXPECT_EQ(dias->fields, kKardexColumns);
    // Row 0, column 1 is Monday the 3rd. It has four lines because the undo copy is not printed,
    // and it shows the real punches, not the scheduled hours.
    EXPECT_EQ(dias->value(0, 1), "03/03/2014\r\nHor: 08:00 - 17:00\r\nEnt: 08:02 Sal: 17:05\r\nObs: NORMAL");
    EXPECT_EQ(run.dataSet("PIE")->fields, (QStringList{"fecha", "version", "operador", "hora"}));
    const QString text = reports::test::pdfText(run.pdf);
    for (const char *e : {"KARDEX DE ASISTENCIA", "EMPRESA DE PRUEBA", "03/03/2014", "Ent: 08:02 Sal: 17:05", "LUNES"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(e))) << e << "\n" << text.toStdString();
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TKardexPers22")), testing::IsEmpty());
}

} // namespace
