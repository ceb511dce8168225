/*
 * Evaluates a parsed template against the data sets into pages of items placed in millimetres,
 * then paints those pages on a paged device or writes them as PDF. While laying out, expressions
 * call back for fields, variables, aggregates and functions, and are answered from the current
 * row, the line number and the running totals. The block loop must therefore set these before it
 * prints a band. Painting needs only the finished report, which shares ownership of the template
 * for its styles.
 */
#include "ReportRenderer.h"

#include "ReportError.h"
#include "PrivateFile.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QPdfWriter>
#include <QTime>
#include <unordered_map>

namespace velmor::reports {

namespace {

// Stands for the page count until the last page is known.
const QString kTotalPagesMark = QStringLiteral("\x1ETOTALPAGES\x1E");

// Holds the state of one run: a current row per data set, a value per aggregate slot and the
// height used on the page. It keeps references to the template and the data sets and pointers into
// the function list, so all three must outlive it.
class Layout final : public ExpressionScope {
public:
    Layout(ReportTemplate &t, const QList<ReportDataSet> &sets, const QList<ReportFunction> &functions)
        : m_t(t), m_sets(sets)
    {
        for (const ReportFunction &f : functions)
            m_functions.insert(f.name().toLower(), &f);
        // Each data set has its own cursor, so a field can be read outside its block too: it gives
        // the first row before the block has run and the last row afterwards.
        m_cursor.assign(static_cast<size_t>(sets.size()), 0);
        m_values.assign(t.aggregates.size(), 0.0);
        m_printable = t.printableSize();
        // Date and time are taken once, so they are the same on every page however long the layout
        // takes.
        m_date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        m_time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    }

    RenderedReport run()
    {
        RenderedReport out;
        m_out = &out;
        // Comes after m_out is set, because a totalled expression may ask for the page number, and
        // before the title, which may print the totals.
        totalWholeBlocks();
        startPage();
        printBand(m_t.reportTitle);
        for (size_t b = 0; b < m_t.blocks.size(); ++b)
            runBlock(static_cast<int>(b));
        printBand(m_t.reportSummary);
        endPage();
        // The count is known only now, so the marks are replaced in the finished texts: in a
        // report of 12 pages, "1 / " followed by the mark becomes "1 / 12".
        const QString total = QString::number(out.pages.size());
        for (RenderedPage &p : out.pages)
            for (RenderedItem &i : p.items)
                if (i.kind == ReportItem::Kind::Text && i.text.contains(kTotalPagesMark))
                    i.text.replace(kTotalPagesMark, total);
        m_out = nullptr;
        return out;
    }

    QVariant field(const ExprNode &node) override
    {
        // The names are looked up once for each expression node and the two indexes reused, since
        // a detail expression is evaluated again for each row. The node's address can serve as the
        // key because the template outlives the run.
        auto it = m_fieldCache.find(&node);
        if (it == m_fieldCache.end()) {
            const int set = dataSetIndex(node.dataSet);
            if (set < 0)
                throw ReportError(QStringLiteral("data set \"%1\" is not registered").arg(node.dataSet));
            const int f = m_sets.at(set).fieldIndex(node.name);
            if (f < 0)
                throw ReportError(QStringLiteral("data set \"%1\" has no field \"%2\"").arg(node.dataSet, node.name));
            it = m_fieldCache.emplace(&node, std::make_pair(set, f)).first;
        }
        const auto [set, f] = it->second;
        return m_sets.at(set).value(m_cursor[static_cast<size_t>(set)], f);
    }

    QVariant variable(const QString &name) override
    {
        const QString n = name.toLower();
        // startPage() appends the page before printing on it, so the first page already reads 1;
        // totals taken ahead of the title see 0.
        if (n == QLatin1String("page"))
            return static_cast<int>(m_out->pages.size());
        if (n == QLatin1String("totalpages"))
            return kTotalPagesMark;
        if (n == QLatin1String("line"))
            return m_line;
        if (n == QLatin1String("date"))
            return m_date;
        if (n == QLatin1String("time"))
            return m_time;
        throw ReportError(QStringLiteral("unknown name \"%1\" (a field is written DataSet.Field)").arg(name));
    }

