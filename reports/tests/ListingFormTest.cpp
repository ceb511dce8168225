/*
 * Drives a listing form as a user would, through its dates, combos, menus and actions, and checks
 * the rows, message boxes and print runs that result. Two subclasses of TListadoBase supply the
 * statement: one makes up rows in memory, the other reads a table through the form's own database
 * object. The settings and context built here decide which menus and combo items a form gets, so
 * tests that need others change them before constructing it. Printing needs rows, so the tests set
 * the start date, then the end date, call mProcesar and print last.
 */
#include "PdfText.h"
#include "RecordingMessages.h"
#include "RecordingPresenter.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "db/TModulo.h"
#include "listing/TListadoBase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

// The header fields come from the one-row data set oDataSet0, the detail line from the listing
// rows in oDataSet, whose columns are addressed as A, B and C. %1 and %2 are filled by
// templateRow, so a template's text carries its own code and can be told apart once written to
// disk.
const QString kTemplate = QStringLiteral(R"(<report code="%1" title="%2">
  <pageHeader height="12">
    <text x="0" y="0" w="190" h="6">[oDataSet0.titulo1] [oDataSet0.empresa]/[oDataSet0.grupo]/[oDataSet0.opcion]</text>
    <text x="0" y="6" w="190" h="6">Del [oDataSet0.fechainicio] al [oDataSet0.fechafin]</text>
  </pageHeader>
  <data dataset="oDataSet"><detail height="5"><text x="0" y="0" w="100" h="5">[oDataSet.A] [oDataSet.B] [oDataSet.C]</text></detail></data>
</report>)");

// The two-argument arg() replaces %1 and %2 in a single pass, so a percent sign inside the code or
// title would not be taken for a placeholder.
ReportRow templateRow(const QString &code, const QString &title)
{
    return ReportRow{code, title, kTemplate.arg(code, title), QStringLiteral("1"), QStringLiteral("0"), {}, {}};
}

// Each test works on a fresh value of this, so emptying or replacing a list in one test does not
// reach the others.
ReportContext context()
{
    ReportContext c;
    c.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    c.CDESTITULO1 = QStringLiteral("INDUSTRIAS DEL SUR");
    c.LFIR = true;
    // Combo items are a description padded with blanks and followed by a five-character code. The
    // form passes on just those last five characters, so "PLANTA ... G0002" must become the filter
    // G0002.
    c.AEMPRESAG = {QStringLiteral("INDUSTRIAS DEL SUR          E0001")};
    c.AGRUPOG = {QStringLiteral("ADMINISTRACION              G0001"), QStringLiteral("PLANTA                      G0002")};
    c.AOPCIONG = {QStringLiteral("TURNO DIA                   O0001")};
    c.ADATAREP = {templateRow(QStringLiteral("LPRUE001"), QStringLiteral("Listado de prueba"))};
    // The codes skip RELPRUE002 on purpose: a menu that builds codes from item numbers and one
    // that goes by title behave differently on this gap.
    c.ADATAREPS = {templateRow(QStringLiteral("RELPRUE001"), QStringLiteral("Especial uno")),
                   templateRow(QStringLiteral("RELPRUE003"), QStringLiteral("Especial tres"))};
    c.AAYUDAS = {QStringLiteral("Reporte de Prueba")};
    return c;
}

// printCode has to name a row of the context's ADATAREP, and specialPrefix has to match the start
// of the codes in ADATAREPS, for the print and special menu tests to find their templates.
ListingSettings settings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado de Prueba");
    s.statusText = QStringLiteral("Listado de Prueba ");
    // Differs from the entry in AAYUDAS in its capitals, so the help test also shows that the
    // topic is matched without regard to case.
    s.helpTopic = QStringLiteral("reporte de prueba");
    s.specialPrefix = QStringLiteral("RELPRUE");
    s.columns = {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Dato")};
    s.printCode = QStringLiteral("LPRUE001");
    s.print.previewTitle = QStringLiteral("Reporte de Prueba");
    s.print.errorText = QStringLiteral("Error al Listar el Reporte");
    return s;
}

