// The spreadsheet exports of the attendance listings, each run through its form's own
// export method over the rows the listing built from processed days on the test server:
// the value under every header, and no toolbar item that offers the export.

#include "DatabaseSuite.h"
#include "ExportFiles.h"
#include "SchemaTables.h"
#include "attendance/TLISTBRANTEL.h"
#include "attendance/TListHorasEx.h"
#include "attendance/TListIngreso.h"
#include "attendance/TListMarcErroneas.h"
#include "attendance/TListTardanza.h"
#include "app/ProgramVariables.h"

#include <QDateEdit>
#include <QDir>
#include <QRadioButton>
#include <functional>

using namespace velmor;
using namespace velmor::reports;
using reports::test::ExportTable;
using reports::test::readExport;

namespace {

using Cells = QMap<QString, QString>;

// Runs the listing forms over one employee with two processed days, one late and one with a punch
// missing. load() builds the rows, exported() writes and reads the file, and expectDay() compares
// a single line of it.
class ListingExports : public velmor::test::DatabaseSuite<ListingExports> {
public:
    static constexpr const char *kPrefix = "listexp";

    // Company, group, option and schedule are inserted under the codes that the employee and the
    // days refer to. The same codes stand in the context's filter lists, so each of them names one
    // thing throughout the suite.
    static void prepareDatabase(velmor::test::TestDatabase &db)
    {
        for (const char *t : {"bpdata", "personal", "horario", "gpempres", "gpgrupo", "gpopcion"})
            velmor::test::createTable(db, t);
        // The schedule allows five minutes at the first entry (toleranci1), less than the 17
        // minutes by which the late day misses 08:00.
        db.exec("INSERT INTO horario (codhorario, ingreso1, salida1, toleranci1, toleranci3, toleranci4, toleranci5)"
                " VALUES ('02','08:00','17:00','00:05','00:10','00:15','00:20')");
        db.exec("INSERT INTO gpempres (gpempresa, gprazonsoc, gperuc) VALUES ('EMP01','Empresa Uno SAC','20100000001')");
        db.exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina')");
        db.exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','Lima')");
        db.exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo, gpopcional, sueldo,"
                " horario) VALUES ('00000003','ROSA DIAZ','33333333','S','EMP01','GRU01','OPC01',1800,'02')");
        // A late day on which every value the condensed export shows differs from the
        // others, and a day with an incomplete pair of punches.
        db.exec("INSERT INTO bpdata (codigo, dni, nombre, dia, fecha, ho, entrada, marca1, marca2, marca3, marca4,"
                " empresa, grupo, horas, hed25, hed35, hed100, horasextra, observaci, tar1, tardanza, horalab, salida,"
                " laborado, descanso, falta, permiso, descmedi, natalidad, persingoc, suspension, vacacion, remunerab,"
                " comision, feriado, estado, tft, tet) VALUES"
                " ('00000003','33333333','ROSA DIAZ','Lun','2024-04-08','02','08:00','08:17','12:00','13:00','17:40',"
                "  'EMP01','GRU01','08:23','00:40','00:05','00:03','00:48','Tardanza','00:17','00:17','07:35','17:00',"
                "  'S','D','F','P','M','N','G','U','V','R','C','E','A','00:05','00:30'),"
                " ('00000003','33333333','ROSA DIAZ','Mar','2024-04-09','02','08:00','08:00','12:00','13:00','',"
                "  'EMP01','GRU01','**:**','**:**','','','','Marca Incompleta','00:00','00:00','08:00','17:00',"
                "  '','','','','','','','','','','','','','00:05','00:30')");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // Set after the base SetUp, since the folder lies in the directory that the suite
        // provides. Each export below writes there.
        globals().CEXPORT = dir.file("export");
    }
    void TearDown() override
    {
        // The variable is shared by the whole program. Clearing it here and not in the tests also
        // covers a test that an ASSERT ended early, as TearDown still runs then.
        globals().CEXPORT.clear();
        DatabaseSuite::TearDown();
    }

