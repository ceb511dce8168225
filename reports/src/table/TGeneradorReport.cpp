/*
 * Paints a list of rows as a paged table with QPainter, either on a device the caller passes or in
 * a print preview. mGeneraReport packs its arguments into a TableReportInput and hands it to
 * generate, which lets planTable settle orientation and page count before the painter opens, then
 * has paintPages draw the pages in order. Widths, margins and paper size share one unit, 1/300
 * inch. Cell values go through formatWithPicture on their way to the paper. planTable and
 * paintPages have to agree on column gaps and line height, so a change in one usually needs the
 * other.
 */
#include "TGeneradorReport.h"

#include "Expression.h"

#include <QDate>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>

namespace velmor::reports {

namespace {

constexpr int kMargin = 100;
const QColor kNavy(0, 0, 128); // colour 8388608

// The picture without its function clause ("@E 999.99" -> "999.99"), and whether it
// asks for European separators.
QString pictureTemplate(const QString &picture, bool *european)
{
    *european = false;
    // Only a leading @ opens a function clause, which runs to the first blank. In "@E 99.99" the
    // blank is at index 2, so functions is "E" and the template "99.99". A lone "@E" leaves an
    // empty template, which formatWithPicture treats as no picture.
    if (!picture.startsWith(QLatin1Char('@')))
        return picture;
    const qsizetype space = picture.indexOf(QLatin1Char(' '));
    const QString functions = picture.mid(1, space < 0 ? -1 : space - 1).toUpper();
    *european = functions.contains(QLatin1Char('E'));
    return space < 0 ? QString() : picture.mid(space + 1);
}

bool isNumeric(const QVariant &v)
{
    return isNumber(v);
}

QFont makeFont(const QString &family, double size, bool bold)
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

} // namespace

// The length of the template is the width of the result, and the places after its dot are the
// decimals. With "999,999.99", 1234.5 becomes "  1,234.50", ten characters; with "@E 9,999.99" it
// becomes "1.234,50". Dates and texts return early, so only numbers reach the rounding and
// grouping.
QString formatWithPicture(const QVariant &value, const QString &picture)
{
    bool european = false;
    const QString tpl = pictureTemplate(picture, &european);
    if (value.typeId() == QMetaType::QDate) {
        const QString d = value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return tpl.isEmpty() ? d : d.left(tpl.size());
    }
    if (!isNumeric(value)) {
        const QString text = displayText(value);
        return tpl.isEmpty() ? text : text.left(tpl.size());
    }
    const double v = value.toDouble();
    if (tpl.isEmpty())
        return displayText(value);
    const qsizetype dot = tpl.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : static_cast<int>(tpl.size() - dot - 1);
    const bool grouped = tpl.contains(QLatin1Char(','));
    // The sign is left out here and put back at the end, so that the grouping counts digits alone.
    QString digits = QString::number(std::fabs(v), 'f', decimals);
    QString whole = dot < 0 ? digits : digits.left(digits.indexOf(QLatin1Char('.')));
    const QString fraction = decimals > 0 ? digits.mid(digits.indexOf(QLatin1Char('.')) + 1) : QString();
    if (grouped) {
        QString g;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            // A separator goes in wherever a multiple of three digits is still to come: in "1234"
            // that is before index 1.
            if (i > 0 && (whole.size() - i) % 3 == 0)
                g.append(european ? QLatin1Char('.') : QLatin1Char(','));
            g.append(whole.at(i));
        }
        whole = g;
    }
    QString out = whole;
    if (decimals > 0)
        out += (european ? QLatin1Char(',') : QLatin1Char('.')) + fraction;
    // No minus is written for a value that rounds to zero. With two decimals the limit is 0.005,
    // so -0.004 prints as 0.00.
    if (v < 0 && std::fabs(v) >= std::pow(10.0, -decimals) / 2)
        out.prepend(QLatin1Char('-'));
    // Separators and the minus count towards the width: -1234.5 under "9,999.99" needs nine
    // characters and gives eight stars.
    if (out.size() > tpl.size())
        return QString(tpl.size(), QLatin1Char('*'));
    return out.rightJustified(tpl.size(), QLatin1Char(' '));
}

// More than three titles: one record in the error log and one box for the operator.
void TGeneradorReport::sayTitleError()
{
    oError.mErrorLog(QStringLiteral("Error al obtener titulo del Reporte"),
                     QStringLiteral("No se Puede Visualizar el Reporte debido a un error"));
}