// A listing whose statement returns one row per day of the period and records its query.
class TestListing : public TListadoBase {
public:
    // The member m_progress is already constructed when the body runs, so the form gets the
    // address of a live object.
    TestListing(const ListingSettings &s, const ReportContext &c) : TListadoBase(s, c) { setProgress(&m_progress); }
    ListingQuery lastQuery;
    int closes = 0;

protected:
    QList<QVariantList> runStatement(const ListingQuery &q, velmor::Progress &) override
    {
        lastQuery = q;
        QList<QVariantList> rows;
        // Both ends of the period are included: 1 to 3 March gives three rows. A start after the
        // end gives none, and equal dates give one.
        for (QDate d = q.start; d <= q.end; d = d.addDays(1))
            rows.append({d.toString(QStringLiteral("yyyyMMdd")), QStringLiteral("EMPLEADO"), q.grupo});
        return rows;
    }
    // Replaces the base's closing step with a counter, so a test can tell that it ran exactly
    // once.
    void mCerrar() override { ++closes; }

private:
    velmor::NoProgress m_progress;
};

// The data access of a listing over a table of days: the rows of the period, of the
// chosen group when there is one.
class DayStore {
public:
    explicit DayStore(velmor::TModulo &db) : m_db(db) {}
    QList<QVariantList> rows(const ListingQuery &q)
    {
        // BETWEEN includes both dates. The day is formatted as yyyyMMdd text, the same form
        // TestListing produces, so both listings hand the grid alike first columns.
        QString sql = QStringLiteral("SELECT DATE_FORMAT(dia, '%Y%m%d'), nombre, grupo FROM dias WHERE dia BETWEEN ? AND ?");
        QVariantList params{q.start, q.end};
        // The condition and its parameter are added together, after the two dates, because the
        // placeholders are filled by position. An empty group means no restriction.
        if (!q.grupo.isEmpty()) {
            sql += QStringLiteral(" AND grupo = ?");
            params.append(q.grupo);
        }
        return m_db.QuerySELECT(sql + QStringLiteral(" ORDER BY dia"), params);
    }

private:
    velmor::TModulo &m_db;
};

// Runs its query on oSqlopciones, the form's own database object, so a test can follow that
// object's connection while the form is used and closed.
class StoredListing : public TListadoBase {
public:
    StoredListing(const ListingSettings &s, const ReportContext &c) : TListadoBase(s, c) { setProgress(&m_progress); }

protected:
    QList<QVariantList> runStatement(const ListingQuery &q, velmor::Progress &) override
    {
        return DayStore(oSqlopciones).rows(q);
    }

private:
    velmor::NoProgress m_progress;
};

// googletest builds a new fixture for each test, so the recorders start empty and changes to ctx
// stay within one test.
class ListingForm : public testing::Test {
protected:
    velmor::test::TestWorkDir dir;
    velmor::test::RecordingMessages messages;
    RecordingPresenter presenter;
    ReportContext ctx = context();
};

TEST_F(ListingForm, StartsWithTheLastThirtyDaysAndEverySeleccioneItem)
{
    TestListing form(settings(), ctx);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Velmor Duv - 4.0.0.13  - Listado de Prueba"));
    EXPECT_EQ(form.fechaFin()->date(), QDate::currentDate());
    EXPECT_EQ(form.fechaIni()->date(), QDate::currentDate().addDays(-30));
    EXPECT_EQ(form.empresaCombo()->currentText(), QStringLiteral("Seleccione Empresa"));
    // One "Seleccione" item plus the two groups of the context. Index 0 is therefore no filter and
    // index 2 is G0002.
    EXPECT_EQ(form.grupoCombo()->count(), 3);
    EXPECT_EQ(form.opcionCombo()->currentText(), QStringLiteral("Seleccione Opcion"));

    form.fechaIni()->setDate(QDate(2024, 2, 10)); // a new start moves the end 30 days on
    // 2024 is a leap year: 19 days lead from 10 to 29 February, and the other 11 end on 11 March.
    EXPECT_EQ(form.fechaFin()->date(), QDate(2024, 3, 11));

    EXPECT_FALSE(form.filterEdit()->isVisibleTo(&form));
    form.filterCheck()->setChecked(true);
    EXPECT_TRUE(form.filterEdit()->isVisibleTo(&form));
    EXPECT_EQ(form.filterCheck()->text(), QStringLiteral("Filtro Especial "));
}

