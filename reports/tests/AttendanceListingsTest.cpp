// The attendance listings over processed days on the test server: their data sets (as
// dumps of the fields that matter), their printed text through the catalogue's own
// templates, their period rules, and a screenshot of each form and of its first page.

#include "DatabaseSuite.h"
#include "FormScreenshot.h"
#include "OpenRegistered.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "ReportCatalogue.h"
#include "ReportForms.h"
#include "SchemaTables.h"
#include "attendance/AttendanceRows.h"
#include "attendance/TLISTBRANTEL.h"
#include "attendance/TListHorasEx.h"
#include "attendance/TListIngreso.h"
#include "attendance/TListMarcErroneas.h"
#include "attendance/TListTardanza.h"
#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "signin/WorkingData.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>

// Readable failures for the dumps.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace velmor;
using namespace velmor::reports;
using reports::test::pdfText;
using reports::test::RecordingPresenter;

namespace {

// A folder that cannot be read gives an empty catalogue instead of stopping here; the tests then
// fail at the menu entries and templates they expect.
QList<ReportRow> catalogue(const char *folder)
{
    const auto rows = readTemplateSources(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/") + QLatin1String(folder));
    return rows ? *rows : QList<ReportRow>{};
}

// Builds the context the sign-in would otherwise provide. The entries of the company, group and
// option lists end in the code after a padded description, and their order matters: the tests
// choose GRU02 by its position in the group list. ADATAREP and ADATAREPS come from the catalogue's
// own sources, so the menu texts expected below are the titles of those files.
ReportContext programContext()
{
    ReportContext c;
    c.CVERSION = QStringLiteral("Velmor 5.0");
    c.COPERADOR = QStringLiteral("ADMIN");
    c.CDESTITULO1 = QStringLiteral("EMPRESA DE PRUEBA");
    c.LFIR = true;
    c.AEMPRESAG = {QStringLiteral("EMPRESA UNO                  EMP01")};
    c.AGRUPOG = {QStringLiteral("OFICINA                      GRU01"), QStringLiteral("PLANTA                       GRU02")};
    c.AOPCIONG = {QStringLiteral("LIMA                         OPC01")};
    c.ADATAREP = catalogue("normal");
    c.ADATAREPS = catalogue("extras");
    c.ACONCEPTOS = {{QStringLiteral("V"), QStringLiteral("Vacaciones"), QStringLiteral("VAC"), QStringLiteral("D"),
                     QStringLiteral("N")}};
    return c;
}

// Saves the first page of a printed report into the screenshots.
void saveFirstPage(const QString &pdf, const QString &name)
{
    // The folder must exist before pdftoppm writes into it. With -singlefile the tool adds only
    // ".png" to the name, without a page number, so the callers pass names without an extension.
    // QProcess::execute gives a negative value when the program cannot be started, so a machine
    // without pdftoppm fails this expectation too.
    QDir().mkpath(QStringLiteral(VELMOR_SCREENSHOT_DIR));
    const QString out = QDir(QStringLiteral(VELMOR_SCREENSHOT_DIR)).filePath(name);
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                             QStringLiteral("70"), QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("1"),
                                                             QStringLiteral("-singlefile"), pdf, out}),
              0);
}

// The values of some fields of every row, joined by "|".
QStringList dump(const QList<QVariantList> &rows, const QStringList &fields, const QStringList &wanted)
{
    // Fields are found by name, so an expectation does not depend on where a column stands. A name
    // that is not in the list gives index -1 and therefore an empty part, which shows up in the
    // joined text as two bars side by side.
    QStringList out;
    for (const QVariantList &r : rows) {
        QStringList values;
        for (const QString &f : wanted)
            values.append(r.value(fields.indexOf(f)).toString());
        out.append(values.join(QLatin1Char('|')));
    }
    return out;
}

// Makes the field list of the listings whose fields are named by single letters: "ABC" gives "A",
// "B", "C".
QStringList letters(const QString &s)
{
    QStringList out;
    for (QChar c : s)
        out.append(QString(c));
    return out;
}

// The start goes first. On the weekly form a new start moves the end to six days later, so an end
// set before it would be lost.
void setPeriod(TListadoBase &form, const QDate &start, const QDate &end)
{
    form.fechaIni()->setDate(start);
    form.fechaFin()->setDate(end);
}

// March 2024 begins on a Friday; its Sundays include the 3rd, the 10th and the 17th, which the
// week numbers below rest on.
QDate march(int day)
{
    return QDate(2024, 3, day);
}

// A processed day with the given columns; the other columns keep their defaults.
QString day(const QString &codigo, const QString &dni, const QString &nombre, const QDate &date,
            const QList<std::pair<const char *, QString>> &values)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so 3 March, a Sunday, takes index 6,
    // "Dom".
    static const char *kDays[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    QStringList columns{"codigo", "dni", "nombre", "fecha", "dia"};
    QStringList literals{codigo, dni, nombre, date.toString(Qt::ISODate), QString::fromLatin1(kDays[date.dayOfWeek() - 1])};
    // Names and values are added in step, so the two lists of the statement stay the same length
    // and in the same order.
    for (const auto &[column, value] : values) {
        columns.append(QString::fromLatin1(column));
        literals.append(value);
    }
    // Each value is sent as quoted text, times and dates alike, and the server converts it. The
    // quotes are put round it as it stands, so a value must not hold an apostrophe.
    for (QString &l : literals)
        l = QLatin1Char('\'') + l + QLatin1Char('\'');
    return QStringLiteral("INSERT INTO bpdata (%1) VALUES (%2)").arg(columns.join(','), literals.join(','));
}

// The rows below are shared by the listings' tests, and each listing leaves out different ones:
// days without company, codes without an employee, days without lateness. Adding or changing a day
// therefore shifts expected rows, totals and week numbers in several tests at once.
class AttendanceListings : public velmor::test::DatabaseSuite<AttendanceListings> {
public:
    static constexpr const char *kPrefix = "attlist";