    // The dates must be set before mProcesar, which builds the rows from them. A fatal failure in
    // here leaves only the helper, and the test itself continues.
    template <typename Form>
    void load(Form &form)
    {
        form.setProgress(&quiet);
        form.show();
        form.fechaIni()->setDate(QDate(2024, 4, 5)); // within the weekly form's seven days
        form.fechaFin()->setDate(QDate(2024, 4, 9));
        form.mProcesar();
        // An export of an empty listing would make the later checks fail for a reason hard to see,
        // so missing rows are reported at this point.
        ASSERT_FALSE(form.core().rows().isEmpty());
        EXPECT_FALSE(reports::test::offersExport(form.toolBar())) << "no toolbar item invokes the export";
    }

    // The export written by `run`, which must be the file `name` of the export folder.
    ExportTable exported(const std::function<QString()> &run, const QString &name)
    {
        // The export runs inside the helper, and its path is compared before the file is read. A
        // wrong name is thus reported as such and not as missing content.
        const QString path = run();
        EXPECT_EQ(path, QDir(dir.file("export")).filePath(name));
        return readExport(path);
    }

    // Every header of the line of 8 April with its value.
    static void expectDay(const ExportTable &t, const QString &dateHeader, const Cells &expected, const char *what)
    {
        // The line is found by its date, so its place in the file doesn't matter. A negative index
        // means there is no such date.
        const int row = t.find(dateHeader, QStringLiteral("08/04/2024"));
        ASSERT_GE(row, 0) << what << "\n" << t.text.toStdString();
        // The complete maps are compared: a header too many or too few fails just as a wrong value
        // does.
        EXPECT_EQ(t.row(row), expected) << what;
    }

    // Filled by a lambda called on the spot, so the context is complete when the fixture is
    // constructed and can be given to a form at once.
    ReportContext ctx = [] {
        ReportContext c;
        c.CVERSION = QStringLiteral("Velmor 5.0");
        c.COPERADOR = QStringLiteral("ADMIN");
        c.AEMPRESAG = {QStringLiteral("EMPRESA UNO                  EMP01")};
        c.AGRUPOG = {QStringLiteral("OFICINA                      GRU01")};
        c.AOPCIONG = {QStringLiteral("LIMA                         OPC01")};
        return c;
    }();
    NoProgress quiet;
};

// The expected line of 8 April in either layout. The payroll export gives times as minutes
// right-aligned to five characters, so 08:23 becomes 8 x 60 + 23 = 503 and 07:35 becomes 455. The
// other keeps hours and minutes, some of them with a blank on both sides.
Cells condensedDay(bool planilla)
{
    Cells c = {{"Codigo", "00000003"},
               {"DNI", "33333333"},
               {"Nombre", "ROSA DIAZ"},
               {"Total Horas", planilla ? "  503" : " 08:23 "},
               {"Total Horas Programadas", planilla ? "  455" : " 07:35 "},
               {"Dias en el Periodo ", "08/04/2024"},
               {"Dias Trabajados", "S"},
               {"Descansos", "D"},
               {"Faltas ", "F"},
               {"Permisos", "P"},
               {"Descanso Medico", "M"},
               {"Pre y Post Natal", "N"},
               {"Licencia Sin Goce de Haber", "G"},
               {"Suspensiones", "U"},
               {"Vacaciones", "V"},
               {"Dias a Remunerar", "R"},
               {"Dias Comision", "C"},
               {"Feriados", "E"},
               {"Horas al 25%", planilla ? "   40" : "00:40"},
               {"Horas al 35%", planilla ? "    5" : "00:05"},
               {"Horas al 100%", planilla ? "    3" : "00:03"},
               {"Nro.Tardanzas", "1"},
               {"Empresa", planilla ? "EMP01" : " EMP01 "},
               {"Grupo", planilla ? "GRU01" : " GRU01 "},
               {"Horario", "02"}};
    // Three headers differ as well as the values. Payroll splits the hours into day and night,
    // with all 503 minutes under day, and gives the lateness of 00:17 as 17 minutes.
    if (planilla) {
        c.insert("Horas Diurnas", "  503");
        c.insert("Horas Nocturnas", "");
        c.insert("Min.Tardanza", "   17");
    } else {
        c.insert("Horas Laboradas", " 08:23 ");
        c.insert("Espec ", "");
        c.insert("Tardanza Acumulada", "00:17");
    }
    return c;
}