TEST_F(ListingForm, ProcesarAcceptsThirtyOneDaysAndRefusesLongerOrReversedPeriods)
{
    TestListing form(settings(), ctx);
    form.show();
    struct Case {
        QDate start, end;
        bool accepted;
    };
    // The limit is on the difference between the dates, not on the number of days listed: a
    // difference of 30 passes with 31 rows, and a difference of 31 is refused.
    for (const Case &c : {Case{QDate(2024, 1, 1), QDate(2024, 1, 31), true},  // end - start = 30
                          Case{QDate(2024, 1, 1), QDate(2024, 2, 1), false},  // 32 days
                          Case{QDate(2024, 1, 10), QDate(2024, 1, 9), false}, // end before start
                          Case{QDate(2024, 1, 5), QDate(2024, 1, 5), true}}) {
        messages.clear();
        // Plants one old row, which a refused period must leave in place and an accepted one must
        // replace.
        form.core().setRows({{QStringLiteral("anterior")}});
        // The start goes first because changing it moves the end 30 days on. Set the other way
        // round, the end under test would be overwritten.
        form.fechaIni()->setDate(c.start);
        form.fechaFin()->setDate(c.end);
        form.mProcesar();
        if (c.accepted) {
            EXPECT_TRUE(messages.boxes().isEmpty());
            EXPECT_EQ(form.core().rows().size(), c.start.daysTo(c.end) + 1);
            // The total is right-aligned in five characters, so 31 rows show as three blanks and
            // "31".
            EXPECT_EQ(form.totalEdit()->text(), QStringLiteral("%1").arg(c.start.daysTo(c.end) + 1, 5));
            EXPECT_EQ(form.grid()->model()->rowCount(), c.start.daysTo(c.end) + 1);
        } else {
            ASSERT_EQ(messages.boxes().size(), 1);
            EXPECT_EQ(messages.boxes().first().kind, QStringLiteral("info"));
            EXPECT_EQ(messages.boxes().first().text, QStringLiteral("Ingrese de Manera Correcta el Rango de fechas"));
            EXPECT_EQ(form.core().rows().size(), 1); // the grid keeps what it had
        }
    }
}

TEST_F(ListingForm, FiltersPassTheirLastFiveCharactersAndPrintWithTodosForTheOthers)
{
    TestListing form(settings(), ctx);
    form.show();
    form.grupoCombo()->setCurrentIndex(2);
    form.fechaIni()->setDate(QDate(2024, 3, 1));
    form.fechaFin()->setDate(QDate(2024, 3, 3));
    form.mProcesar();
    EXPECT_EQ(form.lastQuery.grupo, QStringLiteral("G0002"));
    EXPECT_TRUE(form.lastQuery.empresa.isEmpty());
    form.mImprimir();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto *header = presenter.runs.first().dataSet(QStringLiteral("oDataSet0"));
    ASSERT_NE(header, nullptr);
    const QVariantList row = header->rows.first();
    EXPECT_EQ(row.at(header->fieldIndex(QStringLiteral("empresa"))), QVariant(QStringLiteral("TODOS")));
    EXPECT_EQ(row.at(header->fieldIndex(QStringLiteral("grupo"))), QVariant(QStringLiteral("G0002")));
    EXPECT_EQ(row.at(header->fieldIndex(QStringLiteral("opcion"))), QVariant(QStringLiteral("TODOS")));
    const QString text = pdfText(presenter.runs.first().pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("INDUSTRIAS DEL SUR TODOS/G0002/TODOS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Del 01/03/2024 al 03/03/2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("20240303 EMPLEADO G0002")));
}

// Without a call to mProcesar the grid has no rows. Both print paths must then return quietly,
// before the template file is written and without a message box.
TEST_F(ListingForm, PrintingAnEmptyGridWritesNoTemplateFileAndStartsNoEngine)
{
    TestListing form(settings(), ctx);
    form.show();
    form.mImprimir();
    form.mReporteEspecializado(1);
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(kTemplateFile)));
    EXPECT_TRUE(presenter.runs.isEmpty());
    EXPECT_TRUE(messages.boxes().isEmpty());
}

