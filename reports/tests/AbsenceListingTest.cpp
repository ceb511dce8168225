// The absence and presence listing: the day status rule on a table of cases, and the three
// loads and the print against the test server.

#include "FormScreenshot.h"
#include "ListingPictures.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "DatabaseSuite.h"
#include "SchemaTables.h"
#include "ExportFiles.h"
#include "OpenRegistered.h"
#include "ReportForms.h"
#include "app/ProgramVariables.h"
#include "absences/AbsenceRules.h"
#include "absences/Tfaltas.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

// 2024-03-10 is a Sunday, 2024-03-11 a Monday.
AbsenceInputs ruleInputs()
{
    // Employee A has leave and attendance rows, R stands only on the roster and B appears nowhere,
    // so each case of the test below meets one rule at a time.
    AbsenceInputs in;
    // The holiday is a Monday, so it cannot be mistaken for a rest day of the schedule.
    in.holidays = {QDate(2024, 3, 11)};
    in.restDays = {{QStringLiteral("01"), QStringLiteral("DO_")}};
    in.concepts = {{QStringLiteral("V"), QStringLiteral("Vacaciones")}};
    in.addDayRow("A", QDate(2024, 3, 12), {QStringLiteral("V"), QString()});                    // vacation
    in.addDayRow("A", QDate(2024, 3, 13), {QStringLiteral("V"), QStringLiteral("XX")});         // annulled leave...
    // The 13th has two rows on purpose. Its first row alone is what the 15th has, and the 15th is
    // absent; the second row is what turns the 13th into a present day, so the rule must look at
    // both.
    in.addDayRow("A", QDate(2024, 3, 13), {QString(), QString()});                              // ...and a punch
    in.addDayRow("A", QDate(2024, 3, 14), {QStringLiteral("xx"), QString()});                   // no attendance
    in.addDayRow("A", QDate(2024, 3, 15), {QStringLiteral("V"), QStringLiteral("XX")});         // annulled only
    in.roster.insert(AbsenceInputs::rosterKey("R", QDate(2024, 3, 11)));
    in.roster.insert(AbsenceInputs::rosterKey("R", QDate(2024, 3, 12)));
    return in;
}

// Checks VERFALTA case by case without a database. The label of the 11th depends on more than the
// holiday: A without roster gets HolidayOff, R with roster gets Absent, and B with the unknown
// schedule 99 gets Holiday. On the 12th, an ordinary day, the same unknown schedule gives an empty
// label, so B is not reported absent.
TEST(DayStatus, FollowsTheRulesOfHolidaysRosterLeaveAndRestDays)
{
    const AbsenceInputs in = ruleInputs();
    const struct {
        const char *code;
        QDate date;
        const char *schedule;
        QString label;
    } cases[] = {
        {"A", QDate(2024, 3, 12), "01", QStringLiteral("Vacaciones")},   // leave shows its concept
        {"A", QDate(2024, 3, 13), "01", QString()},                      // any attending row makes the day present
        {"A", QDate(2024, 3, 14), "01", daylabel::Absent},
        {"A", QDate(2024, 3, 15), "01", daylabel::Absent},
        {"A", QDate(2024, 3, 10), "01", daylabel::Rest},                 // Sunday, a rest day of schedule 01
        {"A", QDate(2024, 3, 11), "01", daylabel::HolidayOff},           // a holiday without roster
        {"R", QDate(2024, 3, 11), "01", daylabel::Absent},               // a rostered holiday without attendance
        {"R", QDate(2024, 3, 12), "01", daylabel::Absent},
        {"B", QDate(2024, 3, 12), "99", QString()},                      // a schedule that does not exist
        {"B", QDate(2024, 3, 11), "99", daylabel::Holiday},
    };
    // The cases share one expectation, so the code and date are added to the message to tell which
    // one failed.
    for (const auto &c : cases)
        EXPECT_EQ(VERFALTA(QString::fromLatin1(c.code), c.date, QString::fromLatin1(c.schedule), in), c.label)
            << c.code << " " << c.date.toString(Qt::ISODate).toStdString();
    // A free holiday has a label but is no absence, so having a label is not enough to count a day
    // as missed.
    EXPECT_TRUE(isAbsenceLabel(daylabel::Absent));
    EXPECT_FALSE(isAbsenceLabel(daylabel::HolidayOff));
}

