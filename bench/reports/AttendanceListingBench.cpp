// The attendance listing over 31 days of 2,000 employees on the test server: its Procesar
// against the bare joined statement of the same rows (target: at most 2), and the preview
// of its first page against the engine's own render of the same rows (target: at most 1.5).
// Run with the test server's VELMOR_DB_* variables set (as scripts/test sets them):
//   QT_QPA_PLATFORM=offscreen build/bin/bench_attendance_listing

#include "BenchMessages.h"
#include "BenchSupport.h"
#include "RatioReporter.h"
#include "ReportCatalogue.h"
#include "ReportEngine.h"
#include "ReportPrinter.h"
#include "SchemaTables.h"
#include "TemplateFunctions.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "attendance/AttendanceListingStore.h"
#include "attendance/AttendanceRows.h"
#include "attendance/TListIngreso.h"
#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QApplication>
#include <QDateEdit>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velmor;
using namespace velmor::reports;

namespace {

// Runs two pairs of benchmarks over one generated month of attendance. In each pair one side
// drives the real form, and the other goes straight to the store or the renderer with the same
// dates, so the ratio shows what the form adds. They share the database and report context held by
// Setup, which prepare must fill before the benchmarks run and main releases at the end. Each side
// also checks that it got its rows, pages or template, so that an empty result does not pass for a
// fast one.
constexpr int kEmployees = 2000;
const QDate kFirst(2014, 8, 1);
const QDate kLast(2014, 8, 31);

// What the benchmarks share. main resets db before dir, the same order in which the members would
// be destroyed.
struct Setup {
    std::unique_ptr<test::TestWorkDir> dir;
    std::unique_ptr<test::TestDatabase> db;
    ReportContext context;
};

// Built on the first call and kept until the program exits; every caller gets the same object.
Setup &setup()
{
    static Setup s;
    return s;
}

// Counts from zero but numbers from one: code(0) is "00000001" and code(1999) is "00002000".
QString code(int i)
{
    return QString::number(i + 1).rightJustified(8, QLatin1Char('0'));
}

// Creates the tables, then the lookup rows, the staff and 62,000 attendance days, and last fills
// the report context that the forms and the engine benchmark read.
void prepare()
{
    Setup &s = setup();
    s.dir = std::make_unique<test::TestWorkDir>();
    s.db = std::make_unique<test::TestDatabase>(QStringLiteral("lstbench"));
    for (const char *t : {"bpdata", "personal", "horario", "gpempres", "gpgrupo", "gpopcion"})
        test::createTable(*s.db, t);
    s.db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, toleranci1) VALUES ('01','08:00','17:00','00:05')");
    s.db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc, gperuc) VALUES ('EMP01','Empresa Uno SAC','20100000001')");
    s.db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina')");
    s.db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','Lima')");
    QStringList people;
    // arg replaces every occurrence of the lowest numbered placeholder, so the one code fills both
    // the key and the end of the name.
    for (int i = 0; i < kEmployees; ++i)
        people << QStringLiteral("('%1','EMPLEADO %1','%2','S','EMP01','GRU01','OPC01',1500,'01')").arg(code(i)).arg(10000000 + i);
    s.db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo,"
                              " gpopcional, sueldo, horario) VALUES %1")
                   .arg(people.join(',')));
    static const char *kDays[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    QStringList rows;
    // Sends the collected rows as one statement and empties the list. The guard matters for the
    // last call: 2,000 x 31 = 62,000 rows are exactly 124 batches of 500, so nothing is left then,
    // and an INSERT without values would be a syntax error.
    const auto flush = [&] {
        if (rows.isEmpty())
            return;
        s.db->exec(QStringLiteral("INSERT INTO bpdata (codigo, dni, nombre, dia, fecha, ho, entrada, marca1, marca2,"
                                  " marca3, marca4, tar1, tardanza, horas, hed25, horasextra, empresa, grupo, salida)"
                                  " VALUES %1")
                       .arg(rows.join(',')));
        rows.clear();
    };
    for (int i = 0; i < kEmployees; ++i)
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
            // Lateness depends on the employee alone and runs from 0 to 19 minutes: employee index
            // 27 gives 27 % 20 = 7, so "00:07".
            const QString late = QStringLiteral("00:%1").arg(i % 20, 2, 10, QLatin1Char('0'));
            // The args fill %1 to %6 in ascending order, so their sequence must follow the
            // numbering. For index 27 the first mark is "08:07" and both lateness columns hold
            // "00:07". dayOfWeek counts from Monday = 1, hence the - 1: 1 August 2014, a Friday,
            // takes "Vie".
            rows << QStringLiteral("('%1','%2','EMPLEADO %1','%3','%4','01','08:00','08:%5','12:00','13:00','17:00',"
                                   "'%6','%6','08:00','00:30','00:30','EMP01','GRU01','17:00')")
                        .arg(code(i))
                        .arg(10000000 + i)
                        .arg(QLatin1String(kDays[d.dayOfWeek() - 1]), d.toString(Qt::ISODate))
                        .arg(i % 20, 2, 10, QLatin1Char('0'))
                        .arg(late);
            if (rows.size() == 500)
                flush();
        }
    flush();
    s.db->writeConnectionFile();

    s.context.CVERSION = QStringLiteral("Velmor 5.0");
    s.context.CDESTITULO1 = QStringLiteral("EMPRESA DE PRUEBA");
    s.context.LFIR = true;
    // The macro must expand to a string literal, as it is joined to "/normal" at compile time. If
    // the templates cannot be read, ADATAREP is left as it was, and engineFirstPage stops with an
    // error when it does not find its template.
    const auto templates = readTemplateSources(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal"));
    if (templates)
        s.context.ADATAREP = *templates;
}