TEST_F(ListingForm, SpecialItemsAreNumberedAndAGapInTheCodesPrintsNothing)
{
    TestListing form(settings(), ctx);
    form.show();
    ASSERT_NE(form.specialAction(), nullptr);
    ASSERT_EQ(form.specialMenu()->actions().size(), 2);
    EXPECT_EQ(form.specialMenu()->actions().at(1)->text(), QStringLiteral("Reporte Especializado 2"));
    form.fechaIni()->setDate(QDate(2024, 3, 1));
    form.fechaFin()->setDate(QDate(2024, 3, 2));
    form.mProcesar();
    // The numbered menu derives the code from the position, so the second item asks for 002 even
    // though the second row in the context is 003.
    form.specialMenu()->actions().at(1)->trigger(); // RELPRUE002 does not exist
    EXPECT_TRUE(presenter.runs.isEmpty());
    form.specialMenu()->actions().at(0)->trigger();
    ASSERT_EQ(presenter.runs.size(), 1);
    // The run is titled with the preview title from the settings, not with the row's own "Especial
    // uno".
    EXPECT_EQ(presenter.runs.first().title, QStringLiteral("Reporte de Prueba"));

    ReportContext none = ctx;
    none.ADATAREPS.clear();
    TestListing plain(settings(), none);
    plain.show();
    EXPECT_EQ(plain.specialAction(), nullptr);
}

TEST_F(ListingForm, ATitleDrivenSpecialMenuPrintsByTitleAndCanOpenTheDesigner)
{
    ListingSettings s = settings();
    s.specialByTitle = true;
    s.specialDesign = true;
    TestListing form(s, ctx);
    form.show();
    ASSERT_NE(form.specialMenu(), nullptr);
    ASSERT_EQ(form.specialMenu()->actions().size(), 2);
    // Items now carry the titles of the rows, so the second one leads to RELPRUE003, which the
    // numbered menu cannot reach.
    EXPECT_EQ(form.specialMenu()->actions().at(1)->text(), QStringLiteral("Especial tres"));
    form.fechaIni()->setDate(QDate(2024, 3, 1));
    form.fechaFin()->setDate(QDate(2024, 3, 1));
    form.mProcesar();
    form.specialMenu()->actions().at(1)->trigger();
    ASSERT_EQ(presenter.runs.size(), 1);
    EXPECT_TRUE(presenter.runs.first().designed);
    // The template file stays on disk after the run. Its text contains the code from the report
    // element, which proves which row was written.
    QFile written(QString::fromLatin1(kTemplateFile));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("RELPRUE003"));
}

TEST_F(ListingForm, HelpIsOfferedOnlyForAnExistingTopicAndSalirClosesTheForm)
{
    QString opened;
    // The lambda holds a reference to the local string, which is declared before the form and so
    // outlives it.
    ctx.openHelp = [&opened](QWidget *, const QString &topic, const QString &) { opened = topic; };
    TestListing form(settings(), ctx);
    form.show();
    ASSERT_NE(form.helpAction(), nullptr);
    form.helpAction()->trigger();
    EXPECT_EQ(opened, QStringLiteral("reporte de prueba"));
    form.fsalir();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.closes, 1);

    ReportContext noHelp = ctx;
    noHelp.AAYUDAS.clear();
    TestListing other(settings(), noHelp);
    other.show();
    EXPECT_EQ(other.helpAction(), nullptr);
}