// The database holds one month, March 2024, for two active employees and one inactive. The tests
// differ in the period they set and the load they call, so a change to the rows below moves the
// expected days and counts of several tests.
class AbsenceListing : public velmor::test::DatabaseSuite<AbsenceListing> {
public:
    static constexpr const char *kPrefix = "absences";
    static void prepareDatabase(velmor::test::TestDatabase &db)
    {
        for (const char *t : {"asiste", "personal", "gconceptos", "tareos", "horario", "feriado"})
            velmor::test::createTable(db, QString::fromLatin1(t));
        db.exec("INSERT INTO gconceptos (codconcepto,desconcepto) VALUES ('V','Vacaciones')");
        // Both weekend days are rest days here, which is why the 9th and the 10th come out as
        // "Descanso" in the detail.
        db.exec("INSERT INTO horario (codhorario,descanso) VALUES ('01','DO_SA_')");
        db.exec("INSERT INTO feriado (fecha) VALUES ('2024-03-11')");
        // The third employee is inactive and has no punches. If he were taken in, the staff count
        // of 2 and the absence totals would be higher.
        db.exec("INSERT INTO personal (codperson,nomperson,dniperson,horario,gpempresa,gpgrupo,gpopcional,activo) VALUES"
                " ('00000001','ANA TORRES','11111111','01','E0001','G0001','O0001','S'),"
                " ('00000002','LUIS PAZ','22222222','01','E0001','G0001','O0001','S'),"
                " ('00000003','BAJA','33333333','01','E0001','G0001','O0001','N')");
        // Ana works every weekday of March but the 11th (a holiday, rostered) and takes the
        // 12th off as vacation; Luis comes on three days only.
        QStringList rows;
        // March 2024 has 21 weekdays; without the 11th and 12th Ana gets 19 days with two punches
        // each, 38 rows.
        for (QDate d(2024, 3, 1); d <= QDate(2024, 3, 31); d = d.addDays(1)) {
            if (d.dayOfWeek() >= 6 || d == QDate(2024, 3, 11) || d == QDate(2024, 3, 12))
                continue;
            // The later punch is inserted first, so the presence listing can show 08:00 only if it
            // picks the earliest time and not the first row stored.
            for (const char *t : {"17:00", "08:00"})
                rows << QStringLiteral("('00000001','%1','%2','','')").arg(d.toString(Qt::ISODate), QLatin1String(t));
        }
        // The vacation is an attendance row with "xx" in place of the hour and the concept code in
        // estado. The presence listing shows it as "12:xx".
        rows << "('00000001','2024-03-12','xx','V','')";
        for (const char *d : {"2024-03-04", "2024-03-05", "2024-03-06"})
            rows << QStringLiteral("('00000002','%1','07:55','','')").arg(QLatin1String(d));
        db.exec("INSERT INTO asiste (codpersona,fecha,hora,estado,control) VALUES " + rows.join(','));
        // Only Ana is rostered on the holiday, so the same day is an absence for her and "Feriado"
        // for Luis.
        db.exec("INSERT INTO tareos (codperson,fecha) VALUES ('00000001','2024-03-11')");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip raised in the base SetUp leaves only that function, so this one has to return by
        // itself.
        if (IsSkipped())
            return;
        ctx.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        ctx.CDESTITULO1 = QStringLiteral("INDUSTRIAS DEL SUR");
        ctx.LFIR = true;
        // The catalogue has a single row whose template comes from the source file. The print test
        // uses the same row again as ADATAREP[0] to save the first page.
        QFile f(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal/LFALT001.xml"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        ctx.ADATAREP = {ReportRow{QStringLiteral("LFALT001"), QStringLiteral("Reporte de Faltas"),
                                  QString::fromUtf8(f.readAll()), QStringLiteral("1"), QStringLiteral("0"), {}, {}}};
    }
    // Prepares the form but leaves the load to the test. It can be called again on the same form
    // to change the period.
    void period(Tfaltas &form, const QDate &start, const QDate &end)
    {
        form.setProgress(&progress);
        form.show();
        form.fechaIni()->setDate(start);
        form.fechaFin()->setDate(end);
    }
    // Gives one text per listed row of the employee: the day of the date column, a colon and the
    // observation as it stands. A row of 11/03/2024 with " Falta" becomes "11: Falta"; labels
    // without a leading blank follow the colon directly, as in "12:Vacaciones".
    static QStringList labelsOf(Tfaltas &form, const QString &code)
    {
        QStringList out;
        for (const QVariantList &r : form.core().rows())
            if (r.value(2).toString() == code)
                out << r.value(1).toString().left(2) + QLatin1Char(':') + r.value(5).toString();
        return out;
    }

    ReportContext ctx;
    RecordingPresenter presenter;
    velmor::NoProgress progress;
};