// The same dates that the form benchmarks set in their date fields, so both sides of a pair cover
// the same days.
ListingQuery period()
{
    return ListingQuery{kFirst, kLast, {}, {}, {}};
}

// A presenter that shows the first page (painted into a picture, as the preview does).
class FirstPagePresenter : public ReportPresenter {
public:
    // Registers itself for as long as it lives, so it has to exist before mImprimir is called. The
    // destructor clears the registration and does not bring back an earlier presenter.
    FirstPagePresenter() { setReportPresenter(this); }
    ~FirstPagePresenter() override { setReportPresenter(nullptr); }
    void preview(ReportEngine &, const RenderedReport &report) override { pages = paintFirstPage(report); }
    void design(ReportEngine &) override {}

    // Static so that engineFirstPage can paint with the same code without registering a presenter;
    // both sides then carry the same painting cost. Returns the number of pages in the whole
    // report, though just the first is painted.
    static int paintFirstPage(const RenderedReport &report)
    {
        // 297 mm x 210 mm at 100 dots per 25.4 mm comes to 1169 x 827 pixels; the same 100 / 25.4
        // is passed to paintPage below.
        QImage image(1169, 827, QImage::Format_RGB32); // A4 landscape at 100 dpi
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, report, 0, 100 / 25.4, 100 / 25.4);
        return static_cast<int>(report.pages.size());
    }
    // Stays 0 until a preview arrives, which is how previewFirstPage notices that none did.
    int pages = 0;
};

// The form is built and shown once, before the clock starts, so a pass covers setting the dates
// and processing them.
void procesar(benchmark::State &state)
{
    TListIngreso form(setup().context);
    NoProgress quiet;
    form.setProgress(&quiet);
    form.show();
    for (auto _ : state) {
        form.fechaIni()->setDate(kFirst);
        form.fechaFin()->setDate(kLast);
        form.mProcesar();
        // One row per employee and day: 2,000 x 31 = 62,000.
        if (form.core().rows().size() != kEmployees * 31)
            state.SkipWithError("the listing does not hold every day");
    }
    state.counters["rows"] = static_cast<double>(form.core().rows().size());
}

// Calls the store without a form; the time includes reading all the rows into variant lists, not
// just running the statement.
void bareQuery(benchmark::State &state)
{
    TModulo db;
    attendance::AttendanceListingStore store(db);
    for (auto _ : state) {
        const QList<QVariantList> rows = store.attendanceDays(period());
        if (rows.size() != kEmployees * 31)
            state.SkipWithError("the statement does not return every day");
        benchmark::DoNotOptimize(rows.size());
    }
}