// The paper must be in the same units as the widths. An A4 sheet 3508 units long with 8 point
// fonts gives a line height of 28, (3508 - 436) / 28 = 109 lines and 104 rows a page. An empty
// list still makes one page, and 104 rows make two.
TablePlan planTable(const TableReportInput &input, const QSize &portraitPaper)
{
    TablePlan plan;
    int tableWidth = 0;
    // The gap of 10 after each column is the one paintPages uses for its positions; both have to
    // change together.
    for (int w : input.widths)
        tableWidth += w + 10;
    double f = 0;
    // The largest column font sets the line height. Columns without a font do not count, and 8
    // points are taken when no font is given.
    for (const auto &font : input.fonts)
        if (font)
            f = std::max(f, font->size);
    if (f <= 0)
        f = 8;
    plan.totals = input.totals.contains(QStringLiteral("T"), Qt::CaseInsensitive);
    plan.landscape = tableWidth > portraitPaper.width();
    plan.paperWidth = plan.landscape ? portraitPaper.height() : portraitPaper.width();
    plan.paperLength = plan.landscape ? portraitPaper.width() : portraitPaper.height();
    plan.lineHeight = static_cast<int>(f * 3.5);
    plan.linesPerPage = (plan.paperLength - 336 - 100) / plan.lineHeight;
    // The lines held back leave room under the last row for the double rule and the totals. The
    // minimum of one row keeps the page division below from dividing by zero.
    plan.rowsPerPage = std::max(1, plan.linesPerPage - 5);
    // A page that the rows fill exactly is followed by one more with headers and totals.
    plan.pages = static_cast<int>(input.rows.size()) / plan.rowsPerPage + 1;
    return plan;
}

bool TGeneradorReport::mGeneraReport(const QList<QVariantList> &rows, const QVariantList &headers,
                                     const QStringList &titles, const QVariant &, const QList<QVariantList> &fonts,
                                     const QString &jobTitle, const QList<int> &widths, const QStringList &pictures,
                                     const QStringList &totals, QPagedPaintDevice *target)
{
    TableReportInput input;
    input.rows = rows;
    // The column headers arrive as one string list wrapped in the first element.
    if (!headers.isEmpty())
        input.headers = headers.first().toStringList();
    input.titles = titles;
    // An entry with fewer than two values still adds an empty place, so that the fonts after it
    // stay with their own column.
    for (const QVariantList &f : fonts) {
        if (f.size() >= 2)
            input.fonts.append(ColumnFont{f.value(0).toString(), f.value(1).toDouble(), f.value(2).toInt(),
                                          f.size() > 3 ? f.value(3).toInt() : 400});
        else
            input.fonts.append(std::nullopt);
    }
    input.jobTitle = jobTitle.isEmpty() ? QStringLiteral("Reporte") : jobTitle;
    input.widths = widths;
    input.pictures = pictures;
    input.totals = totals;
    if (target)
        return generate(input, *target);

    // Faulty titles are said once; the preview then shows an empty document.
    const bool ok = input.titles.size() <= 3;
    if (!ok)
        sayTitleError();
    QPrinter printer(QPrinter::HighResolution);
    // At 300 dpi the scale factor in generate works out as 1.
    printer.setResolution(kTableResolution);
    printer.setDocName(input.jobTitle);
    QPrintPreviewDialog preview(&printer);
    preview.setWindowTitle(input.jobTitle);
    // The preview can ask for painting more than once, for instance when the user prints from it,
    // so each request paints the whole table again. The captured references stay valid because
    // exec returns only after the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *p) {
        if (ok)
            generate(input, *p);
        else
            QPainter(p).end();
    });
    preview.exec();
    return ok;
}

