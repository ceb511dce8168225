// The listings of concepts and of incidences against the test server: their rows, the
// filters of the Part, the header's concept, the printed text and a picture of each.

#include "FormScreenshot.h"
#include "PdfText.h"
#include "RecordingPresenter.h"
#include "DatabaseSuite.h"
#include "ListingPictures.h"
#include "ReportRenderer.h"
#include "SchemaTables.h"
#include "ExportFiles.h"
#include "app/ProgramVariables.h"
#include "leavelists/TListIncidencias.h"
#include "leavelists/tlistconceptos.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QToolBar>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

// Both macros come from the build and must expand to string literals, as QStringLiteral accepts
// nothing else.
const QString kSources = QStringLiteral(VELMOR_CATALOGUE_SOURCES);
const QString kScreenshots = QStringLiteral(VELMOR_SCREENSHOT_DIR);

// The code serves as the row's first two values and as the name of the template file. If the file
// can't be opened the expectation fails with the code, and the row carries an empty template.
ReportRow catalogueRow(const QString &code)
{
    QFile f(kSources + QStringLiteral("/normal/") + code + QStringLiteral(".xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << code.toStdString();
    return ReportRow{code, code, QString::fromUtf8(f.readAll()), QStringLiteral("1"), QStringLiteral("0"), {}, {}};
}

// The form as the operator sees it, and the first page of what it printed.
void screenshots(QWidget &form, const RecordingPresenter::Run &run, const ReportRow &row)
{
    // A fatal failure here ends only this helper, and the calling test goes on with its own
    // checks.
    ASSERT_TRUE(QDir().mkpath(kScreenshots));
    // An empty result means the picture was saved. The form's object name becomes the picture's
    // name, so it has to differ between forms.
    EXPECT_THAT(velmor::test::saveScreenshot(form, form.objectName()), testing::IsEmpty()) << form.objectName().toStdString();
    EXPECT_TRUE(velmor::reports::test::saveFirstPage(run, row.templateText,
                                                     QDir(kScreenshots).filePath(row.code + QStringLiteral("-page1.png"))));
}

// Reports a missing set by its name and still returns null, since a function with a return value
// can't use ASSERT. A test that keeps the pointer asserts on it before reading.
const ReportDataSet *dataSet(const RecordingPresenter::Run &run, const char *name)
{
    const ReportDataSet *d = run.dataSet(QString::fromLatin1(name));
    EXPECT_NE(d, nullptr) << name;
    return d;
}

class LeaveListings : public velmor::test::DatabaseSuite<LeaveListings> {
public:
    static constexpr const char *kPrefix = "leavelist";
    // Seeds rows that each fall to a different filter, so a listing that forgets one condition
    // shows an extra line. The tables are created before the inserts that fill them.
    static void prepareDatabase(velmor::test::TestDatabase &db)
    {
        for (const char *t : {"asiste", "incidencia", "personal", "gconceptos"})
            velmor::test::createTable(db, QString::fromLatin1(t));
        // The two concepts differ in tconcepto, D against P. Vacaciones is taken in whole days,
        // while Permiso Personal here also has a row with an hour.
        db.exec("INSERT INTO gconceptos (codconcepto,desconcepto,abrconcepto,tconcepto,moticoncepto) VALUES"
                " ('V','Vacaciones','VAC.','D','V'), ('P','Permiso Personal','P/P.','P','P')");
        // The third employee has an empty company. That alone must keep the incidence entered for
        // 00000003 out of the listing.
        db.exec("INSERT INTO personal (codperson,nomperson,dniperson,gpempresa,gpgrupo,gpopcional,activo) VALUES"
                " ('00000001','ANA TORRES','11111111','E0001','G0001','O0001','S'),"
                " ('00000002','LUIS PAZ','22222222','E0001','G0002','O0001','S'),"
                " ('00000003','SIN EMPRESA','33333333','','G0001','O0001','S')");
        // The column list is shared by all the leave rows. A row for a whole day has xx as its
        // hora, a permission by the hour has a real time such as 08:00, and XX in control marks an
        // annulled row.
        const char *leave = "INSERT INTO asiste (codpersona,fecha,hora,estado,control,nombre,codsoc,aempresa,agrupo) VALUES";
        db.exec(QString::fromLatin1(leave)
                + " ('00000001','2024-03-04','xx','V','','ANA TORRES','11111111','E0001','G0001'),"
                  " ('00000001','2024-03-05','xx','V','','ANA TORRES','11111111','E0001','G0001'),"
                  " ('00000002','2024-03-06','08:00','P','','LUIS PAZ','22222222','E0001','G0002'),"    // hour permission
                  " ('00000002','2024-03-07','xx','P','XX','LUIS PAZ','22222222','E0001','G0002'),"     // annulled
                  " ('00000009','2024-03-08','xx','V','','NADIE','99999999','E0001','G0001'),"          // no employee
                  " ('00000001','2024-04-02','xx','V','','ANA TORRES','11111111','E0001','G0001')");    // outside
        // The Sunday row of the 3rd goes in before the Friday row of the 1st, so a listing in
        // insertion order would fail the check on date order.
        db.exec("INSERT INTO incidencia (codpersona,fecha,hora,descripcio,operador) VALUES"
                " ('00000001','2024-03-03','09:15','Autorizo salida temprana','ADMIN'),"   // a Sunday
                " ('00000002','2024-03-01','10:00','Olvido su tarjeta','ADMIN'),"
                " ('00000003','2024-03-02','11:00','Sin empresa','ADMIN'),"
                " ('00000009','2024-03-02','12:00','De nadie','ADMIN')");
    }

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // The base may have skipped the test, and a skip doesn't stop the derived SetUp by itself.
        if (IsSkipped())
            return;
        ctx.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        ctx.CDESTITULO1 = QStringLiteral("INDUSTRIAS DEL SUR");
        ctx.COPERADOR = QStringLiteral("ADMIN");
        ctx.LFIR = true;
        // Each entry is a name padded with blanks and then its code, so the codes line up at the
        // end of the text. The form filters by the code, not by the name.
        ctx.AEMPRESAG = {QStringLiteral("INDUSTRIAS DEL SUR          E0001")};
        ctx.AGRUPOG = {QStringLiteral("ADMINISTRACION              G0001"), QStringLiteral("PLANTA                      G0002")};
        ctx.AOPCIONG = {QStringLiteral("TURNO DIA                   O0001")};
        ctx.ACONCEPTOS = {{QStringLiteral("P"), QStringLiteral("Permiso Personal")},
                          {QStringLiteral("V"), QStringLiteral("Vacaciones")}};
        // The order matters: the tests take row 0 for the concept listing and row 1 for the
        // incidences when they save the printed page.
        ctx.ADATAREP = {catalogueRow(QStringLiteral("LCONC001")), catalogueRow(QStringLiteral("LINCI001"))};
    }

    // Shows the form and sets its dates but doesn't process, so a test can first try printing
    // without data. It can be called again on the same form to move the period.
    template <class Form>
    void period(Form &form, const QDate &start, const QDate &end)
    {
        form.setProgress(&progress);
        form.show();
        form.fechaIni()->setDate(start);
        form.fechaFin()->setDate(end);
    }
    // QVariantList::value gives an invalid value for a column past the end, so a row that is too
    // short yields an empty string and a failed comparison instead of a crash.
    static QStringList column(const QList<QVariantList> &rows, int c)
    {
        QStringList out;
        for (const QVariantList &r : rows)
            out.append(r.value(c).toString());
        return out;
    }

    ReportContext ctx;
    RecordingPresenter presenter;
    velmor::NoProgress progress;
};

TEST_F(LeaveListings, AllConceptsListTheDayLeaveRowsAndOneConceptItsHourPermissionsToo)
{
    tlistconceptos form(ctx);
    EXPECT_EQ(form.conceptCombo()->currentText(), QStringLiteral("Todos"));
    EXPECT_EQ(form.conceptCombo()->itemText(1), QStringLiteral("P   Permiso Personal"));
    period(form, QDate(2024, 3, 1), QDate(2024, 3, 31));

    // Printing before processing must end in a message, with no run handed to the presenter.
    form.fimprimir();
    EXPECT_TRUE(boxes.has("Primero procese los Datos"));
    EXPECT_TRUE(presenter.runs.isEmpty());

    form.mProcesar();
    // Two of the six leave rows remain, both Ana's. Their option O0001 can only come from
    // personal, because the leave rows are inserted without one, and the code V is shown as its
    // name.
    const QList<QVariantList> all = form.core().rows();
    EXPECT_EQ(column(all, 0), (QStringList{"00000001", "00000001"})); // not the hour permission, the annulled row,
                                                                       // the row without employee
    EXPECT_EQ(all.value(0), (QVariantList{"00000001", "ANA TORRES", "11111111", "04/03/2024", "Vacaciones", "E0001",
                                          "G0001", "O0001", ""}));
    // The count is right-aligned to five characters: four blanks and the 2.
    EXPECT_EQ(form.countEdit()->text(), QStringLiteral("    2"));
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("Personal "));

    form.fimprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, QStringLiteral("Reporte de Conceptos Asociados"));
    const ReportDataSet *header = dataSet(run, "oDataSet0");
    ASSERT_NE(header, nullptr);
    // The position is looked up once and used again for the second run, as both headers have the
    // same layout. The field must directly follow opcion.
    const int concepto = header->fieldIndex(QStringLiteral("concepto"));
    ASSERT_EQ(concepto, header->fieldIndex(QStringLiteral("opcion")) + 1);
    EXPECT_EQ(header->value(0, concepto).toString(), QStringLiteral("TODOS"));
    EXPECT_EQ(dataSet(run, "oDataSet")->rowCount(), 2);
    const QString text = pdfText(run.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ANA TORRES"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Concepto: TODOS")));
    screenshots(form, run, ctx.ADATAREP[0]);

    // Choosing one concept also admits its permissions by the hour, so Luis's row of the 6th
    // appears although All left it out. His annulled row of the 7th stays hidden.
    form.conceptCombo()->setCurrentIndex(1); // P
    form.mProcesar();
    EXPECT_EQ(form.core().rows(),
              (QList<QVariantList>{{"00000002", "LUIS PAZ", "22222222", "06/03/2024", "Permiso Personal", "E0001",
                                    "G0002", "O0001", ""}}));
    form.fimprimir();
    ASSERT_EQ(presenter.runs.size(), 2);
    // With a concept chosen the header prints its code P, not the name that the rows show.
    EXPECT_EQ(dataSet(presenter.runs[1], "oDataSet0")->value(0, concepto).toString(), QStringLiteral("P"));

    form.conceptCombo()->setCurrentIndex(0);
    form.grupoCombo()->setCurrentIndex(2); // G0002: Luis has no day leave row
    form.mProcesar();
    EXPECT_TRUE(form.core().rows().isEmpty());
}