    QVariant aggregate(const ExprNode &call) override
    {
        if (call.aggregateSlot < 0)
            throw ReportError(QStringLiteral("%1 cannot be used here").arg(call.name));
        const AggregateSlot &slot = m_t.aggregates[static_cast<size_t>(call.aggregateSlot)];
        const double v = m_values[static_cast<size_t>(call.aggregateSlot)];
        // Values are all kept as double; the counts go back as integers.
        if (slot.function == AggregateSlot::Function::Count || slot.function == AggregateSlot::Function::RunCount)
            return static_cast<qint64>(v);
        return v;
    }

    QVariant callFunction(const QString &name, const QVariantList &args) override
    {
        const auto it = m_functions.constFind(name.toLower());
        // An entry registered without a callable counts as unknown too, because calling an empty
        // std::function would throw an exception of another type.
        if (it == m_functions.constEnd() || !(*it)->call)
            throw ReportError(QStringLiteral("unknown function \"%1\"").arg(name));
        return (*it)->call(args);
    }

private:
    int dataSetIndex(const QString &name) const
    {
        for (int i = 0; i < m_sets.size(); ++i)
            if (m_sets.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    double pageBottom() const
    {
        return m_printable.height() - (m_t.pageFooter.present ? m_t.pageFooter.height : 0);
    }

    void startPage()
    {
        m_out->pages.emplace_back();
        m_y = 0;
        for (size_t i = 0; i < m_t.aggregates.size(); ++i)
            if (m_t.aggregates[i].reset == AggregateSlot::Reset::Page)
                m_values[i] = 0;
        if (m_t.pageHeader.present)
            emitBand(m_t.pageHeader);
        // The height just below the page header. While m_y is still here the page holds no band,
        // which is what ensureSpace() and the groups that start a page test for.
        m_contentTop = m_y;
    }

    void endPage()
    {
        if (m_t.pageFooter.present) {
            // The footer stands at a fixed height, wherever the last band ended.
            m_y = pageBottom();
            emitBand(m_t.pageFooter);
        }
    }

    // The footer has to be printed first, because startPage() clears the page totals it may show.
    void newPage()
    {
        endPage();
        startPage();
    }

    // A band that does not fit goes to the next page, unless the page holds no band yet
    // (a band taller than the page is printed cut rather than forever moved on).
    void ensureSpace(double height)
    {
        // The 1e-6 absorbs rounding in the summed heights. With the bottom at 267 mm, an 8 mm band
        // fits at 259 mm, but at 260 mm it would reach 268 and moves on.
        if (m_y + height > pageBottom() + 1e-6 && m_y > m_contentTop + 1e-6)
            newPage();
    }

    void printBand(const ReportBand &band)
    {
        if (!band.present)
            return;
        ensureSpace(band.height);
        emitBand(band);
    }

    void emitBand(const ReportBand &band)
    {
        RenderedPage &page = m_out->pages.back();
        for (const ReportItem &item : band.items) {
            if (item.hasVisible && !truthOf(item.visible.evaluate(*this)))
                continue;
            RenderedItem r;
            r.kind = item.kind;
            r.rect = item.rect.translated(0, m_y);
            r.style = item.style;
            r.keepAspect = item.keepAspect;
            if (item.kind == ReportItem::Kind::Text) {
                r.text = item.text.evaluate(*this);
            } else if (item.kind == ReportItem::Kind::Image) {
                r.text = item.text.evaluate(*this).trimmed();
                if (r.text.isEmpty() || !loadImage(r.text))
                    continue;
            }
            page.items.push_back(std::move(r));
        }
        // The full height is used up even when items were hidden or left out, so a band takes
        // exactly the space that was checked for it.
        m_y += band.height;
    }

    // A picture from a file path, or from "0x" followed by the hexadecimal bytes (the
    // way pictures are stored in the database). A picture that cannot be read is left out.
    bool loadImage(const QString &source)
    {
        auto it = m_out->images.find(source);
        if (it != m_out->images.end())
            return !it->second.isNull();
        QImage image;
        if (source.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            image.loadFromData(QByteArray::fromHex(source.mid(2).toLatin1()));
        else if (const auto bytes = readRegularFile(source)) // a FIFO named there never hangs the report
            image.loadFromData(*bytes);
        // Pictures that failed are stored as well, as null images, so a bad source repeated on 500
        // rows is tried once. paintPage() finds the picture again by the same source text.
        m_out->images.emplace(source, image);
        return !image.isNull();
    }

    // Adds the current row to one total, so the cursor and m_line must already stand on that row.
    // Counts add 1 without evaluating an argument; the other functions add the numeric value of
    // their first argument.
    void add(size_t slot)
    {
        const AggregateSlot &s = m_t.aggregates[slot];
        if (s.function == AggregateSlot::Function::Count || s.function == AggregateSlot::Function::RunCount)
            m_values[slot] += 1;
        else
            m_values[slot] += numberOf(evaluate(*s.node->args[0], *this));
    }

    // Whole-block totals are left out: totalWholeBlocks() has already added each row to them, and
    // adding again would double them.
    void accumulate(int block)
    {
        for (size_t i = 0; i < m_t.aggregates.size(); ++i)
            if (m_t.aggregates[i].block == block && !m_t.aggregates[i].wholeBlock)
                add(i);
    }

    // The report title prints before any block: its totals are taken over every row of
    // their block first, with each row current in turn.
    void totalWholeBlocks()
    {
        for (size_t b = 0; b < m_t.blocks.size(); ++b) {
            std::vector<size_t> wanted;
            for (size_t i = 0; i < m_t.aggregates.size(); ++i)
                if (m_t.aggregates[i].wholeBlock && m_t.aggregates[i].block == static_cast<int>(b))
                    wanted.push_back(i);
            const int set = dataSetIndex(m_t.blocks[b].dataSet);
            if (wanted.empty() || set < 0)
                continue; // an unknown data set is reported when its block runs
            size_t &cursor = m_cursor[static_cast<size_t>(set)];
            for (int r = 0; r < m_sets.at(set).rowCount(); ++r) {
                cursor = static_cast<size_t>(r);
                m_line = r + 1;
                for (size_t i : wanted)
                    add(i);
            }
            // Back to the first row, so that fields in the report title read it instead of the
            // last row totalled.
            cursor = 0;
            m_line = 0;
        }
    }

    // A change at one level also ends the groups nested in it: with levels 0 to 2 and fromLevel 1,
    // the totals of levels 1 and 2 are cleared while level 0 keeps running.
    void resetGroups(int block, int fromLevel)
    {
        for (size_t i = 0; i < m_t.aggregates.size(); ++i) {
            const AggregateSlot &s = m_t.aggregates[i];
            if (s.block == block && s.reset == AggregateSlot::Reset::Group && s.groupLevel >= fromLevel)
                m_values[i] = 0;
        }
    }

    void runBlock(int b)
    {
        ReportDataBlock &block = m_t.blocks[static_cast<size_t>(b)];
        const int set = dataSetIndex(block.dataSet);
        if (set < 0)
            throw ReportError(QStringLiteral("data set \"%1\" is not registered").arg(block.dataSet));
        // Whole-block totals keep their values here, since they were filled before the title and
        // nothing adds to them again.
        for (size_t i = 0; i < m_t.aggregates.size(); ++i)
            if (m_t.aggregates[i].block == b && m_t.aggregates[i].reset == AggregateSlot::Reset::Block
                && !m_t.aggregates[i].wholeBlock)
                m_values[i] = 0;
        const ReportDataSet &data = m_sets.at(set);
        const int levels = static_cast<int>(block.groups.size());
        QStringList keys(levels);
        size_t &cursor = m_cursor[static_cast<size_t>(set)];
        for (int r = 0; r < data.rowCount(); ++r) {
            cursor = static_cast<size_t>(r);
            m_line = r + 1;
            // The outermost level whose key differs from the previous row, or `levels` when none
            // does. The first row starts at 0 so that every group opens. Going from keys (North,
            // A) to (South, A) gives 0, so the inner group closes and reopens as well, although
            // its own key is the same.
            int changed = r == 0 ? 0 : levels;
            QStringList now(levels);
            for (int g = 0; g < levels; ++g) {
                now[g] = block.groups[static_cast<size_t>(g)].key.evaluate(*this);
                if (changed == levels && now[g] != keys[g])
                    changed = g;
            }
            if (r > 0 && changed < levels) {
                cursor = static_cast<size_t>(r - 1);
                m_line = r;
                printFooters(block, changed);
                cursor = static_cast<size_t>(r);
                m_line = r + 1;
            }
            for (int g = changed; g < levels; ++g) {
                const ReportGroup &group = block.groups[static_cast<size_t>(g)];
                // Must follow the footers, which still print the totals of the group that ended.
                resetGroups(b, g);
                // No page is started when the current one is still empty, which would leave a
                // blank page behind.
                if (group.newPage && m_y > m_contentTop + 1e-6)
                    newPage();
                printBand(group.header);
            }
            keys = now;
            // Space is made before the row is added: a new page clears the page totals, and the
            // footer of the page being left must not include this row. The band is printed after
            // the row is added, so running totals in it include the row.
            ensureSpace(block.detail.height);
            accumulate(b);
            emitBand(block.detail);
        }
        // The cursor still stands on the last row, so the remaining groups close with its values.
        // A data set without rows prints neither headers nor footers.
        if (data.rowCount() > 0)
            printFooters(block, 0);
    }

    // Runs from the innermost group outwards, the reverse of the headers: with three levels and
    // downToLevel 1, the footer of level 2 prints before that of level 1.
    void printFooters(const ReportDataBlock &block, int downToLevel)
    {
        for (int g = static_cast<int>(block.groups.size()) - 1; g >= downToLevel; --g)
            printBand(block.groups[static_cast<size_t>(g)].footer);
    }

    ReportTemplate &m_t;
    const QList<ReportDataSet> &m_sets;
    QHash<QString, const ReportFunction *> m_functions;
    std::vector<size_t> m_cursor;
    std::vector<double> m_values;
    std::unordered_map<const ExprNode *, std::pair<int, int>> m_fieldCache;
    RenderedReport *m_out = nullptr;
    QSizeF m_printable;
    QString m_date, m_time;
    double m_y = 0;
    double m_contentTop = 0;
    int m_line = 0;
};

QRectF toDevice(const QRectF &mm, double sx, double sy)
{
    return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
}

} // namespace

// Pages are numbered from 0 here, and a number out of range gives an empty list.
QStringList RenderedReport::pageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= static_cast<int>(pages.size()))
        return out;
    for (const RenderedItem &i : pages[static_cast<size_t>(page)].items)
        if (i.kind == ReportItem::Kind::Text)
            out.append(i.text);
    return out;
}

ReportRenderer::ReportRenderer(std::shared_ptr<ReportTemplate> layout, const QList<ReportDataSet> &dataSets,
                               const QList<ReportFunction> &functions)
    : m_layout(std::move(layout)), m_dataSets(dataSets), m_functions(functions)
{
}

RenderedReport ReportRenderer::run()
{
    RenderedReport out = Layout(*m_layout, m_dataSets, m_functions).run();
    // The items hold only indexes into the template's styles, so the report must share ownership
    // of the template to be painted later.
    out.layout = m_layout;
    return out;
}

RenderedReport renderTemplate(const QString &templateText, const QList<ReportDataSet> &dataSets,
                              const QList<ReportFunction> &functions)
{
    return ReportRenderer(ReportTemplate::parse(templateText), dataSets, functions).run();
}

void paintPage(QPainter &painter, const RenderedReport &report, int page, double sx, double sy)
{
    if (page < 0 || page >= static_cast<int>(report.pages.size()))
        return;
    const auto &styles = report.layout->styles;
    int current = -1;
    for (const RenderedItem &item : report.pages[static_cast<size_t>(page)].items) {
        const ItemStyle &s = styles[static_cast<size_t>(item.style)];
        // The painter keeps font and pen between items, so they are set only when the style
        // changes; starting from -1 makes the first item set them.
        if (item.style != current) {
            painter.setFont(s.font);
            QPen pen(s.color);
            pen.setWidthF(s.lineWidth * sx);
            painter.setPen(pen);
            current = item.style;
        }
        switch (item.kind) {
        case ReportItem::Kind::Text: {
            const QRectF r = toDevice(item.rect, sx, sy);
            // The background is filled first, so that it covers neither the border nor the text.
            if (s.background.isValid())
                painter.fillRect(r, s.background);
            if (s.border)
                painter.drawRect(r);
            if (!item.text.isEmpty()) {
                const int flags = int(s.alignment) | (s.wrap ? Qt::TextWordWrap : 0);
                painter.drawText(r, flags, item.text);
            }
            break;
        }
        case ReportItem::Kind::Line:
            painter.drawLine(QPointF(item.rect.left() * sx, item.rect.top() * sy),
                             QPointF(item.rect.right() * sx, item.rect.bottom() * sy));
            break;
        case ReportItem::Kind::Box: {
            const QRectF r = toDevice(item.rect, sx, sy);
            if (s.background.isValid())
                painter.fillRect(r, s.background);
            painter.drawRect(r);
            break;
        }
        case ReportItem::Kind::Image: {
            const auto it = report.images.find(item.text);
            if (it == report.images.end() || it->second.isNull())
                break;
            const QImage &img = it->second;
            QRectF r = toDevice(item.rect, sx, sy);
            if (item.keepAspect) {
                // The picture is fitted inside the item and centred: one of 200 x 100 pixels in a
                // 40 x 40 area becomes 40 x 20, with 10 free above and below. The border further
                // down still follows the item's full area.
                QSizeF size = img.size().toSizeF().scaled(r.size(), Qt::KeepAspectRatio);
                r = QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
            }
            painter.drawImage(r, img);
            if (s.border)
                painter.drawRect(toDevice(item.rect, sx, sy));
            break;
        }
        }
    }
}

bool paintReport(const RenderedReport &report, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Converts millimetres to device units, 25.4 mm being one inch: at the 600 dpi set by
    // writePdf() the factor is about 23.6, so 10 mm becomes about 236 units.
    const double sx = device.logicalDpiX() / 25.4;
    const double sy = device.logicalDpiY() / 25.4;
    for (int i = 0; i < static_cast<int>(report.pages.size()); ++i) {
        // Beginning to paint already opens the first page, so a new one is asked for only between
        // pages.
        if (i > 0)
            device.newPage();
        paintPage(painter, report, i, sx, sy);
    }
    return painter.end();
}

bool writePdf(const RenderedReport &report, const QString &path, const QString &title, QString *why)
{
    // Laid out in memory first: the file is written whole or not at all.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The writer has a scope of its own, so it is gone before the buffer's bytes are read.
        QPdfWriter writer(&pdf);
        writer.setPageLayout(report.pageLayout());
        writer.setResolution(600);
        // The writer's own title call, named through its class: the report engine has a
        // setTitle of its own, and the renderer never calls into the engine.
        const auto setDocumentTitle = &QPdfWriter::setTitle;
        (writer.*setDocumentTitle)(title);
        writer.setCreator(QStringLiteral("Velmor"));
        // On failure the function returns before touching `path`, so a file already there stays as
        // it was.
        if (!paintReport(report, writer)) {
            if (why)
                *why = QStringLiteral("el reporte no se pudo componer como PDF");
            return false;
        }
    }
    return writeWholeFile(path, pdf.data(), why);
}

} // namespace velmor::reports
