/*
 * Takes the engine from a template file to its outputs: exported PDFs are read back as text,
 * failing writes must leave an earlier file alone, and the preview and designer windows are opened
 * and inspected. Each test writes kListing to a work directory, points an engine at it and calls
 * fill for the data sets it names. The presenter is state shared by the whole program:
 * RecordingPresenter installs itself and clears the setting when destroyed, and the dialog test at
 * the end relies on none being installed.
 */
#include "FormScreenshot.h"
#include "FullDisk.h"
#include "PdfText.h"
#include "ReportEngine.h"
#include "ReportError.h"
#include "ReportPreview.h"
#include "TestWorkDir.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QApplication>
#include <QTimer>
#include <functional>
#include "ReportDesigner.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace velmor::reports;
using velmor::reports::test::pdfPageCount;
using velmor::reports::test::pdfText;

namespace {

// The data sets and field names used here must match those that fill registers.
const char *kListing = R"(<?xml version="1.0" encoding="UTF-8"?>
<report code="LPRUEBA1" title="Prueba">
  <pageHeader height="12">
    <text x="0" y="0" w="120" h="6" bold="true">[oDataSet0.titulo1]</text>
    <text x="0" y="6" w="120" h="6">Del [oDataSet0.fechainicio] al [oDataSet0.fechafin]</text>
  </pageHeader>
  <data dataset="oDataSet">
    <detail height="5">
      <text x="0" y="0" w="30" h="5">[oDataSet.A]</text>
      <text x="30" y="0" w="80" h="5">[oDataSet.B]</text>
    </detail>
  </data>
  <pageFooter height="6"><text x="0" y="0" w="190" h="6" align="center">Pagina [Page] de [TotalPages]</text></pageFooter>
</report>)";

