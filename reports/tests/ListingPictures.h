#pragma once
// Pictures of a printed listing for the screenshot folder: the first page of a recorded
// run laid out again from its template and data sets.

#include "RecordingPresenter.h"
#include "ReportRenderer.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace velmor::reports::test {

inline bool saveFirstPage(const RecordingPresenter::Run &run, const QString &templateText, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    const RenderedReport report = ReportRenderer(ReportTemplate::parse(templateText), run.dataSets, {}).run();
    const QSizeF mm = report.pageLayout().paintRect(QPageLayout::Millimeter).size();
    const double scale = 4; // dots per mm
    QImage page((mm * scale).toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    paintPage(painter, report, 0, scale, scale);
    painter.end();
    return page.save(path);
}

} // namespace velmor::reports::test
