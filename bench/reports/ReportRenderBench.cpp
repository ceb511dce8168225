// A 5,000-row, 10-column listing rendered to PDF by the report engine, against the same
// rows printed by QTextDocument from an HTML table. Prints pages per second for both and
// the ratio of their times (the engine should take at most 1.5 times as long).
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_reports
#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmor::reports;

namespace {

// Renders one generated listing to PDF in two ways. Each benchmark builds its input once, then
// times every iteration from source text to written file: parsing, layout and output. Both add
// their elapsed time and run count to the globals, and main divides the two means after the
// library has finished its runs.
constexpr int kRows = 5000;
constexpr int kColumns = 10;

// Google Benchmark may call a function several times while it looks for an iteration count, and
// these totals include those trial runs. Only the mean per run is comparable between the two
// sides, not the sums.
double g_engineSeconds = 0, g_documentSeconds = 0;
int g_engineRuns = 0, g_documentRuns = 0;

// Cells depend only on row and column index, so both benchmarks get equal data. Row 25 starts with
// 00000026 and EMPLEADO 25, and its column 3 is 04:15, from 28 % 24 and 75 % 60.
QList<QVariantList> rows()
{
    QList<QVariantList> out;
    out.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        QVariantList row;
        row.append(QStringLiteral("%1").arg(r + 1, 8, 10, QLatin1Char('0')));
        row.append(QStringLiteral("EMPLEADO %1").arg(r));
        for (int c = 2; c < kColumns; ++c)
            row.append(QStringLiteral("%1:%2").arg((r + c) % 24, 2, 10, QLatin1Char('0')).arg((r * c) % 60, 2, 10, QLatin1Char('0')));
        out.append(row);
    }
    return out;
}

// Fields are named by letter, A for column 0 to J for column 9, and must match the names given to
// the data set in BM_EngineListingToPdf. The width of 190 is A4's 210 mm less two margins of 10,
// so a column takes 19 and column 3 starts at 57.
QString listingTemplate()
{
    QString cells;
    QString captions;
    const double width = 190.0 / kColumns;
    for (int c = 0; c < kColumns; ++c) {
        const QString field = QChar(u'A' + c);
        cells += QStringLiteral("<text x=\"%1\" y=\"0\" w=\"%2\" h=\"5\">[oDataSet.%3]</text>").arg(c * width).arg(width).arg(field);
        captions += QStringLiteral("<text x=\"%1\" y=\"6\" w=\"%2\" h=\"5\" bold=\"true\">%3</text>").arg(c * width).arg(width).arg(field);
    }
    return QStringLiteral("<report><page size=\"A4\" margins=\"10\"/><font size=\"8\"/>"
                          "<pageHeader height=\"12\"><text x=\"0\" y=\"0\" w=\"190\" h=\"6\" bold=\"true\">Listado</text>%1</pageHeader>"
                          "<data dataset=\"oDataSet\"><detail height=\"5\">%2</detail></data>"
                          "<pageFooter height=\"6\"><text x=\"0\" y=\"0\" w=\"190\" h=\"6\" align=\"center\">Pagina [Page] de [TotalPages]</text></pageFooter>"
                          "</report>")
        .arg(captions, cells);
}

// Cell text goes in unescaped, which holds while rows() yields only letters, digits, spaces and
// colons. QTextDocument repeats the thead row on each page, the counterpart of the template's
// pageHeader.
QString htmlTable(const QList<QVariantList> &data)
{
    QString html = QStringLiteral("<html><body style=\"font-size:8pt\"><h3>Listado</h3><table border=\"0\" cellspacing=\"0\" width=\"100%\"><thead><tr>");
    for (int c = 0; c < kColumns; ++c)
        html += QStringLiteral("<th>%1</th>").arg(QChar(u'A' + c));
    html += QStringLiteral("</tr></thead>");
    for (const QVariantList &row : data) {
        html += QStringLiteral("<tr>");
        for (const QVariant &v : row)
            html += QStringLiteral("<td>") + v.toString() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

void BM_EngineListingToPdf(benchmark::State &state)
{
    const QList<ReportDataSet> sets{ReportDataSet{QStringLiteral("oDataSet"),
                                                  {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, rows()}};
    const QString text = listingTemplate();
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const RenderedReport report = ReportRenderer(ReportTemplate::parse(text), sets, {}).run();
        writePdf(report, dir.filePath(QStringLiteral("engine.pdf")), QStringLiteral("Listado"));
        g_engineSeconds += timer.nsecsElapsed() / 1e9;
        ++g_engineRuns;
        pages = static_cast<int>(report.pages.size());
    }
    state.counters["pages"] = pages;
    // A rate counter is divided by the measured time, so one run's pages are multiplied by the
    // iterations: 100 pages over 4 iterations in 2 seconds give 200.
    state.counters["pages_per_second"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_QTextDocumentHtmlToPdf(benchmark::State &state)
{
    const QString html = htmlTable(rows());
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTextDocument document;
        document.setHtml(html);
        QPdfWriter writer(dir.filePath(QStringLiteral("document.pdf")));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter));
        writer.setResolution(600);
        // With a page size set, print keeps the document's own pagination, and pageCount below
        // counts those same pages.
        document.setPageSize(writer.pageLayout().paintRectPoints().size());
        document.print(&writer);
        g_documentSeconds += timer.nsecsElapsed() / 1e9;
        ++g_documentRuns;
        pages = document.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_second"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EngineListingToPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QTextDocumentHtmlToPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // QApplication chooses its platform plugin when constructed, so the default must be in the
    // environment before that. A value already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter on the command line can leave one side without runs, and its mean would
    // divide by zero.
    if (g_engineRuns > 0 && g_documentRuns > 0) {
        const double ratio = (g_engineSeconds / g_engineRuns) / (g_documentSeconds / g_documentRuns);
        std::printf("engine / QTextDocument time ratio: %.2f (target: at most 1.5)\n", ratio);
    }
    return 0;
}
