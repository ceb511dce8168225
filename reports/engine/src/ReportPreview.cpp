#include "ReportPreview.h"

#include "EngineMessages.h"

#include <QAction>
#include <QFileDialog>
#include <QScreen>
#include <QToolBar>

namespace velmor::reports {

ReportPreview::ReportPreview(const RenderedReport &report, const QString &title, int buttons, QWidget *parent)
    : QPrintPreviewDialog(parent), m_report(report), m_title(title)
{
    setWindowTitle(title.isEmpty() ? tr("Vista Previa") : title);
    printer()->setPageLayout(report.pageLayout());
    printer()->setDocName(title);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paintPages);
    // The preview opens over most of the screen, and keeps that share on a larger one, with
    // the page fitted to its width (Qt's preview fits the whole page, which reads small).
    if (const QScreen *s = screen()) {
        const QSize free = s->availableGeometry().size();
        resize(qRound(free.width() * 0.88), qRound(free.height() * 0.9));
    }
    if (QAction *fitWidth = findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();

    QToolBar *bar = findChild<QToolBar *>();
    if (bar) {
        // The dialog's own actions, by their position in its tool bar: the page set-up and
        // print actions are the last two.
        const QList<QAction *> actions = bar->actions();
        for (QAction *a : actions) {
            const QString text = a->text().remove(QLatin1Char('&'));
            if (text.startsWith(QLatin1String("Page setup"), Qt::CaseInsensitive))
                a->setVisible((buttons & PreviewButton::PageSetup) != 0);
            else if (text.compare(QLatin1String("Print"), Qt::CaseInsensitive) == 0)
                a->setVisible((buttons & PreviewButton::Print) != 0);
            else if (text.startsWith(QLatin1String("Zoom"), Qt::CaseInsensitive)
                     || text.startsWith(QLatin1String("Fit"), Qt::CaseInsensitive))
                a->setVisible((buttons & PreviewButton::Zoom) != 0);
        }
        if (buttons & (PreviewButton::Save | PreviewButton::Export)) {
            m_savePdf = bar->addAction(tr("Guardar PDF"));
            m_savePdf->setToolTip(tr("Guardar el reporte como PDF"));
            connect(m_savePdf, &QAction::triggered, this, &ReportPreview::askAndSavePdf);
        }
    }
}

void ReportPreview::paintPages(QPrinter *printer)
{
    paintReport(m_report, *printer);
}

bool ReportPreview::savePdf(const QString &path, QString *why)
{
    return writePdf(m_report, path, m_title, why);
}

void ReportPreview::askAndSavePdf()
{
    QString path = QFileDialog::getSaveFileName(this, tr("Guardar como PDF"), QString(), tr("Documento PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    QString why;
    if (!savePdf(path, &why))
        engineMessage(tr("Error al guardar el reporte en ") + path + QStringLiteral(": ") + why);
}

} // namespace velmor::reports
