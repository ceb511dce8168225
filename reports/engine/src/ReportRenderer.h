#pragma once
// Runs a template over its data sets and lays the result out as pages of positioned
// items; painting them on a printer, the preview or a PDF writer is a separate step.

#include "ReportDataSet.h"
#include "ReportFunction.h"
#include "ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QPagedPaintDevice>
#include <QPainter>
#include <map>
#include <memory>
#include <vector>

namespace velmor::reports {

struct RenderedItem {
    ReportItem::Kind kind = ReportItem::Kind::Text;
    QRectF rect; // mm from the top left corner of the printable area
    QString text; // Text: what is printed; Image: the key of the picture
    int style = 0;
    bool keepAspect = true;
};

struct RenderedPage {
    std::vector<RenderedItem> items;
};

struct RenderedReport {
    std::shared_ptr<const ReportTemplate> layout;
    std::vector<RenderedPage> pages;
    std::map<QString, QImage> images;

    QPageLayout pageLayout() const { return layout->pageLayout(); }
    // The printed texts of one page in the order they were laid out.
    QStringList pageTexts(int page) const;
};

class ReportRenderer {
public:
    ReportRenderer(std::shared_ptr<ReportTemplate> layout, const QList<ReportDataSet> &dataSets,
                   const QList<ReportFunction> &functions);
    // Throws ReportError on an unknown data set, field, variable or function.
    RenderedReport run();

private:
    std::shared_ptr<ReportTemplate> m_layout;
    const QList<ReportDataSet> &m_dataSets;
    const QList<ReportFunction> &m_functions;
};

// Parses a template text and runs it over the data sets; throws ReportError.
RenderedReport renderTemplate(const QString &templateText, const QList<ReportDataSet> &dataSets,
                              const QList<ReportFunction> &functions);

// Paints one page with the painter's origin at the printable area; `dotsPerMm` of the device.
void paintPage(QPainter &painter, const RenderedReport &report, int page, double dotsPerMmX, double dotsPerMmY);
// Paints every page on a printer or PDF writer whose page layout is already set.
// False when the device cannot be painted on.
bool paintReport(const RenderedReport &report, QPagedPaintDevice &device);
// Writes the report as a PDF file, whole or not at all; false, with the reason in `why`,
// when the file cannot be written (the flush at close included).
bool writePdf(const RenderedReport &report, const QString &path, const QString &title, QString *why = nullptr);

} // namespace velmor::reports