void previewFirstPage(benchmark::State &state)
{
    TListIngreso form(setup().context);
    NoProgress quiet;
    form.setProgress(&quiet);
    form.show();
    form.fechaIni()->setDate(kFirst);
    form.fechaFin()->setDate(kLast);
    // Processed once ahead of the loop, so the timed part starts from rows already loaded.
    form.mProcesar();
    FirstPagePresenter presenter;
    for (auto _ : state) {
        // Cleared in each pass, or the count from an earlier preview would hide one that failed to
        // appear.
        presenter.pages = 0;
        form.mImprimir(0);
        if (presenter.pages == 0)
            state.SkipWithError("nothing was previewed");
    }
    state.counters["pages"] = presenter.pages;
}

// Rows are fetched and converted before the loop, as the form has them ready too. Each pass parses
// the template, renders the whole report and paints its first page.
void engineFirstPage(benchmark::State &state)
{
    TModulo db;
    attendance::AttendanceListingStore store(db);
    const QList<QVariantList> rows = attendance::attendanceRows(store.attendanceDays(period()));
    const ReportRow *row = findReportByCode(setup().context.ADATAREP, QStringLiteral("LINGI001"));
    if (!row) {
        state.SkipWithError("no LINGI001 template");
        return;
    }
    HeaderDataSet header = HeaderDataSet::listing(setup().context, kFirst, kLast, {}, {}, {});
    // The title has to be added before the data sets below take the header's fields and row.
    header.appendTitle(row->title);
    // The concept set has its fields but no rows.
    const QList<ReportDataSet> sets{
        ReportDataSet{QString::fromLatin1(kRowDataSet), attendance::attendanceFields(), rows},
        ReportDataSet{QString::fromLatin1(kHeaderDataSet), header.fields, {header.row}},
        ReportDataSet{QString::fromLatin1(kConceptDataSet), conceptFields(), {}}};
    // Used just as the holder of the template functions, which each renderer in the loop is given.
    ReportEngine functions;
    registerTemplateFunctions(functions);
    int pages = 0;
    for (auto _ : state) {
        const RenderedReport report = ReportRenderer(ReportTemplate::parse(row->templateText), sets, functions.functions()).run();
        pages = FirstPagePresenter::paintFirstPage(report);
    }
    state.counters["pages"] = pages;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which reads the variable as it starts; a platform chosen by
    // the caller wins.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bench::EndOnStop endOnStop; // a failed statement ends the run with its message
    if (!bench::testServerConfigured())
        return 1;
    prepare();
    // Fixed counts add "/iterations:3" or "/iterations:2" to the run names. The lookups at the end
    // spell these out in full, so a changed count or size must be changed there as well.
    benchmark::RegisterBenchmark("Procesar/2000x31", procesar)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareJoinedQuery/2000x31", bareQuery)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PreviewFirstPage/2000x31", previewFirstPage)->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EngineRender/2000x31", engineFirstPage)->Iterations(2)->Unit(benchmark::kMillisecond);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    // Gives -1 when either run is absent or the divisor is zero, so a printed -1.00 means that
    // there was no measurement.
    const auto ratio = [&t](const char *a, const char *b) {
        const auto x = t.find(a), y = t.find(b);
        return x != t.end() && y != t.end() && y->second > 0 ? x->second / y->second : -1.0;
    };
    std::printf("Procesar / bare joined query: %.2f (target: at most 2)\n",
                ratio("Procesar/2000x31/iterations:3", "BareJoinedQuery/2000x31/iterations:3"));
    std::printf("preview of the first page / engine render: %.2f (target: at most 1.5)\n",
                ratio("PreviewFirstPage/2000x31/iterations:2", "EngineRender/2000x31/iterations:2"));
    // The static Setup outlives the application object, so the database is closed here, while Qt
    // is still running.
    setup().db.reset();
    setup().dir.reset();
    benchmark::Shutdown();
    return 0;
}