// Both condensed forms: each header of both exports over the day's own value, as the
// listing built the row of 8 April; the second day is not late.
TEST_F(ListingExports, TheCondensedExportsPutEachHeaderOverTheDaysOwnValue)
{
    // Two forms with a common base, and the same expectations hold for both. Each processes the
    // same five days.
    TListHorasEx month(ctx);
    TListHorasExSem week(ctx);
    // The element type is spelled out because the two addresses have different pointer types, from
    // which a plain braced list could not deduce one.
    for (TListCondensado *form : std::initializer_list<TListCondensado *>{&month, &week}) {
        load(*form);
        // Both forms write to the same file names, so the second pass replaces the files of the
        // first. That does no harm here because exported() reads each file right after it is
        // written.
        const ExportTable condensed = exported([form] { return form->fexportar(); }, "Resumen Condensado Mensual.xls");
        EXPECT_TRUE(condensed.text.startsWith("<FONT SIZE=8>\n\r<HTML>\n\r<BODY>\n\r<TABLE>Reporte Condensado por el Periodo\n\r"));
        expectDay(condensed, "Dias en el Periodo ", condensedDay(false), "condensed");
        // The count belongs to the day of the line and is no total for the period: the 9th began
        // punctually at 08:00 and shows 0 beside the 1 of the 8th.
        EXPECT_EQ(condensed.row(condensed.find("Dias en el Periodo ", "09/04/2024")).value("Nro.Tardanzas"), "0");
        const ExportTable planilla = exported([form] { return form->fplanicare(); }, "Resumen Condensado para planilla.xls");
        // Here the title stands before the table tag, whereas the condensed export has it inside.
        // The control characters in between are part of the comparison.
        EXPECT_TRUE(planilla.text.startsWith("<FONT SIZE=8>\n\r<HTML>\n\r<BODY>Reporte Condensado por el Periodo\n\r<TABLE>\n\r"));
        expectDay(planilla, "Dias en el Periodo ", condensedDay(true), "planilla");
        // These two further methods must return the same paths as the exports above. Just the path
        // is compared, not the content.
        EXPECT_EQ(form->fexportare(), QDir(dir.file("export")).filePath("Resumen Condensado Mensual.xls"));
        EXPECT_EQ(form->fplanicarep(), QDir(dir.file("export")).filePath("Resumen Condensado para planilla.xls"));
    }
}

