/*
 * Draws a named picture into a new pixmap on a white ground. The name decides everything: its
 * ending or exact value picks the colour, and its beginning chooses between a terminal with press
 * marks and a bare fingerprint. An unknown name is no error and gives a plain fingerprint in the
 * neutral colour.
 */
#include "FingerprintPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace velmor {

namespace {

// Green stands for success, red for failure and grey-blue for the rest. The endings also cover the
// terminal pictures, so "fondoenrolarrelojok" is green while "fondoenrolarreloj2" stays neutral.
QColor colourOf(const QString &name)
{
    if (name.endsWith(QLatin1String("ok")) || name == QLatin1String("huellacheck") || name == QLatin1String("Condedo"))
        return QColor(46, 139, 87);
    if (name.endsWith(QLatin1String("error")) || name == QLatin1String("huellacancel"))
        return QColor(178, 34, 34);
    return QColor(70, 90, 120);
}

// The whorls of a fingertip.
void drawPrint(QPainter &p, const QRectF &box, const QColor &colour, bool faded)
{
    QPen pen(faded ? colour.lighter(170) : colour, 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF centre = box.center();
    // Five nested arcs grow in equal steps; the fifth has a vertical radius of 0.5 of the box
    // height and so just touches its top and bottom.
    for (int i = 1; i <= 5; ++i) {
        const qreal rx = box.width() * 0.08 * i;
        const qreal ry = box.height() * 0.1 * i;
        // Qt counts angles in sixteenths of a degree: the arc starts at 20 degrees and runs 320,
        // leaving a gap of 40 degrees on the right.
        p.drawArc(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry), 20 * 16, 320 * 16);
    }
}

} // namespace

QPixmap fingerprintPicture(const QString &name, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = colourOf(name);
    const QRectF box(4, 4, size.width() - 8, size.height() - 8);
    if (name.startsWith(QLatin1String("fondoenrolarreloj"))) {
        // A terminal with its window; the presses are marked under it.
        p.setPen(QPen(Qt::darkGray, 2));
        p.setBrush(QColor(230, 230, 235));
        p.drawRoundedRect(box, 8, 8);
        const QRectF window(box.left() + 10, box.top() + 10, box.width() - 20, box.height() * 0.5);
        p.setBrush(Qt::white);
        p.drawRect(window);
        drawPrint(p, window, colour, name == QLatin1String("fondoenrolarreloj"));
        // The prefix "fondoenrolarreloj" has 17 characters, so the tail is a press count, "ok",
        // "error" or empty.
        const QString tail = name.mid(17);
        bool number = false;
        const int presses = tail.toInt(&number);
        for (int i = 0; i < 3; ++i) {
            // "fondoenrolarreloj2" fills the first two of the three circles. A tail that is not a
            // number leaves all of them white.
            p.setBrush(number && i < presses ? colour : QColor(Qt::white));
            p.drawEllipse(QPointF(box.left() + box.width() * (0.3 + 0.2 * i), box.bottom() - 14), 6, 6);
        }
        if (tail == QLatin1String("ok") || tail == QLatin1String("error")) {
            p.setPen(QPen(colour, 4));
            p.drawText(box.adjusted(0, box.height() * 0.55, 0, 0), Qt::AlignCenter,
                       tail == QLatin1String("ok") ? QStringLiteral("OK") : QStringLiteral("X"));
        }
    } else {
        drawPrint(p, box, colour, name == QLatin1String("Sindedo"));
        if (name == QLatin1String("huellacheck") || name == QLatin1String("huellacancel")) {
            p.setPen(QPen(colour, 5));
            // A square of 26 pixels in the lower right corner, 4 short of the box edges; its size
            // is fixed and does not follow the picture's.
            const QRectF mark(box.right() - 30, box.bottom() - 30, 26, 26);
            if (name == QLatin1String("huellacheck")) {
                QPainterPath tick;
                tick.moveTo(mark.left(), mark.center().y());
                tick.lineTo(mark.center().x(), mark.bottom());
                tick.lineTo(mark.right(), mark.top());
                p.drawPath(tick);
            } else {
                p.drawLine(mark.topLeft(), mark.bottomRight());
                p.drawLine(mark.topRight(), mark.bottomLeft());
            }
        }
    }
    return pixmap;
}

} // namespace velmor