// One form goes through the three loads in turn, so each must replace the rows, the title words
// and the counts of the one before.
TEST_F(AbsenceListing, AbsencesDetailAndPresencesOfAPeriod)
{
    Tfaltas form(ctx);
    period(form, QDate(2024, 3, 9), QDate(2024, 3, 13));
    QStringList tools;
    for (const QAction *a : form.toolBar()->actions())
        tools << a->text();
    EXPECT_EQ(tools.mid(0, 5), (QStringList{" Faltas ", " Presencias ", " Faltas/Detalle ", " Imprimir ", "Especiales"}));

    form.fprocesa();
    EXPECT_EQ(form.cTipo, QStringLiteral(" Faltas Registradas "));
    // Of the five days Ana rests on the 9th and 10th, is on leave on the 12th and present on the
    // 13th, which leaves the 11th. Luis has no punch in the period, but the 11th is a free holiday
    // for him, so the 12th and 13th remain.
    EXPECT_EQ(labelsOf(form, "00000001"), QStringList{"11: Falta"}); // rostered on a holiday
    EXPECT_EQ(labelsOf(form, "00000002"), (QStringList{"12: Falta", "13: Falta"}));
    EXPECT_EQ(form.personalEdit()->text(), QStringLiteral("     2")); // not the inactive employee
    // One absence of Ana and two of Luis. The counts are padded on the left, so the blanks belong
    // to the expected text.
    EXPECT_EQ(form.secondEdit()->text(), QStringLiteral("    3"));

    form.fprocesadetalle();
    // The detail also lists rest days, holidays and leave. The 13th is missing for Ana because she
    // was present.
    EXPECT_EQ(labelsOf(form, "00000001"),
              (QStringList{"09: Descanso ", "10: Descanso ", "11: Falta", "12:Vacaciones"}));
    EXPECT_EQ(labelsOf(form, "00000002"),
              (QStringList{"09: Descanso ", "10: Descanso ", "11: Feriado ", "12: Falta", "13: Falta"}));

    // The print takes the rows of the last load, here the detail, as the title and the labels
    // looked for in its text show.
    form.mImprimir(0);
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, QStringLiteral("Reporte de  Faltas Registradas en Detalle "));
    EXPECT_EQ(run.buttons, 127);
    const ReportDataSet *header = run.dataSet(QStringLiteral("oDataSet0"));
    // The pointer is used on the next line, so a missing data set has to end the test here.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->fieldIndex(QStringLiteral("titulo")), 13);
    const QString text = pdfText(run.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Vacaciones"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Feriado")));
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("Tfaltas")), testing::IsEmpty());
    EXPECT_TRUE(velmor::reports::test::saveFirstPage(run, ctx.ADATAREP[0].templateText,
                                                     QDir(folder).filePath(QStringLiteral("LFALT001-page1.png"))));

    form.fpresencia();
    EXPECT_EQ(form.cTipo, QStringLiteral(" Personal Presente "));
    EXPECT_EQ(labelsOf(form, "00000002"), QStringList{});            // no punch from the 9th to the 13th
    EXPECT_EQ(labelsOf(form, "00000001"), (QStringList{"12:xx", "13:08:00"})); // the first punch of the day
    EXPECT_EQ(form.secondLabel()->text(), QStringLiteral("Presentes "));
    // Ana's two rows count once: this field counts employees present, not days.
    EXPECT_EQ(form.secondEdit()->text(), QStringLiteral("    1"));

    // The earlier period takes in Luis's three days, so the count rises to 2 while he alone has
    // three rows.
    period(form, QDate(2024, 3, 1), QDate(2024, 3, 10));
    form.fpresencia();
    EXPECT_EQ(labelsOf(form, "00000002").size(), 3); // three days, one employee
    EXPECT_EQ(form.secondEdit()->text(), QStringLiteral("    2"));
}

