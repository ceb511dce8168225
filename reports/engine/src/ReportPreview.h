#pragma once
// The modal preview of a laid-out report: pages, zoom, print and save as PDF, with the
// buttons the button set allows.

#include "PreviewButtons.h"
#include "ReportRenderer.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace velmor::reports {

class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(const RenderedReport &report, const QString &title, int buttons, QWidget *parent = nullptr);

    // Saves the report as PDF at `path`; false when it cannot be written.
    bool savePdf(const QString &path, QString *why = nullptr);
    QAction *savePdfAction() const { return m_savePdf; }

private:
    void paintPages(QPrinter *printer);
    void askAndSavePdf();

    const RenderedReport &m_report;
    QString m_title;
    QAction *m_savePdf = nullptr;
};

} // namespace velmor::reports
