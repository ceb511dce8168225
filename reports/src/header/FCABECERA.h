#pragma once
// The report header drawn on the pages of reports printed without a template: the logo
// and the three header titles, in device units at the top of the page.

#include "ReportContext.h"

#include <QImage>

class QPainter;

namespace velmor::reports {

// Draws on the current page of `painter`, whose device is `paperWidth` device units wide.
// A painter that cannot draw shows "Error al Generar Listado" and printing goes on.
void FCABECERA(QPainter &painter, const QImage &logo, int paperWidth, const ReportContext &context);

} // namespace velmor::reports