// Both the plain load and the detail refuse a start after the end; the length of the period holds
// back only the plain load.
TEST_F(AbsenceListing, OnlyTheDetailTakesAPeriodLongerThanAMonth)
{
    Tfaltas form(ctx);
    // February 2024 has 29 days, so the period is 29 + 31 = 60 days.
    period(form, QDate(2024, 2, 1), QDate(2024, 3, 31)); // 60 days
    form.fprocesa();
    EXPECT_TRUE(boxes.has("Ingrese de Manera Correcta el Rango de fechas"));
    EXPECT_TRUE(form.core().rows().isEmpty());
    form.fprocesadetalle();
    EXPECT_EQ(labelsOf(form, "00000002").size(), 60 - 3); // every day but the three he came
    period(form, QDate(2024, 3, 2), QDate(2024, 3, 1));
    // The same message is already recorded from the first load, so without clearing it the last
    // check would pass by itself.
    boxes.clear();
    form.fprocesadetalle();
    EXPECT_TRUE(boxes.has("Ingrese de Manera Correcta el Rango de fechas"));
}

TEST_F(AbsenceListing, TheAbsenceExportRunsThroughTheForm)
{
    // The export path is a program-wide variable, which is why it is cleared again at the end of
    // the test.
    velmor::globals().CEXPORT = dir.file("export");
    Tfaltas form(ctx);
    period(form, QDate(2024, 3, 9), QDate(2024, 3, 13));
    form.fprocesa();
    // The toolbar does not offer the export, so the test calls fexportar directly.
    EXPECT_FALSE(velmor::reports::test::offersExport(form.toolBar()));
    const auto t = velmor::reports::test::readExport(form.fexportar());
    ASSERT_EQ(t.rows.size(), form.core().rows().size());
    // Without rows the comparison below would have no first row to take.
    ASSERT_FALSE(t.rows.isEmpty());
    const QVariantList &first = form.core().rows().first();
    const QStringList headers = {"Dia", "Fecha", "Codigo", "Nombres", "Dni", "Obs.", "HO"};
    EXPECT_EQ(t.headers, headers);
    // The headers stand in the order of the row's fields, so one index serves both sides.
    for (int i = 0; i < headers.size(); ++i)
        EXPECT_EQ(t.row(0).value(headers[i]), first.value(i).toString()) << headers[i].toStdString();
    EXPECT_TRUE(boxes.has("Proceso Realizado "));
    velmor::globals().CEXPORT.clear();
}

// An absence load that cannot read its period lists nothing: the listing opened from the
// toolbar says so in one box with the server's reason, and closes.
TEST_F(AbsenceListing, AnAbsenceLoadThatCannotReadItsPeriodSaysSoAndCloses)
{
    // Fills the openers by which openRegistered finds the form by its name; they are emptied again
    // at the end.
    velmor::registerReportForms();
    const struct {
        const char *table; // renamed away
        void (Tfaltas::*load)();
    } cases[] = {
        {"feriado", &Tfaltas::fprocesa},
        {"tareos", &Tfaltas::fprocesadetalle},
        {"personal", &Tfaltas::fprocesa},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        bool closed = false;
        const bool opened = velmor::test::openRegistered<Tfaltas>(QStringLiteral("Tfaltas"), [&](Tfaltas &form) {
            form.setProgress(&progress);
            form.fechaIni()->setDate(QDate(2024, 3, 9));
            form.fechaFin()->setDate(QDate(2024, 3, 13));
            // Renaming the table makes the server refuse the query with a message that names it.
            // The name is put back straight after the load, before any check, so the next case
            // finds the tables complete.
            db->exec(QStringLiteral("RENAME TABLE %1 TO %1_aparte").arg(QLatin1String(c.table)));
            boxes.clear();
            (form.*c.load)();
            db->exec(QStringLiteral("RENAME TABLE %1_aparte TO %1").arg(QLatin1String(c.table)));
            EXPECT_TRUE(form.core().rows().isEmpty());
            // Read inside the callback, while the form is at hand; the checks after it use the
            // copy.
            closed = !form.isVisible();
        });
        EXPECT_TRUE(opened);
        EXPECT_TRUE(closed);
        // The first box is read next, so the count has to stop the test when it is wrong.
        ASSERT_EQ(boxes.count("stop"), 1) << "one box, not the error table's as well";
        const velmor::test::RecordedMessage &box = boxes.boxes().first();
        EXPECT_TRUE(box.text.startsWith(QLatin1String("Un inesperado error ha ocurrido, por favor intente nuevamente")))
            << box.text.toStdString();
        // The first line of the box is the fixed sentence and the rest is the server's text, which
        // must name the renamed table.
        EXPECT_TRUE(box.text.section(QLatin1Char('\n'), 1).contains(QLatin1String(c.table))) << "the server's reason";
        EXPECT_EQ(box.title, "Aviso ");
    }
    velmor::formOpeners().clear();
}

} // namespace