TEST_F(ListingForm, TheStatementRunsThroughTheFormsDatabaseObjectAndClosingDisconnectsIt)
{
    if (!velmor::test::serverConfigured())
        GTEST_SKIP() << "VELMOR_DB_HOST is not set; run through scripts/test";
    velmor::test::TestDatabase db(QStringLiteral("lstfrm"));
    db.exec(QStringLiteral("CREATE TABLE dias (dia date, nombre varchar(20), grupo char(5))"));
    // Two rows lie just outside the period of 1 to 3 March and one inside it belongs to G0001.
    // Filtering by G0002 must leave UNO and TRES.
    db.exec(QStringLiteral("INSERT INTO dias VALUES ('2024-02-29', 'ANTES', 'G0002'), ('2024-03-01', 'UNO', 'G0002'), "
                           "('2024-03-02', 'DOS', 'G0001'), ('2024-03-03', 'TRES', 'G0002'), ('2024-03-04', 'DESPUES', 'G0002')"));
    db.writeConnectionFile();
    // Three ways to close a dialog that take different routes through Qt. Each gets a new form and
    // must end with the connection closed. The text names the failing route in the output.
    const std::pair<const char *, std::function<void(StoredListing &)>> closers[] = {
        {"Salir", [](StoredListing &f) { f.fsalir(); }},
        {"the window", [](StoredListing &f) { f.close(); }},
        {"Esc", [](StoredListing &f) { f.reject(); }},
    };
    for (const auto &[how, closeForm] : closers) {
        StoredListing form(settings(), ctx);
        form.show();
        form.grupoCombo()->setCurrentIndex(2); // G0002
        form.fechaIni()->setDate(QDate(2024, 3, 1));
        form.fechaFin()->setDate(QDate(2024, 3, 3));
        form.mProcesar();
        ASSERT_EQ(form.core().rows().size(), 2) << how;
        EXPECT_EQ(form.core().rows().at(1).at(0).toString(), QStringLiteral("20240303"));
        EXPECT_EQ(form.core().rows().at(1).at(1).toString(), QStringLiteral("TRES"));
        // The connection is still open after mProcesar, so the check after closing shows that
        // closing ended it.
        EXPECT_TRUE(form.oSqlopciones.lConnected) << how;
        closeForm(form);
        EXPECT_FALSE(form.isVisible()) << how;
        EXPECT_FALSE(form.oSqlopciones.lConnected) << how;
    }
    EXPECT_TRUE(messages.boxes().isEmpty());
}

TEST_F(ListingForm, AFailedPrintShowsTheFormsBoxAndClosesTheForm)
{
    // Replaced before the form is constructed. The text is well-formed XML but has an unknown
    // element, so the failure comes from printing and not from a lack of rows.
    ctx.ADATAREP.first().templateText = QStringLiteral("<report><nada/></report>");
    TestListing form(settings(), ctx);
    form.show();
    form.fechaIni()->setDate(QDate(2024, 3, 1));
    form.fechaFin()->setDate(QDate(2024, 3, 1));
    form.mProcesar();
    form.mImprimir();
    ASSERT_EQ(messages.boxes().size(), 1);
    EXPECT_EQ(messages.boxes().first().text, QStringLiteral("Error al Listar el Reporte"));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ListingForm, TitleDrivenMenusOfferTheTitlesOfTheirPrefixesAndPutTheTitleInTheHeader)
{
    // The third row matches neither LINGE nor LINGI, so it must stay out of the menu, leaving two
    // items.
    ctx.ADATAREP = {templateRow(QStringLiteral("LINGE001"), QStringLiteral("Marcas de ingreso")),
                    templateRow(QStringLiteral("LINGI001"), QStringLiteral("Ingresos detallados")),
                    templateRow(QStringLiteral("LTARD001"), QStringLiteral("Tardanzas"))};
    ListingSettings s = settings();
    s.titlePrefixes = {QStringLiteral("LINGE"), QStringLiteral("LINGI")};
    s.titleInHeader = true;
    TestListing form(s, ctx);
    form.show();
    ASSERT_NE(form.printMenu(), nullptr);
    ASSERT_EQ(form.printMenu()->actions().size(), 2);
    EXPECT_EQ(form.printMenu()->actions().at(1)->text(), QStringLiteral("Ingresos detallados"));
    form.fechaIni()->setDate(QDate(2024, 3, 1));
    form.fechaFin()->setDate(QDate(2024, 3, 1));
    form.mProcesar();
    form.printMenu()->actions().at(1)->trigger();
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto *header = presenter.runs.first().dataSet(QStringLiteral("oDataSet0"));
    ASSERT_NE(header, nullptr);
    // titleInHeader puts the title in the last of the 14 header fields, and it is the title of the
    // item chosen.
    EXPECT_EQ(header->fields.size(), 14);
    EXPECT_EQ(header->rows.first().last(), QVariant(QStringLiteral("Ingresos detallados")));
}

} // namespace
