/*
 * Draws a report's page header straight onto a painter: the logo at the left and three titles side
 * by side in the remaining width.
 */
#include "FCABECERA.h"

#include "ui/MessageService.h"

#include <QFont>
#include <QPainter>

namespace velmor::reports {

void FCABECERA(QPainter &painter, const QImage &logo, int paperWidth, const ReportContext &context)
{
    // Tested before save(), so the early return leaves no painter state to restore.
    if (!painter.isActive()) {
        msgInfo(QStringLiteral("Error al Generar Listado"), QStringLiteral("Aviso"));
        return;
    }
    painter.save();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(6);
    font.setBold(true);
    painter.setFont(font);
    // The last box ends at 350 + 3 * w, about 150 units short of the paper's edge: a width of 2000
    // gives w = 500 and an end at 1850.
    const int w = (paperWidth - 500) / 3;
    if (!logo.isNull())
        painter.drawImage(QRect(QPoint(50, 40), QPoint(350, 190)), logo);
    const int height = painter.fontMetrics().height() * 2;
    painter.drawText(QRect(400, 50, w, height), Qt::AlignLeft | Qt::AlignTop, context.CDESTITULO1);
    painter.drawText(QRect(350 + w, 50, w, height), Qt::AlignHCenter | Qt::AlignTop, context.CDESTITULO2);
    painter.drawText(QRect(350 + 2 * w, 50, w, height), Qt::AlignRight | Qt::AlignTop, context.CDESTITULO3);
    painter.restore();
}

} // namespace velmor::reports