TEST_F(ListingExports, TheOtherAttendanceExportsRunThroughTheirForms)
{
    TListIngreso ingreso(ctx);
    load(ingreso);
    expectDay(exported([&] { return ingreso.mExportar(); }, "Listado de marcas de Ingreso.xls"), "Fecha",
              {{"Dia", "Lun"}, {"Fecha", "08/04/2024"}, {"DNI", "33333333"}, {"Nombre", "ROSA DIAZ"},
               {"Entrada", "08:00"}, {"Ingreso", "08:17"}, {"Salida", "12:00"}, {"Ingreso#2", "13:00"},
               {"Salida#2", "17:40"}, {"Empresa", "EMP01"}, {"Grupo", "GRU01"}, {"Total Horas Trabajadas", "08:23"},
               {"Horas al 25 %", "00:40"}, {"Horas al 35%", "00:05"}, {"Horas al 100%", "00:03"},
               {"Total Horas Extras", "00:48"}, {"Observaciones", "Tardanza"}},
              "Modo 1");
    // Only the mode changes, and the form isn't processed again: the second export works from the
    // rows already loaded, under another file name.
    ingreso.modo2()->setChecked(true);
    // The times in parentheses are the gaps between neighbouring punches: 08:17 to 12:00 is 03:43,
    // 12:00 to 13:00 is 01:00, and 13:00 to 17:40 is 04:40. The inner punches appear twice, under
    // headers spelled differently, so the map keeps both.
    expectDay(exported([&] { return ingreso.mExportar(); }, "Listado de marcas de Ingreso con Intervalos.xls"), "Fecha",
              {{"Dia", "Lun"}, {"Fecha", "08/04/2024"}, {"DNI", "33333333"}, {"Nombre", "ROSA DIAZ"},
               {"Entrada", "08:00"}, {"Ingreso", "08:17"}, {"Salida Refrig.", "12:00"},
               {"Tiempro Transcurrido", "(03:43)"}, {"Salida Refrigerio", "12:00"}, {"Retorno de Refrigerio", "13:00"},
               {"Tiempo en refrigerio", "(01:00)"}, {"Retorno Refrigerio", "13:00"}, {"Salida de Trabajo", "17:40"},
               {"Tiempo Transcurrido", "(04:40)"}, {"Total Horas Trabajadas", "08:23"}, {"Total Horas Extras", "00:48"}},
              "Modo 2");

    TListTardanza tardanza(ctx);
    load(tardanza);
    // The lateness is the full distance from 08:00 to 08:17. The five minutes of tolerance are not
    // taken off.
    expectDay(exported([&] { return tardanza.fexportar(); }, "Listado de tardanzas.xls"), "Fecha",
              {{"Dia", "Lun"}, {"Fecha", "08/04/2024"}, {"DNI", "33333333"}, {"Nombre", "ROSA DIAZ"},
               {"Entrada", "08:00"}, {"Ingreso", "08:17"}, {"Tardanza", "00:17"}},
              "lateness");

    TListMarcErroneas erroneas(ctx);
    load(erroneas);
    const ExportTable wrong = exported([&] { return erroneas.fexportar(); }, "Listado de marcas erroneas.xls");
    // Just the 9th qualifies, as its last exit punch is missing. The late day has all four punches
    // and must not be listed.
    ASSERT_EQ(wrong.rows.size(), 1);
    EXPECT_EQ(wrong.row(0).value("Fecha"), "09/04/2024");
    EXPECT_EQ(wrong.row(0).value("Codigo"), "00000003");
    EXPECT_EQ(wrong.row(0).value("Salida#2"), "");

    TLISTBRANTEL observed(ctx);
    load(observed);
    const ExportTable seen = exported([&] { return observed.fexportar(); }, "Resumen de Marcaciones Observadas.xls");
    // This listing has one line per employee and not per day, so Rosa's two days come together in
    // a single row.
    ASSERT_EQ(seen.rows.size(), 1);
    const Cells rosa = seen.row(0);
    EXPECT_EQ(rosa.value("Codigo"), "00000003");
    EXPECT_EQ(rosa.value("Nombre"), "ROSA DIAZ");
    // The cells gather days of the month: 08 is the late day and 09 the one with the missing
    // punch. T/Tar then gives the number of late days, right-aligned to three characters.
    EXPECT_EQ(rosa.value("Tardanzas "), " 08 ");
    EXPECT_EQ(rosa.value("Marca incompleta "), "09");
    EXPECT_EQ(rosa.value("T/Tar"), "  1");
    EXPECT_EQ(rosa.value("Grupo"), "GRU01");
    const ExportTable payroll = exported([&] { return observed.fplanicarep(); }, "Resumen Condensado para planilla.xls");
    ASSERT_EQ(payroll.rows.size(), 1);
    // Starts with an empty value under each header actually found, then fills in the few that
    // should have one. A column that unexpectedly carries data fails the comparison. An extra
    // empty column passes.
    Cells expected;
    for (const QString &h : payroll.headers)
        expected.insert(h, "");
    expected.insert("Codigo", "00000003");
    expected.insert("DNI", "33333333");
    expected.insert("Nombre", "ROSA DIAZ");
    expected.insert("Faltas ", "0");
    expected.insert("Nro.Tardanzas", "1");
    expected.insert("Empresa", "EMP01");
    expected.insert("Grupo", "GRU01");
    EXPECT_EQ(payroll.row(0), expected);
}

} // namespace