    static void prepareDatabase(velmor::test::TestDatabase &db)
    {
        // These are the tables the listings need; the test that opens every report form adds two
        // more by itself.
        for (const char *t : {"bpdata", "personal", "horario", "gpempres", "gpgrupo", "gpopcion"})
            velmor::test::createTable(db, t);
        // One schedule serves all the employees. The entry of 08:00 is the one the lateness is
        // measured from, and the tolerances 00:10 and 00:20 come back as cTol3r and cTol5r in the
        // condensed summary.
        db.exec("INSERT INTO horario (codhorario, ingreso1, salida1, toleranci1, toleranci3, toleranci4, toleranci5)"
                " VALUES ('01','08:00','17:00','00:05','00:10','00:15','00:20')");
        db.exec("INSERT INTO gpempres (gpempresa, gprazonsoc, gperuc) VALUES ('EMP01','Empresa Uno SAC','20100000001')");
        db.exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina'),('GRU02','Planta')");
        db.exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','Lima')");
        // Codes 1, 2 and 4 are active, which gives the staff total of 3. Code 5 is inactive and
        // has the DNI of code 1, so a join by DNI would double or mix their days. Code 7 is
        // inactive and has no processed day, so he must not appear in a listing.
        db.exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, fechaing, fecharet, gpempresa, gpgrupo,"
                " gpopcional, sueldo, seguro, horario) VALUES"
                " ('00000001','ANA TORRES','11111111','S','2020-01-15',NULL,'EMP01','GRU01','OPC01',1500,'30','01'),"
                " ('00000002','LUIS QUISPE','22222222','S','2021-06-01','2024-12-31','EMP01','GRU02','OPC01',1200,'','01'),"
                " ('00000004','MARIA SOTO','44444444','S',NULL,NULL,'EMP01','GRU01','OPC01',1000,'','01'),"
                " ('00000005','ANA TORRES (2)','11111111','N',NULL,NULL,'EMP01','GRU01','OPC01',800,'','01'),"
                " ('00000007','PEDRO RETIRADO','77777777','N',NULL,NULL,'EMP01','GRU01','OPC01',900,'','01')");
        // The values of a full working day from 08:00 to 17:00 with four punches. The lateness
        // goes into both tar1 and tardanza, and the first punch is given apart, so the caller has
        // to keep the two in agreement: "00:17" goes with "08:17:00".
        const auto work = [](const char *tar, const char *marca1, const char *horas = "08:00") {
            return QList<std::pair<const char *, QString>>{
                {"ho", "01"},       {"entrada", "08:00"},          {"salida", "17:00"},     {"marca1", marca1},
                {"marca2", "12:00:00"}, {"marca3", "13:00:00"},    {"marca4", "17:00:00"},  {"tar1", tar},
                {"tardanza", tar},  {"horas", horas},              {"tft", "00:05"},        {"tet", "00:30"},
                {"empresa", "EMP01"}, {"hed25", "00:30"},          {"horasextra", "00:30"}};
        };
        // Works on a copy and returns it, so calls can be nested to change several columns. A
        // column that is already there has its value replaced, because the server refuses an
        // INSERT that names a column twice; another one is added at the end.
        auto with = [](QList<std::pair<const char *, QString>> v, const char *column, const QString &value) {
            for (auto &p : v)
                if (qstrcmp(p.first, column) == 0) {
                    p.second = value;
                    return v;
                }
            v.append({column, value});
            return v;
        };
        const QString ana = "ANA TORRES", luis = "LUIS QUISPE";
        // Each day goes in by its own statement, since the columns differ from day to day.
        for (const QString &sql : {
                 // Ana (GRU01): late 17 minutes on Sunday the 3rd, 50 (beyond the limit) on the 4th,
                 // incomplete punches on the 5th, absent on the 18th; one day in February.
                 day("00000001", "11111111", ana, QDate(2024, 2, 29), with(work("00:00", "08:00:00"), "grupo", "GRU01")),
                 day("00000001", "11111111", ana, march(3), with(work("00:17", "08:17:00", "07:43"), "grupo", "GRU01")),
                 day("00000001", "11111111", ana, march(4), with(work("00:50", "08:50:00", "07:10"), "grupo", "GRU01")),
                 day("00000001", "11111111", ana, march(5), with(with(work("00:00", "08:00:00", "**:**"), "grupo", "GRU01"), "marca4", "")),
                 day("00000001", "11111111", ana, march(18), with(with(work("", "", "00:00"), "grupo", "GRU01"), "observaci", "Falta")),
                 // Luis (GRU02): late 10 minutes on the 3rd and 12 on the 17th, one minute on the
                 // 4th, incomplete with an early departure on the 5th, a day without company.
                 day("00000002", "22222222", luis, march(3), with(work("00:10", "08:10:00"), "grupo", "GRU02")),
                 day("00000002", "22222222", luis, march(4), with(work("00:01", "08:01:00"), "grupo", "GRU02")),
                 day("00000002", "22222222", luis, march(5), with(with(with(work("00:00", "08:00:00", "**:**"), "grupo", "GRU02"), "antes", "00:15"), "estado", "P")),
                 day("00000002", "22222222", luis, march(6), with(with(work("00:20", "08:20:00"), "grupo", "GRU02"), "empresa", "")),
                 day("00000002", "22222222", luis, march(17), with(work("00:12", "08:12:00"), "grupo", "GRU02")),
                 // Maria: an ordinary day. Code 5, a former employee, shares Ana's DNI; code 9
                 // has a DNI no employee has and belongs to no employee.
                 day("00000004", "44444444", "MARIA SOTO", march(4), with(work("00:00", "08:00:00"), "grupo", "GRU01")),
                 day("00000005", "11111111", "ANA TORRES (2)", march(8), with(work("00:05", "08:05:00"), "grupo", "GRU01")),
                 day("00000009", "99999999", "SIN FICHA", march(4), with(work("00:10", "08:10:00"), "grupo", "GRU01")),
             })
            db.exec(sql);
    }