TEST_F(LeaveListings, IncidencesOfEmployeesWithACompanyInDateOrderWithTheirWeekday)
{
    TListIncidencias form(ctx);
    period(form, QDate(2024, 3, 1), QDate(2024, 3, 31));
    form.mProcesar();
    const QList<QVariantList> rows = form.core().rows();
    ASSERT_EQ(rows.size(), 2); // not the employee without company, nor the code without employee
    // The weekday is derived from the date: 1 March 2024 is a Friday (VIE) and the 3rd a Sunday
    // (DOM).
    EXPECT_EQ(rows[0], (QVariantList{"VIE", "01/03/2024", "10:00", "00000002", "22222222", "LUIS PAZ",
                                     "Olvido su tarjeta", "ADMIN"}));
    EXPECT_EQ(rows[1].value(0).toString(), QStringLiteral("DOM"));
    EXPECT_EQ(form.totalEdit()->text(), QStringLiteral("    2"));

    form.mImprimir(0);
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto &run = presenter.runs.first();
    EXPECT_EQ(run.title, QStringLiteral("Reporte de Incidencias"));
    // letterFields(8) gives A to H, one letter for each of the eight values in a row.
    EXPECT_EQ(dataSet(run, "oDataSet")->fields, letterFields(8));
    const QString text = pdfText(run.pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Autorizo salida temprana"))) << text.toStdString();
    screenshots(form, run, ctx.ADATAREP[1]);

    // The same form is processed again for a month without incidences. The rows of March must be
    // gone, and a message tells the operator why the listing is empty.
    period(form, QDate(2024, 5, 1), QDate(2024, 5, 31));
    form.mProcesar();
    EXPECT_TRUE(form.core().rows().isEmpty());
    EXPECT_TRUE(boxes.has("No hay datos de Incidencias en ese Periodo"));
}

// Each export through its form's own method, over the rows the listing loaded; no
// toolbar item offers it.
TEST_F(LeaveListings, TheLeaveExportsRunThroughTheirForms)
{
    using Cells = QMap<QString, QString>;
    // The export folder is a program-wide variable, so the test points it into its own directory
    // and clears it at the end, lest later tests inherit it.
    velmor::globals().CEXPORT = dir.file("export");
    tlistconceptos conceptos(ctx);
    period(conceptos, QDate(2024, 3, 1), QDate(2024, 3, 31));
    conceptos.mProcesar();
    EXPECT_FALSE(velmor::reports::test::offersExport(conceptos.toolBar()));
    // A row is read as a map from header to cell, so the headers must match to the character,
    // including the blank that ends "Opcion ".
    const auto vacaciones = velmor::reports::test::readExport(conceptos.fexportar());
    EXPECT_EQ(vacaciones.row(0), (Cells{{"Codigo", "00000001"}, {"Nombre", "ANA TORRES"}, {"DNI", "11111111"},
                                        {"Fecha", "04/03/2024"}, {"Detalle", "Vacaciones"}, {"Empresa", "E0001"},
                                        {"Grupo", "G0001"}, {"Opcion ", "O0001"}}));
    EXPECT_TRUE(boxes.has("Proceso Realizado "));

    TListIncidencias incidencias(ctx);
    period(incidencias, QDate(2024, 3, 1), QDate(2024, 3, 31));
    incidencias.mProcesar();
    EXPECT_FALSE(velmor::reports::test::offersExport(incidencias.toolBar()));
    const auto listed = velmor::reports::test::readExport(incidencias.fexportar());
    EXPECT_EQ(listed.row(0), (Cells{{"Dia", "VIE"}, {"Fecha", "01/03/2024"}, {"Hora", "10:00"}, {"Codigo", "00000002"},
                                    {"DNI", "22222222"}, {"Nombre", "LUIS PAZ"}, {"Incidencia", "Olvido su tarjeta"},
                                    {"Operador", "ADMIN"}}));
    // The title sits inside the table between two row tags. The check is on the raw text because a
    // title is neither a header nor a cell.
    EXPECT_TRUE(listed.text.contains("<TABLE><TR>Reporte de Incidencias en el Personal <TR>"));
    velmor::globals().CEXPORT.clear();
}

} // namespace