bool TGeneradorReport::generate(const TableReportInput &input, QPagedPaintDevice &device)
{
    if (input.titles.size() > 3) {
        sayTitleError();
        // Opening and closing a painter is enough to leave an empty page on the device.
        QPainter empty(&device);
        return false;
    }
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    const QRect a4 = layout.fullRectPixels(kTableResolution);
    const TablePlan plan = planTable(input, a4.size());
    layout.setOrientation(plan.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The layout has to be set before the painter begins, because begin opens the first page with
    // the layout then in force.
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The page in units of a 300 dpi device, whatever the device's resolution.
    const double scale = device.logicalDpiX() / double(kTableResolution);
    painter.scale(scale, scale);
    if (m_progress)
        m_progress->begin(QStringLiteral("Preparando Reporte.."), plan.pages);
    paintPages(input, plan, painter, device);
    if (m_progress)
        m_progress->end();
    return painter.end();
}

void TGeneradorReport::paintPages(const TableReportInput &input, const TablePlan &plan, QPainter &painter,
                                  QPagedPaintDevice &device)
{
    const int usable = plan.paperWidth - 2 * kMargin;
    const int h = plan.lineHeight;
    QList<int> xs;
    int x = kMargin;
    for (int w : input.widths) {
        xs.append(x);
        x += w + 10;
    }
    const int columns = static_cast<int>(input.widths.size());
    auto width = [&](int c) { return input.widths.value(c); };
    // The sums are not reset between pages: the totals on each page cover the rows printed so far,
    // and the last page shows the grand total.
    QList<double> sums(columns, 0.0);
    const QFont titleFont = makeFont(QStringLiteral("Arial"), 14, true);
    const QFont ruleFont = makeFont(QStringLiteral("Arial"), 7.5, true);
    const QFont headerFont = makeFont(QStringLiteral("Arial Narrow"), 8, true);
    const QFont rowFont = makeFont(QStringLiteral("Arial"), 8, false);
    // The rules are drawn as text. An A4 sheet in portrait has about 2280 usable units, which
    // gives 147 underscores.
    const QString rule(static_cast<int>(usable / 15.5), QLatin1Char('_'));
    const int titleHeight = 60;

    auto text = [&](int left, int y, int w, Qt::Alignment align, const QString &s) {
        painter.drawText(QRect(left, y, w, h), int(align | Qt::AlignTop) | Qt::TextSingleLine, s);
    };
    auto rules = [&](int y1, int y2) {
        painter.setFont(ruleFont);
        painter.drawText(QRect(kMargin, y1, usable, h), Qt::AlignLeft | Qt::AlignTop, rule);
        painter.drawText(QRect(kMargin, y2, usable, h), Qt::AlignLeft | Qt::AlignTop, rule);
    };
    auto titles = [&] {
        painter.setFont(titleFont);
        const QStringList &t = input.titles;
        auto line = [&](int y, Qt::Alignment align, const QString &s) {
            painter.drawText(QRect(kMargin, y, usable, titleHeight), int(align | Qt::AlignTop), s);
        };
        if (t.isEmpty()) {
            QFont underlined = titleFont;
            underlined.setUnderline(true);
            painter.setFont(underlined);
            line(140, Qt::AlignHCenter, QStringLiteral("Reporte"));
        } else if (t.size() == 1) {
            line(140, Qt::AlignHCenter, t[0]);
        } else if (t.size() == 2) {
            line(140, Qt::AlignLeft, t[0]);
            line(140, Qt::AlignRight, t[1]);
        } else {
            line(140, Qt::AlignHCenter, t[0]);
            line(200, Qt::AlignLeft, t[1]);
            line(200, Qt::AlignRight, t[2]);
        }
    };
    // Drawing a numeric cell of a totalled column also adds it to the sum, so the totals are right
    // only if each row is painted once and in order. A column beyond the end of the font list uses
    // rowFont.
    auto cell = [&](int c, const QVariant &v, int y, bool total) {
        const QString picture = input.pictures.value(c);
        const auto &font = c < input.fonts.size() ? input.fonts[c] : std::nullopt;
        if (font) {
            QFont f(font->name);
            f.setPointSizeF(font->size);
            if (font->weight > 0)
                f.setWeight(QFont::Weight(qBound(1, font->weight, 1000)));
            painter.setFont(f);
        } else {
            painter.setFont(rowFont);
        }
        if (isNumeric(v)) {
            if (total)
                sums[c] += v.toDouble();
            text(xs[c], y, width(c), Qt::AlignRight, formatWithPicture(v, picture));
        } else if (v.typeId() == QMetaType::QDate) {
            text(xs[c], y, width(c), Qt::AlignRight, formatWithPicture(v, picture));
        } else {
            text(xs[c], y, width(c), Qt::AlignLeft, formatWithPicture(v, picture));
        }
    };

    // Kept outside the page loop so that each page goes on with the row where the one before
    // stopped.
    qsizetype next = 0;
    for (int page = 1; page <= plan.pages; ++page) {
        // begin has already opened the first page, so only later ones are asked for.
        if (page > 1)
            device.newPage();
        // The page number at the foot leaves the pen navy, so each page sets it back to black.
        painter.setPen(Qt::black);
        titles();
        rules(230, 236);
        painter.setFont(headerFont);
        for (int c = 0; c < columns; ++c)
            text(xs[c], 280, width(c), Qt::AlignHCenter, input.headers.value(c));
        rules(310, 316);
        // y is raised before a row is drawn, so the first row sits at 368 with a line height of
        // 28. After a full A4 page of 104 rows y is 3252; the totals then fall at 3318, above the
        // page number at 3408.
        int y = 340;
        for (int n = 0; n < plan.rowsPerPage && next < input.rows.size(); ++n, ++next) {
            y += h;
            const QVariantList &row = input.rows[next];
            for (int c = 0; c < columns; ++c)
                cell(c, row.value(c), y, input.totals.value(c).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0);
        }
        if (plan.totals) {
            rules(y + h - 6, y + h);
            const int ty = y + h + h + 10;
            painter.setFont(rowFont);
            for (int c = 0; c < columns; ++c)
                if (input.totals.value(c).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
                    text(xs[c], ty, width(c), Qt::AlignRight, formatWithPicture(sums[c], input.pictures.value(c)));
        }
        painter.setFont(rowFont);
        painter.setPen(kNavy);
        text(kMargin, plan.paperLength - 100, usable, Qt::AlignHCenter,
             QStringLiteral("- ") + formatWithPicture(page, QStringLiteral("99,999")) + QStringLiteral(" -"));
        if (m_progress)
            m_progress->advance(page);
    }
}

} // namespace velmor::reports