protected:
    // The members are made anew for each test, so one test can alter its context without touching
    // the next. They also outlive the forms, which are local to the test bodies.
    ReportContext ctx = programContext();
    RecordingPresenter presenter;
    NoProgress quiet;

    // The progress object is set before the form is shown, so a load called by the test reports to
    // it from the start.
    template <typename Form>
    void open(Form &form)
    {
        form.setProgress(&quiet);
        form.show();
    }
};

// Covers the listing from the load to the three kinds of print. The week number starts at 1 and
// rises with each Sunday met in row order without going back: Ana's Sunday the 3rd makes it 2,
// Luis's 3rd and 17th make it 3 and 4, and Maria's Monday stays at 4.
TEST_F(AttendanceListings, TheAttendanceListingHoldsTheNamedDayFieldsAndTheWeekRunsOnAcrossEmployees)
{
    TListIngreso form(ctx);
    open(form);
    setPeriod(form, march(1), march(31));
    form.mProcesar();
    const QStringList fields = attendance::attendanceFields();
    // The rows are checked by field name further down, so a different number of fields ends the
    // test here.
    ASSERT_EQ(fields.size(), 56);
    // The trailing blank belongs to the field name. The condensed summary has a field of the same
    // name without it.
    EXPECT_EQ(fields.last(), QStringLiteral("demora "));
    // Ordered by name and date; without the day without company and the unknown code. Each
    // day stands once, under its own employee, also where two share a DNI. The week number
    // rises on each Sunday listed and runs on from Ana to Luis and Maria.
    EXPECT_EQ(dump(form.core().rows(), fields, {"cNombre", "dfecha", "cDia", "nsema", "cTardanza", "ntard", "cCodigo"}),
              (QStringList{"ANA TORRES|03/03/2024|Dom|2|00:17|17|0000000120240303",
                           "ANA TORRES|04/03/2024|Lun|2|00:50|50|0000000120240304",
                           "ANA TORRES|05/03/2024|Mar|2|00:00|0|0000000120240305",
                           "ANA TORRES|18/03/2024|Lun|2||0|0000000120240318",
                           "ANA TORRES (2)|08/03/2024|Vie|2|00:05|5|0000000520240308",
                           "LUIS QUISPE|03/03/2024|Dom|3|00:10|10|0000000220240303",
                           "LUIS QUISPE|04/03/2024|Lun|3|00:01|1|0000000220240304",
                           "LUIS QUISPE|05/03/2024|Mar|3|00:00|0|0000000220240305",
                           "LUIS QUISPE|17/03/2024|Dom|4|00:12|12|0000000220240317",
                           "MARIA SOTO|04/03/2024|Lun|4|00:00|0|0000000420240304"}));
    // The first row is Ana's Sunday the 3rd, with its hours reduced by the lateness.
    const QVariantList &first = form.core().rows().first();
    ASSERT_EQ(first.size(), 56);
    // Each time stands twice, as text and as minutes: 07:43 is 7 * 60 + 43 = 463 and 00:30 is 30.
    // The empty part after "S" is the missing leaving date.
    EXPECT_EQ(dump({first}, fields, {"cHoras", "nHoras", "cH25E", "nho25e", "cAntes", "nantes", "crazonsoc", "cruc",
                                     "cdesgrup", "cdesopcion", "activo", "fecharet", "npervac", "fingreso", "tft", "tet"}),
              QStringList{"07:43|463|00:30|30|00:00|0|Empresa Uno SAC|20100000001|Oficina|Lima|S||30|15/01/2020|00:05|00:30"});
    // The total does not follow the rows: the inactive code 5 has a row above and is not counted
    // here.
    EXPECT_EQ(form.totalEdit()->text(), QStringLiteral("    3")); // active employees
    // Stands before the punch option below, which brings up a message of its own.
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // The grid shows four punches; eight show all and say where they are.
    EXPECT_TRUE(form.grid()->isColumnHidden(19));
    // The option shows the further punch columns that were hidden until now; they stand at the end
    // of the grid, which is what the message tells the user.
    form.marcas8()->setChecked(true);
    EXPECT_FALSE(form.grid()->isColumnHidden(22));
    EXPECT_TRUE(boxes.has(QStringLiteral("Las 4 columnas estan al final de la tabla")));
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TListIngreso")), testing::IsEmpty());

    // Imprimir lists the "LINGI" titles, Reportes the "LINGE" ones, Especiales the "RELINGR" ones.
    ASSERT_NE(form.printMenu(), nullptr);
    // The menu is taken to have one entry because the LINGI titles must not mix with those of the
    // other two menus.
    ASSERT_EQ(form.printMenu()->actions().size(), 1);
    EXPECT_EQ(form.printMenu()->actions().first()->text(), QStringLiteral("Listado de Marcas de Asistencia"));
    ASSERT_NE(form.reportesMenu(), nullptr);
    EXPECT_EQ(form.reportesMenu()->actions().first()->text(), QStringLiteral("Marcas de Ingreso y Salida"));
    ASSERT_NE(form.specialMenu(), nullptr);
    EXPECT_EQ(form.specialMenu()->actions().first()->text(), QStringLiteral("Marcas de Asistencia por Empresa"));

    // The order of the three triggers fixes the places in presenter.runs: 0 for Imprimir, 1 for
    // Reportes and 2 for Especiales.
    form.printMenu()->actions().first()->trigger();
    form.reportesMenu()->actions().first()->trigger();
    form.specialMenu()->actions().first()->trigger();
    ASSERT_EQ(presenter.runs.size(), 3);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, QStringLiteral("Reporte de Marcas de Ingresos y Salidas"));
    ASSERT_NE(run.dataSet("oDataSet"), nullptr);
    EXPECT_EQ(run.dataSet("oDataSet")->fields, fields);
    // Ten rows, as in the grid: the print takes the loaded rows and does not filter them again.
    EXPECT_EQ(run.dataSet("oDataSet")->rows.size(), 10);
    ASSERT_NE(run.dataSet("oDataSet0"), nullptr);
    // Field 13 of the single header row carries the title of the chosen menu entry, which is not
    // the same as the title of the run above.
    EXPECT_EQ(run.dataSet("oDataSet0")->rows.first().value(13), QVariant(QStringLiteral("Listado de Marcas de Asistencia")));
    EXPECT_NE(run.dataSet("oConceptos"), nullptr);
    EXPECT_EQ(run.functions.size(), 3);
    const QString text = pdfText(run.pdf);
    // The texts cover the header, the rows and the period. The punch is stored as 08:17:00, and
    // its hours and minutes are what the text is searched for.
    for (const char *expected : {"Listado de Marcas de Asistencia", "EMPRESA DE PRUEBA", "ANA TORRES", "03/03/2024",
                                 "08:17", "LUIS QUISPE", "Horas trabajadas: 08:00", "Del 01/03/2024 al 31/03/2024"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    saveFirstPage(run.pdf, QStringLiteral("LINGI001"));
    // Each of the other two runs is known by a text of its own template, which shows that the
    // menus picked different catalogue rows.
    EXPECT_TRUE(pdfText(presenter.runs.at(1).pdf).contains(QStringLiteral("Marcas de Ingreso y Salida")));
    EXPECT_TRUE(pdfText(presenter.runs.at(2).pdf).contains(QStringLiteral("Empresa EMP01")));
    EXPECT_TRUE(boxes.count(QStringLiteral("stop")) == 0);
}

TEST_F(AttendanceListings, TheAttendanceListingFiltersByDayGroupAndOffersReportesOnlyWithLingiRows)
{
    ReportContext noLingi = ctx;
    // The LINGE rows stay in the catalogue, so it is the lack of LINGI rows that takes the
    // Reportes button away.
    noLingi.ADATAREP.removeIf([](const ReportRow &r) { return r.code.startsWith(QLatin1String("LINGI")); });
    TListIngreso form(noLingi);
    open(form);
    EXPECT_EQ(form.reportesAction(), nullptr);
    // Either form is accepted: no menu at all or a menu without entries.
    EXPECT_TRUE(form.printMenu() == nullptr || form.printMenu()->actions().isEmpty());
    // The list has one entry ahead of the groups, so index 2 is the second group.
    form.grupoCombo()->setCurrentIndex(2); // GRU02
    setPeriod(form, march(1), march(31));
    form.mProcesar();
    // The 6th is Luis's day as well, but it has no company and stays out with the group filter as
    // it does without it.
    EXPECT_EQ(dump(form.core().rows(), attendance::attendanceFields(), {"cNombre", "dfecha"}),
              (QStringList{"LUIS QUISPE|03/03/2024", "LUIS QUISPE|04/03/2024", "LUIS QUISPE|05/03/2024",
                           "LUIS QUISPE|17/03/2024"}));
    // With the filter the total counts the active employees of the group, and Luis is the only
    // one.
    EXPECT_EQ(form.totalEdit()->text(), QStringLiteral("    1"));
    // A title that no catalogue row carries prints nothing and must not fall back to another
    // report.
    form.mImprimir1(QStringLiteral("Sin este titulo"), false);
    EXPECT_TRUE(presenter.runs.isEmpty());
}

// The listing is loaded once and printed three times. The run totals are written only for the
// second menu entry, so the order of the prints matters to what is checked.
TEST_F(AttendanceListings, TheLatenessListingKeepsLateDaysAndTotalsEachRunOfOneEmployee)
{
    TListTardanza form(ctx);
    open(form);
    setPeriod(form, march(1), march(31));
    form.mProcesar();
    // Lateness from the schedule's entry and the first punch; days with "00:00", blank
    // lateness or no company are not listed; the day of an unknown DNI is.
    const QStringList fields = letters(QStringLiteral("ABCDEFGHI"));
    // On Ana's 3rd the entry is 08:00 and the first punch 08:17, which gives 00:17. The one minute
    // of Luis's 4th is listed here, although the observed staff summary does not count it. The
    // rows stand in the order of the codes 1, 2, 5 and 9, so "ANA TORRES (2)" comes after Luis.
    // The eighth column is still "00:00", as no totals have been asked for.
    EXPECT_EQ(dump(form.core().rows(), fields, fields),
              (QStringList{"Dom|03/03/2024|11111111|ANA TORRES|08:00|08:17|00:17|00:00|00:05",
                           "Lun|04/03/2024|11111111|ANA TORRES|08:00|08:50|00:50|00:00|00:05",
                           "Dom|03/03/2024|22222222|LUIS QUISPE|08:00|08:10|00:10|00:00|00:05",
                           "Lun|04/03/2024|22222222|LUIS QUISPE|08:00|08:01|00:01|00:00|00:05",
                           "Dom|17/03/2024|22222222|LUIS QUISPE|08:00|08:12|00:12|00:00|00:05",
                           "Vie|08/03/2024|11111111|ANA TORRES (2)|08:00|08:05|00:05|00:00|00:05",
                           "Lun|04/03/2024|99999999|SIN FICHA|08:00|08:10|00:10|00:00|00:05"}));
    // Here the total is the number of late days listed, not of employees.
    EXPECT_EQ(form.totalEdit()->text(), QStringLiteral("    7"));

    ASSERT_NE(form.printMenu(), nullptr);
    // Needed before at(0) and at(1) are taken from the list.
    ASSERT_EQ(form.printMenu()->actions().size(), 2);
    EXPECT_EQ(form.printMenu()->actions().at(1)->text(), QStringLiteral("Tardanzas con Total por Empleado"));
    form.printMenu()->actions().at(0)->trigger();
    form.printMenu()->actions().at(1)->trigger();
    form.printMenu()->actions().at(1)->trigger(); // the totals are computed again, not added
    ASSERT_EQ(presenter.runs.size(), 3);
    // 00:17 + 00:50 = 01:07 on Ana's first day; her second code, after Luis, has its own total.
    const QList<QVariantList> printed = presenter.runs.at(2).dataSet("oDataSet")->rows;
    // The total goes on the first row of a run and the others show "00:00". Luis has 00:10 + 00:01
    // + 00:12 = 00:23 on the 3rd. Code 5 has the DNI of code 1 but starts a run of its own with
    // 00:05.
    EXPECT_EQ(dump(printed, fields, {"C", "B", "H"}),
              (QStringList{"11111111|03/03/2024|01:07", "11111111|04/03/2024|00:00", "22222222|03/03/2024|00:23",
                           "22222222|04/03/2024|00:00", "22222222|17/03/2024|00:00", "11111111|08/03/2024|00:05",
                           "99999999|04/03/2024|00:10"}));
    EXPECT_EQ(presenter.runs.at(1).dataSet("oDataSet")->rows, printed);
    const QString first = pdfText(presenter.runs.at(0).pdf);
    EXPECT_TRUE(first.contains(QStringLiteral("LISTADO DE TARDANZAS"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Tardanzas: 7")));
    const QString second = pdfText(presenter.runs.at(1).pdf);
    // The printed text repeats Ana's total, so the template reads the field that the totals were
    // written to.
    EXPECT_TRUE(second.contains(QStringLiteral("Total de tardanza: 01:07"))) << second.toStdString();
    EXPECT_EQ(presenter.runs.at(0).title, QStringLiteral("Reporte de Tardanzas"));
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TListTardanza")), testing::IsEmpty());
    saveFirstPage(presenter.runs.at(0).pdf, QStringLiteral("LTARD001"));
    saveFirstPage(presenter.runs.at(1).pdf, QStringLiteral("LTARD002"));

    // The group filter reads the employee's group: only Luis.
    form.grupoCombo()->setCurrentIndex(2);
    form.mProcesar();
    // Three days and not four: Luis's 6th has no company and stays out here too.
    EXPECT_EQ(form.core().rows().size(), 3);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(AttendanceListings, TheLatenessMenuOffersOneItemUnlessTheCatalogueHoldsTwoLtardRows)
{
    // With a single LTARD row there is nothing to choose, so the form has no menu and keeps the
    // row as its only print choice.
    ReportContext one = ctx;
    one.ADATAREP.removeIf([](const ReportRow &r) { return r.code == QLatin1String("LTARD002"); });
    TListTardanza form(one);
    open(form);
    EXPECT_EQ(form.printMenu(), nullptr);
    ASSERT_EQ(form.printChoices().size(), 1);
    EXPECT_EQ(form.printChoices().first().row->code, QStringLiteral("LTARD001"));

    // Without LTARD rows the form must still open, with an empty list of choices.
    ReportContext none = ctx;
    none.ADATAREP.removeIf([](const ReportRow &r) { return r.code.startsWith(QLatin1String("LTARD")); });
    TListTardanza empty(none);
    open(empty);
    EXPECT_TRUE(empty.printChoices().isEmpty());
}

// A day is listed for the "**:**" in its hours, not for a missing punch: Luis has all four punches
// on the 5th and is in the listing, while Ana's 5th lacks the fourth and shows a blank in its
// place.
TEST_F(AttendanceListings, TheIncompletePunchListingListsTheDaysWithoutPairs)
{
    TListMarcErroneas form(ctx);
    open(form);
    setPeriod(form, march(1), march(31));
    form.mProcesar();
    const QStringList fields = letters(QStringLiteral("ABCDEFGHIJKLM"));
    EXPECT_EQ(dump(form.core().rows(), fields, fields),
              (QStringList{"Mar|05/03/2024|00000001|ANA TORRES|08:00|08:00|12:00|13:00||||**:**|00000001",
                           "Mar|05/03/2024|00000002|LUIS QUISPE|08:00|08:00|12:00|13:00|17:00|||**:**|00000002"}));
    EXPECT_EQ(form.totalEdit()->text(), QStringLiteral("    2"));
    // The form keeps the start of the loaded period in a member of its own.
    EXPECT_EQ(form.Dfechaini, march(1));
    form.mImprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    EXPECT_EQ(presenter.runs.first().title, QStringLiteral("Reporte de Marcaciones incompletas o con error"));
    const QString text = pdfText(presenter.runs.first().pdf);
    for (const char *expected : {"MARCACIONES INCOMPLETAS", "ANA TORRES", "LUIS QUISPE", "**:**", "Dias con marcas incompletas: 2"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // The special report prints from the same rows, so a second run appears without another load.
    form.mReporteEspecializado(1);
    EXPECT_EQ(presenter.runs.size(), 2);
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TListMarcErroneas")), testing::IsEmpty());
    saveFirstPage(presenter.runs.first().pdf, QStringLiteral("LMARE001"));
}

// The order of the steps matters: the refused period comes first, while the form has no rows, and
// the attempt during a running load comes last, when there are eleven rows to keep.
TEST_F(AttendanceListings, TheCondensedSummaryAddsTheDayValuesAndOrdinalsAndPrintsByTitle)
{
    TListHorasEx form(ctx);
    open(form);
    // From 1 March to 1 April both included, one day more than the longest period accepted.
    setPeriod(form, march(1), march(1).addDays(31)); // 32 days
    form.mProcesar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Ingrese de Manera Correcta el Rango de fechas")));
    EXPECT_TRUE(form.core().rows().isEmpty());
    // The same start with 31 days is taken, so the limit lies exactly between the two periods.
    setPeriod(form, march(1), march(31));
    form.mProcesar();
    const QStringList fields = attendance::condensedFields();
    ASSERT_EQ(fields.size(), 79);
    // Here the name has no trailing blank, unlike the last field of the attendance listing.
    EXPECT_EQ(fields.at(55), QStringLiteral("demora"));
    // Ordered by code; the unknown code is left out; the day without company is in.
    EXPECT_EQ(dump(form.core().rows(), fields, {"cCodperson", "dfecha", "nsema", "Nro", "cestado", "nSueldo", "cTol3r", "cTol5r"}),
              (QStringList{"00000001|03/03/2024|2|1||1500.00|00:10|00:20", "00000001|04/03/2024|2|1||1500.00|00:10|00:20",
                           "00000001|05/03/2024|2|1||1500.00|00:10|00:20", "00000001|18/03/2024|2|1||1500.00|00:10|00:20",
                           "00000002|03/03/2024|3|2||1200.00|00:10|00:20", "00000002|04/03/2024|3|2||1200.00|00:10|00:20",
                           "00000002|05/03/2024|3|2|P|1200.00|00:10|00:20", "00000002|06/03/2024|3|2||1200.00|00:10|00:20",
                           "00000002|17/03/2024|4|2||1200.00|00:10|00:20", "00000004|04/03/2024|4|3||1000.00|00:10|00:20",
                           "00000005|08/03/2024|4|4||800.00|00:10|00:20"}));
    // This summary leaves the total field empty. In the rows above, Nro is the employee's ordinal,
    // repeated on each of his days: 1 on Ana's four rows, 2 on Luis's five, then 3 and 4.
    EXPECT_TRUE(form.totalEdit()->text().isEmpty());
    // Setting the flag by hand stands for a load still under way. The second call must show the
    // waiting message and leave the rows alone: 4 + 5 + 1 + 1 = 11 as before.
    form.lproceso = true; // a load is running
    form.mProcesar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Procesando Por favor Espere ")));
    EXPECT_EQ(form.core().rows().size(), 11);
    // Reset so the form is no longer taken to be busy during the print.
    form.lproceso = false;
    ASSERT_NE(form.printMenu(), nullptr);
    ASSERT_EQ(form.printMenu()->actions().size(), 1);
    form.printMenu()->actions().first()->trigger();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, QStringLiteral("Reportes Condensado por Mes"));
    EXPECT_EQ(run.dataSet("oDataSet")->fields, fields);
    EXPECT_EQ(run.dataSet("oDataSet0")->rows.first().value(13), QVariant(QStringLiteral("Resumen Condensado por Periodo")));
    const QString text = pdfText(run.pdf);
    // Ana's lateness in the text is 00:17 + 00:50 = 01:07, and the four employees are the codes 1,
    // 2, 4 and 5, as the unknown code 9 is left out.
    for (const char *expected : {"Resumen Condensado por Periodo", "1. 00000001", "ANA TORRES", "Sueldo 1500.00",
                                 "Tardanza: 01:07", "Empleados: 4"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(form.specialAction(), nullptr);
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TListHorasEx")), testing::IsEmpty());
    saveFirstPage(run.pdf, QStringLiteral("LHORE001"));
}

// The week limit, the sorting by header click and the two ways of printing are checked on one
// form, so the rows of the accepted load serve the whole second half.
TEST_F(AttendanceListings, TheWeeklySummaryTakesSevenDaysSortsByDateAndDesignsItsSpecials)
{
    TListHorasExSem form(ctx);
    open(form);
    // Thirty days apart is 31 days with both ends, which is too long for this summary although the
    // condensed one takes it.
    EXPECT_EQ(form.fechaIni()->date().daysTo(form.fechaFin()->date()), 30);
    form.mProcesar(); // the default 31 days
    // Exactly one message, so the count can show further down that the accepted load adds none.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, QStringLiteral("Considere que Reporte Semanal es de 7 dias maximo"));
    EXPECT_EQ(boxes.boxes().first().title, QStringLiteral("Aviso"));
    form.fechaIni()->setDate(QDate(2024, 2, 27));
    // 2024 is a leap year: 27 February and six days more pass the 29th and end on 4 March.
    EXPECT_EQ(form.fechaFin()->date(), march(4)); // start + 6
    form.mProcesar();
    // Still the one message from the refused load.
    EXPECT_EQ(boxes.boxes().size(), 1);
    const QStringList fields = attendance::condensedFields();
    EXPECT_EQ(dump(form.core().rows(), fields, {"cNombre", "dfecha"}),
              (QStringList{"ANA TORRES|29/02/2024", "ANA TORRES|03/03/2024", "ANA TORRES|04/03/2024",
                           "LUIS QUISPE|03/03/2024", "LUIS QUISPE|04/03/2024", "MARIA SOTO|04/03/2024"}));
    // Header clicks: by name then by the date itself, so February stays before March.
    form.grid()->horizontalHeader()->sectionClicked(3);
    // As text "03/03/2024" would sort before "29/02/2024", so this first row shows that the dates
    // are compared as dates.
    EXPECT_EQ(form.grid()->model()->index(0, 1).data().toString(), QStringLiteral("29/02/2024"));
    form.AmensualColumn3HeaderClick(); // Dni
    EXPECT_EQ(dump(form.core().rows(), fields, {"cDni", "dfecha"}).first(), QStringLiteral("11111111|29/02/2024"));
    // The rows are already in name order, so they are turned round first; otherwise the check
    // would pass even if the click did nothing.
    std::reverse(form.core().rows().begin(), form.core().rows().end());
    form.AmensualColumn4HeaderClick(); // Nombre
    EXPECT_EQ(dump(form.core().rows(), fields, {"cNombre", "dfecha"}),
              (QStringList{"ANA TORRES|29/02/2024", "ANA TORRES|03/03/2024", "ANA TORRES|04/03/2024",
                           "LUIS QUISPE|03/03/2024", "LUIS QUISPE|04/03/2024", "MARIA SOTO|04/03/2024"}));

    // The ordinary print goes straight out, as the false flag shows, while the special entry below
    // opens its report for design.
    form.mImprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    EXPECT_FALSE(presenter.runs.first().designed);
    EXPECT_EQ(presenter.runs.first().dataSet("oDataSet0")->rows.first().value(13), QVariant(QStringLiteral("Resumen Semanal")));
    const QString text = pdfText(presenter.runs.first().pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Resumen Semanal"))) << text.toStdString();
    // A February date in the text shows that the print covers the part of the week before March.
    EXPECT_TRUE(text.contains(QStringLiteral("29/02/2024")));
    ASSERT_NE(form.specialMenu(), nullptr);
    EXPECT_EQ(form.specialMenu()->actions().first()->text(), QStringLiteral("Resumen Semanal de Horas Extra"));
    form.specialMenu()->actions().first()->trigger();
    ASSERT_EQ(presenter.runs.size(), 2);
    EXPECT_TRUE(presenter.runs.at(1).designed);
    EXPECT_EQ(presenter.runs.at(1).dataSet("oDataSet0")->rows.first().value(13),
              QVariant(QStringLiteral("Resumen Semanal de Horas Extra")));
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TListHorasExSem")), testing::IsEmpty());
    saveFirstPage(presenter.runs.first().pdf, QStringLiteral("LSEMA1"));
}

// Each row is one employee with lists of two-digit days, one list per kind of observation,
// followed by the count of each list.
TEST_F(AttendanceListings, TheObservedStaffSummaryListsTheDaysOfEachObservation)
{
    TLISTBRANTEL form(ctx);
    open(form);
    // The start lies after the end, so the load is refused.
    setPeriod(form, march(10), march(1));
    form.mProcesar();
    EXPECT_TRUE(boxes.has(QStringLiteral("Ingrese de Manera Correcta el Rango de fechas")));
    // Cleared so that the messages found below come from the accepted load.
    boxes.clear();

    // The days carry a tolerance of 00:05 in tft and a limit of 00:30 in tet. Ana's 00:17 lies
    // between them and is late, her 00:50 goes past the limit into the next list, and the 00:05 of
    // code 5 equals the tolerance and is no observation.
    setPeriod(form, march(1), march(31));
    form.mProcesar();
    // Ana: late on the 3rd, beyond the limit on the 4th, incomplete on the 5th, absent on
    // the 18th. Luis: late on the 3rd and 17th (the one minute of the 4th is no lateness),
    // incomplete on the 5th (its early departure is not counted), late on the 6th. Maria
    // has no observation; code 5 is late five minutes, no more than the tolerance. The
    // days of a code without an employee are kept.
    const QStringList fields = letters(QStringLiteral("ABCDEFGHIJKLMNOPQR"));
    EXPECT_EQ(dump(form.core().rows(), fields, fields),
              (QStringList{"00000001|11111111|ANA TORRES|08:00|17:00|18|03|04||05|  1|  1|  1|  0|  1|EMP01|GRU01|",
                           "00000002|22222222|LUIS QUISPE|08:00|17:00||03,06,17|||05|  0|  3|  0|  0|  1|EMP01|GRU02|",
                           "00000009|99999999|SIN FICHA|08:00|17:00||04||||  0|  1|  0|  0|  0|EMP01|GRU01|"}));
    // The twelve March days are four of Ana, five of Luis and one each of the codes 4, 5 and 9.
    // Days without an observation are counted too, so this is far more than the three rows.
    EXPECT_EQ(form.totalEdit()->text(), QStringLiteral("   12")); // day records read
    // The status names the first and last day found in the data, the 3rd and the 18th, and not the
    // 1st and 31st that were asked for.
    EXPECT_EQ(form.statusText(), QStringLiteral("Reporte Personal con Observaciones entre el 03/03/2024 al 18/03/2024"));
    EXPECT_TRUE(boxes.has(QStringLiteral("Proceso Finalizado")));

    form.mImprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    // The print warns about the paper size and goes ahead all the same.
    EXPECT_TRUE(boxes.has(QStringLiteral("Necesita hoja tamaño Oficio para imprimir el reporte")));
    EXPECT_EQ(presenter.runs.first().title, QStringLiteral("Reporte de Personal con Observaciones en el Periodo"));
    const QString text = pdfText(presenter.runs.first().pdf);
    // The printed count is that of the rows, three employees, and "03,06,17" is Luis's list of
    // late days in one cell.
    for (const char *expected : {"PERSONAL CON OBSERVACIONES", "ANA TORRES", "03,06,17", "Personal observado: 3"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("TLISTBRANTEL")), testing::IsEmpty());
    saveFirstPage(presenter.runs.first().pdf, QStringLiteral("LRESR001"));

    // The message checked below was already recorded by the earlier load, so the boxes are emptied
    // first.
    boxes.clear();
    setPeriod(form, QDate(2023, 1, 1), QDate(2023, 1, 31));
    form.mProcesar();
    // A period without processed days is no error: the earlier rows are gone and the load still
    // ends with its usual message.
    EXPECT_TRUE(form.core().rows().isEmpty());
    EXPECT_TRUE(boxes.has(QStringLiteral("Proceso Finalizado")));
}

// The observation rules on single days, without the server.
TEST(ObservedStaff, OneMinuteIsNoLatenessAndLateDaysListAsTwoDigitDays)
{
    using namespace attendance;
    // Fills only the columns set here and leaves the rest of the row empty. The tolerance has a
    // blank in front and the limit one behind, so the rule has to read times with blanks round
    // them.
    auto d = [](int dayOfMonth, const char *late, const char *horas = "08:00", const char *antes = "") {
        QVariantList r(observed::ColumnCount);
        r[observed::codigo] = QStringLiteral("00000001");
        r[observed::fecha] = march(dayOfMonth);
        r[observed::tardanza] = QString::fromLatin1(late);
        r[observed::tft] = QStringLiteral(" 00:05");
        r[observed::tet] = QStringLiteral("00:30 ");
        r[observed::horas] = QString::fromLatin1(horas);
        r[observed::antes] = QString::fromLatin1(antes);
        return r;
    };
    // With a tolerance of five minutes, 00:07 and 00:12 are late. The 20th has one minute, which
    // is no lateness, and the 21st has exactly the tolerance, which does not exceed it. That
    // leaves the days 03 and 17 and a count of 2, padded to three characters.
    const ObservedSummary late = observedRows({d(3, "00:07"), d(17, "00:12"), d(20, "00:01"), d(21, "00:05")});
    ASSERT_EQ(late.rows.size(), 1);
    EXPECT_EQ(late.rows.first().at(6), QVariant(QStringLiteral("03,17")));
    EXPECT_EQ(late.rows.first().at(11), QVariant(QStringLiteral("  2")));
    // An employee whose days have no observation gets no row at all, rather than a row of zeros.
    EXPECT_TRUE(observedRows({d(20, "00:01"), d(21, "00:00", "08:00", "00:00")}).rows.isEmpty());
    // The day is incomplete and has an early departure of 00:20 as well. It goes into the list of
    // incomplete days only, and the list before it, checked last, stays empty.
    const ObservedSummary incomplete = observedRows({d(4, "00:00", "**:**", "00:20")});
    ASSERT_EQ(incomplete.rows.size(), 1);
    EXPECT_EQ(incomplete.rows.first().at(9), QVariant(QStringLiteral("04")));
    EXPECT_EQ(incomplete.rows.first().at(8), QVariant(QString()));
}

// Every form the reports register, opened through its opener as the menu opens it, with the
// company, group and option lists the sign-in builds from catalogue rows whose names fill
// what the lists take of them: on the 1366x768 screen its captions, its grids' column
// headers and the items its list boxes show read whole.
TEST_F(AttendanceListings, EveryReportFormOpensWithItsTextsWhole)
{
    // prepareDatabase does not create these two tables, and some of the forms opened here need
    // them.
    for (const char *t : {"csystem", "zfreloj"})
        velmor::test::createTableIfMissing(*db, t);
    // The long descriptions are there to fill the width the lists allow, so that a caption or list
    // box too narrow for real names is found out.
    db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('E9999','COMERCIALIZADORA ANDINA DEL NORTE SAC')");
    db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('G9999','ADMINISTRACION Y FINANZAS CENTRAL')");
    db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('PLA01','PLANILLA DE OBREROS DE PLANTA')");
    TModulo modulo;
    const GrantLists lists = loadGrantLists(modulo, QStringLiteral("ADMIN"));
    // The lists are in memory by now, so the rows go away at once and the tables are again as
    // prepareDatabase left them.
    db->exec("DELETE FROM gpempres WHERE gpempresa = 'E9999'");
    db->exec("DELETE FROM gpgrupo WHERE gpgrupo = 'G9999'");
    db->exec("DELETE FROM gpopcion WHERE gpopcion = 'PLA01'");
    // The option of prepareDatabase and the long one. This check can end the test, and it does so
    // before a program variable has been changed.
    ASSERT_EQ(lists.options.size(), 2);
    // Finds an entry by the code it contains, whatever its place in the list, and gives an empty
    // text when there is none.
    const auto entryOf = [](const QStringList &entries, const char *code) {
        for (const QString &e : entries)
            if (e.contains(QLatin1String(code)))
                return e;
        return QString();
    };
    ProgramVariables &g = globals();
    // The forms opened by name read the program-wide variables and not the fixture's context. A
    // full copy is kept here and put back at the end, so later tests do not see these values.
    const ProgramVariables kept = g;
    g.CVERSION = QStringLiteral("Velmor 5.0");
    g.COPERADOR = QStringLiteral("ADMIN");
    g.LFIR = true;
    g.AEMPRESAG = {entryOf(lists.companies, "E9999")};
    g.AGRUPOG = {entryOf(lists.groups, "G9999")};
    g.AOPCIONG = {entryOf(lists.options, "PLA01")};
    // The catalogue as the sign-in reads it, rows of the built catalogue files.
    const auto templates = [](const char *folder) {
        // The members are passed by position, so their order here must follow the declaration of
        // ReportTemplateRow.
        QList<ReportTemplateRow> rows;
        for (const ReportRow &r : catalogue(folder))
            rows.append(ReportTemplateRow{r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
        return rows;
    };
    g.ADATAREP = templates("normal");
    g.ADATAREPS = templates("extras");
    registerReportForms();
    const QStringList names = formOpeners().names();
    // Without this lower bound an empty register would let the loop below pass without opening a
    // form.
    EXPECT_GE(names.size(), 10);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // Cleared for each form, so that a message shown on failure belongs to the form named in
        // the trace.
        boxes.clear();
        // The forms are of different classes, so they are taken by their common base, QDialog.
        const bool opened = velmor::test::openRegistered<QDialog>(name, [&](QDialog &form) {
            // The widest item of each list box is shown first, and the pending events are then
            // processed so that the layout has settled before the texts are measured.
            velmor::test::showWidestItems(form);
            QApplication::processEvents();
            EXPECT_THAT(velmor::test::cutTexts(form), testing::IsEmpty());
        });
        // A form that does not open usually has said why in a box, so the first box's text goes
        // into the failure message.
        EXPECT_TRUE(opened) << (boxes.boxes().isEmpty() ? std::string() : boxes.boxes().first().text.toStdString());
    }
    // The register and the variables are shared by the whole program, so both are put back for the
    // tests that follow.
    formOpeners().clear();
    g = kept;
}

} // namespace