// ASSERT_TRUE needs a function returning void and leaves just this helper, not the calling test.
// The file is closed on return, so the engine then reads the complete text.
void writeTemplate(const QString &path, const char *text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void fill(ReportEngine &engine, int rows)
{
    // The accented name shows that letters outside ASCII survive the way into the PDF and back.
    engine.registerDataSet(QStringLiteral("oDataSet0"),
                           {{QStringLiteral("Compañía Ñandú S.A."), QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024")}},
                           {QStringLiteral("titulo1"), QStringLiteral("fechainicio"), QStringLiteral("fechafin")});
    QList<QVariantList> data;
    // The number is padded with zeros to eight digits, so row 1 holds "00000001" in A and
    // "Empleado 1" in B.
    for (int i = 1; i <= rows; ++i)
        data.append({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("Empleado %1").arg(i)});
    engine.registerDataSet(QStringLiteral("oDataSet"), data, {QStringLiteral("A"), QStringLiteral("B")});
}

TEST(PdfOutput, HoldsTheHeaderFieldsTheRowsAndThePageNumbers)
{
    velmor::test::TestWorkDir dir;
    writeTemplate(dir.file(QStringLiteral("t.xml")), kListing);
    ReportEngine engine;
    engine.setFileName(dir.file(QStringLiteral("t.xml")));
    engine.setTitle(QStringLiteral("Prueba"));
    // 120 rows of 5 mm make 600 mm of detail, enough to need more than one page.
    fill(engine, 120);
    const QString pdf = dir.file(QStringLiteral("out.pdf"));
    engine.exportPdf(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Compañía Ñandú S.A."))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Del 01/03/2024 al 31/03/2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("00000001")));
    EXPECT_TRUE(text.contains(QStringLiteral("Empleado 120")));
    const int pages = pdfPageCount(pdf);
    EXPECT_GT(pages, 1);
    // Both places of %1 take the same number, so this looks for the footer of the last page, such
    // as "Pagina 3 de 3", and ties the printed total to the pages really in the file.
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1 de %1").arg(pages)));
}

TEST(PdfOutput, AFaultyTemplateOrAnUnwritableFileIsReported)
{
    velmor::test::TestWorkDir dir;
    ReportEngine engine;
    // Naming a missing template must not throw by itself; the fault is expected from exportPdf,
    // when the template is needed.
    engine.setFileName(dir.file(QStringLiteral("missing.xml")));
    EXPECT_THROW(engine.exportPdf(dir.file(QStringLiteral("a.pdf"))), ReportError);
    writeTemplate(dir.file(QStringLiteral("t.xml")), kListing);
    engine.setFileName(dir.file(QStringLiteral("t.xml")));
    fill(engine, 1);
    // The template and data are now good, so the missing folder is what remains to cause the
    // fault. The same engine is used on after its first failure.
    EXPECT_THROW(engine.exportPdf(dir.file(QStringLiteral("no/such/folder/a.pdf"))), ReportError);
}

TEST(PdfOutput, AWriteThatFailsOnAFullDiskIsReportedAndLeavesTheEarlierFile)
{
    velmor::test::TestWorkDir dir;
    writeTemplate(dir.file(QStringLiteral("t.xml")), kListing);
    ReportEngine engine;
    engine.setFileName(dir.file(QStringLiteral("t.xml")));
    fill(engine, 40);
    const QString device = velmor::reports::test::fullDeviceLink(dir.file(QStringLiteral("device")), QStringLiteral("a.pdf"));
    // The name is empty when the device could not be made, for example without administrator
    // rights. Stopping here keeps the export from being tried on an empty path.
    ASSERT_FALSE(device.isEmpty());
    EXPECT_THROW(engine.exportPdf(device), ReportError);

    const QString folder = dir.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = QDir(folder).filePath(QStringLiteral("a.pdf"));
    // The earlier file is written before the limit is set, and is what the failed export must not
    // touch.
    writeTemplate(pdf, "earlier");
    {
        // The limit of 1024 bytes is meant to stop the export part way. The block ends its life
        // before the checks below, so the process has its old limit back.
        velmor::reports::test::FileSizeLimit full(1024);
        EXPECT_THROW(engine.exportPdf(pdf), ReportError);
    }
    // A single name in the folder means that no partial or temporary file was left behind.
    EXPECT_EQ(velmor::reports::test::folderEntries(folder), QStringList{QStringLiteral("a.pdf")});
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
}

// Counts what the engine hands over instead of opening windows. The destructor clears the setting
// so that no pointer to a destroyed object remains; two of these must not overlap, since the end
// of one would remove the other.
class RecordingPresenter : public ReportPresenter {
public:
    RecordingPresenter() { setReportPresenter(this); }
    ~RecordingPresenter() override { setReportPresenter(nullptr); }
    void preview(ReportEngine &, const RenderedReport &report) override { pages = int(report.pages.size()); }
    void design(ReportEngine &) override { ++designs; }
    // -1 tells "preview was never called" from a report of no pages.
    int pages = -1;
    int designs = 0;
};

TEST(PdfOutput, ShowReportHandsTheLaidOutReportToThePresenter)
{
    velmor::test::TestWorkDir dir;
    writeTemplate(dir.file(QStringLiteral("t.xml")), kListing);
    // It has to exist before showReport: with no presenter installed, the engine opens a modal
    // preview that would wait for someone to close it.
    RecordingPresenter presenter;
    ReportEngine engine;
    engine.setFileName(dir.file(QStringLiteral("t.xml")));
    fill(engine, 3);
    engine.showReport();
    EXPECT_EQ(presenter.pages, 1);
    engine.designReport();
    EXPECT_EQ(presenter.designs, 1);
}

TEST(Preview, OffersSaveAsPdfOnlyWhenTheButtonSetAllowsItAndSavesTheReport)
{
    velmor::test::TestWorkDir dir;
    writeTemplate(dir.file(QStringLiteral("t.xml")), kListing);
    ReportEngine engine;
    engine.setFileName(dir.file(QStringLiteral("t.xml")));
    fill(engine, 5);
    const RenderedReport report = engine.render();

    // 121 is 64 + 32 + 16 + 8 + 1, and 1 alone gives no save action further down, so saving
    // depends on the higher bits.
    ReportPreview withSave(report, QStringLiteral("Reporte de Prueba"), 121);
    EXPECT_EQ(withSave.windowTitle(), QStringLiteral("Reporte de Prueba"));
    ASSERT_NE(withSave.savePdfAction(), nullptr);
    withSave.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(withSave.savePdf(dir.file(QStringLiteral("p.pdf"))));
    EXPECT_TRUE(pdfText(dir.file(QStringLiteral("p.pdf"))).contains(QStringLiteral("Empleado 5")));
    withSave.close();

    ReportPreview printOnly(report, QString(), 1);
    // A save action that is not allowed does not exist at all, whereas the print action below
    // exists and is merely hidden.
    EXPECT_EQ(printOnly.savePdfAction(), nullptr);

    // The dialog's own print action follows bit 1 of the button set.
    auto printAction = [](const ReportPreview &p) -> const QAction * {
        // The ampersand marking the shortcut is removed before comparing, so "&Print" matches too.
        // text() returns a copy, so the action keeps its label. Null means that no tool bar has
        // such an action.
        for (const QToolBar *bar : p.findChildren<QToolBar *>())
            for (const QAction *a : bar->actions())
                if (a->text().remove(QLatin1Char('&')) == QLatin1String("Print"))
                    return a;
        return nullptr;
    };
    ASSERT_NE(printAction(printOnly), nullptr);
    EXPECT_TRUE(printAction(printOnly)->isVisible());
    ReportPreview bare(report, QString(), 0);
    ASSERT_NE(printAction(bare), nullptr);
    EXPECT_FALSE(printAction(bare)->isVisible());
}

TEST(Preview, OpensOverMostOfTheScreenWithThePageFittedToItsWidth)
{
    velmor::test::TestWorkDir dir;
    writeTemplate(dir.file(QStringLiteral("t.xml")), kListing);
    ReportEngine engine;
    engine.setFileName(dir.file(QStringLiteral("t.xml")));
    fill(engine, 5);
    const RenderedReport report = engine.render();
    ReportPreview preview(report, QStringLiteral("Reporte de Prueba"), 121);
    EXPECT_THAT(velmor::test::saveScreenshot(preview, QStringLiteral("ReportPreview")), testing::IsEmpty());
    // Three quarters of a screen of 1366 x 768, which integer division makes 1024 x 576.
    EXPECT_GE(preview.width(), 1366 * 3 / 4);
    EXPECT_GE(preview.height(), 768 * 3 / 4);
    auto *pages = preview.findChild<QPrintPreviewWidget *>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // Read before the window is resized, because fitting to the width changes the zoom with the
    // window.
    const qreal opening = pages->zoomFactor();
    // The size the preview used to open with read the page at less than half that zoom.
    preview.resize(752, 515);
    // The resize must reach the page view before its new zoom is read.
    QCoreApplication::processEvents();
    // If the small window showed the page at 0.6, the opening zoom would have to be at least 0.9.
    EXPECT_GE(opening, 1.5 * pages->zoomFactor()) << opening << " against " << pages->zoomFactor();
    preview.close();
}

} // namespace

namespace {

// Closes the first modal dialog of type T that opens, polling briefly; true when it saw one.
template <typename T>
class ModalCloser {
public:
    // Create it before the call that opens the dialog: that call blocks, and the timer fires from
    // the dialog's own event loop.
    explicit ModalCloser(std::function<void(T &)> inspect = {})
    {
        m_timer.setInterval(10);
        // The connection ends with m_timer, a member, so the captured this is not used after the
        // closer is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this, inspect] {
            if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
                seen = true;
                // The dialog is inspected while still open; reject then ends its modal loop and
                // lets the blocked call return.
                if (inspect)
                    inspect(*dialog);
                dialog->reject();
                m_timer.stop();
            } else if (++m_tries > 500) {
                // Polling gives up after about five seconds: 500 tries at 10 ms each.
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    bool seen = false;

private:
    QTimer m_timer;
    int m_tries = 0;
};

TEST(Dialogs, WithoutAnotherPresenterTheReportShowsInAModalPreviewAndTheDesignerOpens)
{
    velmor::test::TestWorkDir dir;
    writeTemplate(dir.file(QStringLiteral("t.xml")), kListing);
    ReportEngine engine;
    engine.setFileName(dir.file(QStringLiteral("t.xml")));
    engine.setTitle(QStringLiteral("Reporte de Faltas"));
    fill(engine, 3);
    {
        QString title;
        // The title is copied out during the inspection, as the dialog may no longer exist when
        // showReport returns.
        ModalCloser<ReportPreview> closer([&title](ReportPreview &p) { title = p.windowTitle(); });
        engine.showReport();
        ASSERT_TRUE(closer.seen);
        EXPECT_EQ(title, QStringLiteral("Reporte de Faltas"));
    }
    {
        // Starts with a text, so the check for an empty problem passes only if the inspection
        // really ran.
        QString problem = QStringLiteral("not seen");
        int pages = 0;
        ModalCloser<ReportDesigner> closer([&](ReportDesigner &d) {
            problem = d.problem();
            pages = d.pageCount();
        });
        engine.designReport();
        ASSERT_TRUE(closer.seen);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        EXPECT_EQ(pages, 1);
    }
}

} // namespace
