/*
 * Turns the XML text of a report template into a ReportTemplate, in one forward pass over the text
 * followed by a pass over the aggregates. Each element reader consumes its own element up to the
 * end tag, so the readers nest as the elements do and share one cursor, m_xml. Items hold only an
 * index into a shared list of styles. Once the last band is read, each aggregate call gets a slot
 * that says which block it accumulates and when it starts again. A fault ends the parse with a
 * ReportError.
 */
#include "ReportTemplate.h"

#include "PrivateFile.h"
#include "ReportError.h"

#include <QFile>
#include <QXmlStreamReader>
#include <functional>
#include <map>

namespace velmor::reports {

namespace {

constexpr const char *kDefaultFamily = "DejaVu Sans";

// Good for one parse: the cursor cannot go back, and m_styleKeys holds indexes into the styles of
// the one template being built.
class TemplateParser {
public:
    explicit TemplateParser(const QString &text) : m_xml(text) {}

    std::shared_ptr<ReportTemplate> run()
    {
        // The local shared_ptr owns the template and m_t only borrows it for the readers, so a
        // throw halfway frees what was built so far.
        auto t = std::make_shared<ReportTemplate>();
        m_t = t.get();
        ItemStyle base;
        base.font = QFont(QString::fromLatin1(kDefaultFamily));
        base.font.setPointSizeF(9);
        // styles[0] has to exist before any element is read: <font> edits it in place and each
        // item style starts as a copy of it.
        m_t->styles.push_back(base);

        if (!nextElement() || m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("the template must begin with a <report> element"));
        attributes({"code", "title", "active", "level", "variants", "form"});
        m_t->code = attr("code");
        m_t->title = attr("title");
        m_t->active = attr("active");
        m_t->level = attr("level");
        m_t->variants = attr("variants");
        m_t->form = attr("form");

        // The order of the elements is free, with one consequence: an item copies the default font
        // when it is read, so a <font> placed after a band leaves that band's items as they were.
        // Several <data> elements become blocks in the order of the text.
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("page"))
                readPage();
            else if (name == QLatin1String("font"))
                readDefaultFont();
            else if (name == QLatin1String("pageHeader"))
                readBand(m_t->pageHeader, ReportBand::Type::PageHeader);
            else if (name == QLatin1String("pageFooter"))
                readBand(m_t->pageFooter, ReportBand::Type::PageFooter);
            else if (name == QLatin1String("reportTitle"))
                readBand(m_t->reportTitle, ReportBand::Type::ReportTitle);
            else if (name == QLatin1String("reportSummary"))
                readBand(m_t->reportSummary, ReportBand::Type::ReportSummary);
            else if (name == QLatin1String("data"))
                readData();
            else
                fail(QStringLiteral("unknown element <%1> in <report>").arg(name));
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        // Has to wait for the whole text: a page header may count a <data> block that stands
        // further down, and the slots keep raw pointers to expression nodes, so the bands must be
        // complete by now.
        compileAggregates();
        return t;
    }

private:
    // The line is the one the reader has reached, which may lie past the line where a long tag
    // opened. [[noreturn]] lets flag() and expressionText() end in this call without a return
    // value.
    [[noreturn]] void fail(const QString &message)
    {
        throw ReportError(message, static_cast<int>(m_xml.lineNumber()));
    }

    // Finds the next start tag at whatever depth, which suits the root element behind an XML
    // declaration or comments. Inside <report> nextChild() is used, because this one would run
    // through end tags and lose the level.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return false;
    }

    // The next child element of the current one; false at its end tag.
    bool nextChild()
    {
        // The previous child must have been read to its end tag before this is called again, or
        // that end tag would be taken for the parent's.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isEndElement())
                return false;
            // Whitespace between tags passes; other text is refused, because content with a
            // forgotten <text> would otherwise vanish from the report unnoticed.
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                fail(QStringLiteral("text outside a <text> element: \"%1\"").arg(m_xml.text().toString().trimmed()));
        }
        // atEnd() is true after an XML error too, so a text that is cut off leaves the loop here
        // and must not look like an ordinary end tag.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return false;
    }

    // A name outside the list is an error, so a misspelt attribute is reported instead of quietly
    // giving way to a default. Like attr() and hasAttr(), this works only while the reader still
    // stands on the start tag.
    void attributes(std::initializer_list<const char *> allowed)
    {
        for (const auto &a : m_xml.attributes()) {
            bool ok = false;
            for (const char *n : allowed)
                ok = ok || a.name() == QLatin1String(n);
            if (!ok)
                fail(QStringLiteral("unknown attribute \"%1\" of <%2>").arg(a.name(), m_xml.name()));
        }
    }

    // A missing attribute and an empty one both give an empty string; where the difference
    // matters, hasAttr() tells them apart.
    QString attr(const char *name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool hasAttr(const char *name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }

    // The fallback is for a missing attribute alone. One that is empty or carries a unit, such as
    // "5mm", is an error.
    double number(const char *name, double fallback)
    {
        if (!hasAttr(name))
            return fallback;
        bool ok = false;
        const double v = attr(name).trimmed().toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("attribute \"%1\" must be a number").arg(QLatin1String(name)));
        return v;
    }

    double required(const char *name)
    {
        if (!hasAttr(name))
            fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(m_xml.name(), QLatin1String(name)));
        return number(name, 0);
    }

    // Case and outer blanks do not count, so " Yes " is true; a word outside the two sets is an
    // error and not the fallback.
    bool flag(const char *name, bool fallback)
    {
        if (!hasAttr(name))
            return fallback;
        const QString v = attr(name).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
            return false;
        fail(QStringLiteral("attribute \"%1\" must be true or false").arg(QLatin1String(name)));
    }

    // Takes what QColor reads, such as "red" or "#ff0000". The fallback may be an invalid colour,
    // which stands for no background, so validity is tested only on a colour that was given.
    QColor color(const char *name, const QColor &fallback)
    {
        if (!hasAttr(name))
            return fallback;
        QColor c = QColor::fromString(attr(name).trimmed());
        if (!c.isValid())
            fail(QStringLiteral("attribute \"%1\" is not a colour").arg(QLatin1String(name)));
        return c;
    }

    // TextTemplate sees only the source string, so its error is caught here and thrown again with
    // the line of the reader.
    TextTemplate expressionText(const QString &source)
    {
        try {
            return TextTemplate(source);
        } catch (const ReportError &e) {
            fail(e.message());
        }
    }

    // Also carries the reader to the end tag of the element, which the loop of the caller relies
    // on: without it that loop would stop early.
    void skipEmpty()
    {
        if (nextChild())
            fail(QStringLiteral("<%1> takes no child elements").arg(m_xml.name()));
    }

    // Attributes left out keep the values a ReportTemplate starts with: A4, portrait, 10 mm on
    // each side.
    void readPage()
    {
        attributes({"size", "orientation", "margins"});
        if (hasAttr("size")) {
            static const std::map<QString, QPageSize::PageSizeId> sizes = {
                {QStringLiteral("a4"), QPageSize::A4},       {QStringLiteral("a3"), QPageSize::A3},
                {QStringLiteral("a5"), QPageSize::A5},       {QStringLiteral("letter"), QPageSize::Letter},
                {QStringLiteral("legal"), QPageSize::Legal},
            };
            const auto it = sizes.find(attr("size").trimmed().toLower());
            if (it == sizes.end())
                fail(QStringLiteral("unknown page size \"%1\"").arg(attr("size")));
            m_t->pageSize = QPageSize(it->second);
        }
        if (hasAttr("orientation")) {
            const QString o = attr("orientation").trimmed().toLower();
            if (o == QLatin1String("landscape"))
                m_t->orientation = QPageLayout::Landscape;
            else if (o == QLatin1String("portrait"))
                m_t->orientation = QPageLayout::Portrait;
            else
                fail(QStringLiteral("orientation must be portrait or landscape"));
        }
        if (hasAttr("margins")) {
            // "10" sets the four sides alike; "10,15,10,20" is left, top, right, bottom, the order
            // QMarginsF takes. Two or three values are refused, and so is an empty piece, as in
            // "10,,10,20".
            const QStringList parts = attr("margins").split(QLatin1Char(','));
            QList<double> v;
            for (const QString &p : parts) {
                bool ok = false;
                v.append(p.trimmed().toDouble(&ok));
                if (!ok)
                    fail(QStringLiteral("margins must be numbers"));
            }
            if (v.size() == 1)
                m_t->margins = QMarginsF(v[0], v[0], v[0], v[0]);
            else if (v.size() == 4)
                m_t->margins = QMarginsF(v[0], v[1], v[2], v[3]);
            else
                fail(QStringLiteral("margins take one value or four (left, top, right, bottom)"));
        }
        skipEmpty();
    }

    // Serves both <font>, which spells its attributes family and size, and items, which spell them
    // font-family and font-size; the lists given to attributes() keep each element to its own
    // spelling. What is not given keeps the value already in the font.
    void applyFont(QFont &font)
    {
        if (hasAttr("font-family"))
            font.setFamily(attr("font-family"));
        if (hasAttr("family"))
            font.setFamily(attr("family"));
        const double size = number(hasAttr("font-size") ? "font-size" : "size", font.pointSizeF());
        // Zero is refused and 200 still accepted. The font passed in must be sized in points:
        // pointSizeF() gives -1 for one sized in pixels, which would fail here.
        if (size <= 0 || size > 200)
            fail(QStringLiteral("font size out of range"));
        font.setPointSizeF(size);
        font.setBold(flag("bold", font.bold()));
        font.setItalic(flag("italic", font.italic()));
        font.setUnderline(flag("underline", font.underline()));
    }

    void readDefaultFont()
    {
        attributes({"family", "size", "bold", "italic", "underline"});
        applyFont(m_t->styles[0].font);
        skipEmpty();
    }

    // Builds the whole look from styles[0] and the current start tag, so it has to run before the
    // reader moves on. Images, lines and boxes use it too: attributes they cannot carry are simply
    // absent and take the defaults.
    int styleOfItem()
    {
        // A copy, since the push_back below may move the storage of the vector.
        ItemStyle s = m_t->styles[0];
        applyFont(s.font);
        s.color = color("color", s.color);
        s.background = color("background", s.background);
        // Wrapping, border and alignment start from fixed values, whereas font, colours and line
        // width are inherited from styles[0].
        s.wrap = flag("wrap", false);
        s.border = flag("border", false);
        s.lineWidth = number("line-width", s.lineWidth);
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
        if (hasAttr("align")) {
            const QString a = attr("align").trimmed().toLower();
            if (a == QLatin1String("left"))
                h = Qt::AlignLeft;
            else if (a == QLatin1String("center"))
                h = Qt::AlignHCenter;
            else if (a == QLatin1String("right"))
                h = Qt::AlignRight;
            else
                fail(QStringLiteral("align must be left, center or right"));
        }
        if (hasAttr("valign")) {
            const QString a = attr("valign").trimmed().toLower();
            if (a == QLatin1String("top"))
                v = Qt::AlignTop;
            else if (a == QLatin1String("middle"))
                v = Qt::AlignVCenter;
            else if (a == QLatin1String("bottom"))
                v = Qt::AlignBottom;
            else
                fail(QStringLiteral("valign must be top, middle or bottom"));
        }
        s.alignment = h | v;
        // Items of the same look share one style.
        const QString key = s.font.toString() + s.color.name(QColor::HexArgb) + s.background.name(QColor::HexArgb)
            + QString::number(int(s.alignment)) + QString::number(s.wrap) + QString::number(s.border)
            + QString::number(s.lineWidth);
        // styles[0] has no key, so even an item without style attributes gets an entry of its own:
        // the first item makes index 1, and later ones of the same look find it.
        const auto it = m_styleKeys.find(key);
        if (it != m_styleKeys.end())
            return it->second;
        m_t->styles.push_back(s);
        const int index = static_cast<int>(m_t->styles.size() - 1);
        m_styleKeys.emplace(key, index);
        return index;
    }

    void readVisible(ReportItem &item)
    {
        if (hasAttr("visible")) {
            item.visible = expressionText(attr("visible"));
            item.hasVisible = true;
        }
    }

    // Each branch takes what it needs from the start tag and only then moves the reader on, with
    // readElementText() or skipEmpty(). Both stop at the end tag of the item, where readBand()
    // goes on.
    ReportItem readItem(const ReportBand &band)
    {
        ReportItem item;
        const auto name = m_xml.name();
        static const std::initializer_list<const char *> textAttrs = {
            "x", "y", "w", "h", "visible", "font-family", "font-size", "bold", "italic", "underline",
            "color", "background", "align", "valign", "wrap", "border", "line-width"};
        if (name == QLatin1String("text")) {
            attributes(textAttrs);
            item.kind = ReportItem::Kind::Text;
            item.rect = QRectF(required("x"), required("y"), required("w"), required("h"));
            readVisible(item);
            item.style = styleOfItem();
            // Kept because readElementText() moves the reader: a child tag inside <text> is then
            // reported at the line of the opening tag.
            const int line = static_cast<int>(m_xml.lineNumber());
            const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError())
                throw ReportError(QStringLiteral("<text> holds only text: %1").arg(m_xml.errorString()), line);
            // Trimming lets the content stand on lines of its own in the XML; plain blanks at
            // either end are not printed.
            item.text = expressionText(content.trimmed());
        } else if (name == QLatin1String("image")) {
            attributes({"x", "y", "w", "h", "src", "visible", "keep-aspect", "border", "line-width", "color"});
            item.kind = ReportItem::Kind::Image;
            item.rect = QRectF(required("x"), required("y"), required("w"), required("h"));
            readVisible(item);
            item.keepAspect = flag("keep-aspect", true);
            item.style = styleOfItem();
            item.text = expressionText(attr("src"));
            skipEmpty();
        } else if (name == QLatin1String("line")) {
            attributes({"x1", "y1", "x2", "y2", "visible", "color", "line-width"});
            item.kind = ReportItem::Kind::Line;
            const double x1 = required("x1"), y1 = required("y1"), x2 = required("x2"), y2 = required("y2");
            // The two ends become opposite corners, so a line from x1 = 50 to x2 = 10 has the
            // width -40. That is why lines are exempt from the test for negative sizes below.
            item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
            readVisible(item);
            item.style = styleOfItem();
            skipEmpty();
        } else if (name == QLatin1String("box")) {
            attributes({"x", "y", "w", "h", "visible", "color", "background", "line-width"});
            item.kind = ReportItem::Kind::Box;
            item.rect = QRectF(required("x"), required("y"), required("w"), required("h"));
            readVisible(item);
            item.style = styleOfItem();
            skipEmpty();
        } else {
            fail(QStringLiteral("unknown element <%1> in a band").arg(name));
        }
        if (item.kind != ReportItem::Kind::Line && (item.rect.width() < 0 || item.rect.height() < 0))
            fail(QStringLiteral("width and height must not be negative"));
        // The 0.001 mm absorb rounding in top plus height: 0.1 + 0.2 comes out slightly above 0.3
        // in double arithmetic and would otherwise not fit a band of 0.3 mm.
        if (item.rect.top() < 0 || item.rect.bottom() > band.height + 0.001 || item.rect.left() < 0)
            fail(QStringLiteral("<%1> lies outside its band").arg(name));
        return item;
    }

    // `present` also marks that the element was seen, which is how a second <pageHeader> or
    // <detail> is caught; the band passed in must therefore outlive the single element.
    void readBand(ReportBand &band, ReportBand::Type type)
    {
        if (band.present)
            fail(QStringLiteral("<%1> is given twice").arg(m_xml.name()));
        attributes({"height"});
        band.type = type;
        band.present = true;
        // Has to be known before the items, as readItem() checks each of them against it.
        band.height = required("height");
        if (band.height < 0)
            fail(QStringLiteral("a band height must not be negative"));
        while (nextChild())
            band.items.push_back(readItem(band));
    }

    // The block joins the template only when it is complete with its detail band. Groups keep the
    // order of the text, and their position becomes the level that addAggregates() gets: of two
    // groups the inner one is level 1.
    void readData()
    {
        attributes({"dataset"});
        ReportDataBlock block;
        block.dataSet = attr("dataset").trimmed();
        if (block.dataSet.isEmpty())
            fail(QStringLiteral("<data> needs the attribute \"dataset\""));
        while (nextChild()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("group")) {
                if (block.detail.present)
                    fail(QStringLiteral("<group> must come before <detail>"));
                attributes({"expression", "new-page"});
                ReportGroup g;
                if (!hasAttr("expression"))
                    fail(QStringLiteral("<group> needs the attribute \"expression\""));
                g.key = expressionText(attr("expression"));
                // addAggregates() goes through the items of bands and not through group keys, so
                // an aggregate in a key would never get a slot; it is refused here instead.
                for (ExprNode *e : g.key.expressions()) {
                    std::vector<ExprNode *> found;
                    collectAggregates(*e, found);
                    if (!found.empty())
                        fail(QStringLiteral("a group expression cannot use aggregates"));
                }
                g.newPage = flag("new-page", false);
                while (nextChild()) {
                    if (m_xml.name() == QLatin1String("header"))
                        readBand(g.header, ReportBand::Type::GroupHeader);
                    else if (m_xml.name() == QLatin1String("footer"))
                        readBand(g.footer, ReportBand::Type::GroupFooter);
                    else
                        fail(QStringLiteral("unknown element <%1> in <group>").arg(m_xml.name()));
                }
                block.groups.push_back(std::move(g));
            } else if (name == QLatin1String("detail")) {
                readBand(block.detail, ReportBand::Type::Detail);
            } else {
                fail(QStringLiteral("unknown element <%1> in <data>").arg(name));
            }
        }
        if (!block.detail.present)
            fail(QStringLiteral("<data> needs a <detail> band"));
        m_t->blocks.push_back(std::move(block));
    }

    // The data block an aggregate outside every block counts: the one named by COUNT's
    // argument, else the first whose data set its argument reads, else the first block.
    int blockOfArgument(const ExprNode &call)
    {
        QString dataSet;
        if (!call.args.empty()) {
            const ExprNode &a = *call.args[0];
            // COUNT and RUNCOUNT take the data set itself as argument, as in COUNT(DATOS), so its
            // name is used directly. The sums take an expression, which has to be searched for a
            // field.
            if (call.name.toUpper().endsWith(QLatin1String("COUNT")))
                dataSet = a.name;
            else {
                // Goes depth first and keeps the first field met; later ones find dataSet filled
                // and leave it alone.
                std::function<void(const ExprNode &)> find = [&](const ExprNode &n) {
                    if (dataSet.isEmpty() && n.kind == ExprNode::Kind::Field)
                        dataSet = n.dataSet;
                    for (const auto &c : n.args)
                        find(*c);
                };
                find(a);
            }
        }
        // An empty dataSet matches no block, because readData() refuses a block without a name,
        // and ends at the first block.
        for (size_t i = 0; i < m_t->blocks.size(); ++i)
            if (m_t->blocks[i].dataSet.compare(dataSet, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        // Only the counts insist on a match; a sum over a data set without a block falls back to
        // index 0.
        if (!dataSet.isEmpty() && call.name.toUpper().endsWith(QLatin1String("COUNT")))
            throw ReportError(QStringLiteral("%1(%2): no <data> block reads that data set").arg(call.name, dataSet));
        return 0;
    }

    // `block` is -1 for bands outside <data>, where the argument of the call picks the block;
    // `groupLevel` is -1 where no group applies.
    void addAggregates(ReportBand &band, int block, int groupLevel)
    {
        for (ReportItem &item : band.items) {
            std::vector<ExprNode *> exprs = item.text.expressions();
            // An aggregate in `visible` accumulates rows like a printed one, so it needs a slot
            // too.
            for (ExprNode *e : item.visible.expressions())
                exprs.push_back(e);
            std::vector<ExprNode *> calls;
            for (ExprNode *e : exprs)
                collectAggregates(*e, calls);
            for (ExprNode *call : calls) {
                AggregateSlot slot;
                slot.node = call;
                const QString u = call->name.toUpper();
                // Whatever matches none of the three names becomes RunCount, so a further
                // aggregate would need a branch of its own.
                slot.function = u == QLatin1String("SUM")      ? AggregateSlot::Function::Sum
                    : u == QLatin1String("COUNT")              ? AggregateSlot::Function::Count
                    : u == QLatin1String("RUNSUM")             ? AggregateSlot::Function::RunSum
                                                               : AggregateSlot::Function::RunCount;
                const bool running = slot.function == AggregateSlot::Function::RunSum
                    || slot.function == AggregateSlot::Function::RunCount;
                slot.block = block >= 0 ? block : blockOfArgument(*call);
                // The order of these tests matters: running calls come first so that neither page
                // nor group resets them. With pages that add up to 10 and 20, SUM in the page
                // footer gives 10 and 20, RUNSUM 10 and 30.
                if (running) {
                    slot.reset = AggregateSlot::Reset::Never;
                } else if (band.type == ReportBand::Type::PageHeader || band.type == ReportBand::Type::PageFooter) {
                    slot.reset = AggregateSlot::Reset::Page;
                } else if (groupLevel >= 0) {
                    slot.reset = AggregateSlot::Reset::Group;
                    slot.groupLevel = groupLevel;
                } else {
                    slot.reset = AggregateSlot::Reset::Block;
                    // The title precedes the detail rows, so its total must be known ahead; the
                    // summary follows them and does with the ordinary block total.
                    slot.wholeBlock = band.type == ReportBand::Type::ReportTitle;
                }
                // The size before push_back is the index the new slot is about to take, so node
                // and slot refer to each other.
                call->aggregateSlot = static_cast<int>(m_t->aggregates.size());
                m_t->aggregates.push_back(slot);
            }
        }
    }

    void compileAggregates()
    {
        try {
            addAggregates(m_t->pageHeader, -1, -1);
            addAggregates(m_t->pageFooter, -1, -1);
            addAggregates(m_t->reportTitle, -1, -1);
            addAggregates(m_t->reportSummary, -1, -1);
            for (size_t b = 0; b < m_t->blocks.size(); ++b) {
                ReportDataBlock &block = m_t->blocks[b];
                const int bi = static_cast<int>(b);
                for (size_t g = 0; g < block.groups.size(); ++g) {
                    addAggregates(block.groups[g].header, bi, static_cast<int>(g));
                    addAggregates(block.groups[g].footer, bi, static_cast<int>(g));
                }
                // Detail rows count towards the innermost group: with two groups the level is 1.
                // Without groups, -1 makes a SUM run over the whole block.
                addAggregates(block.detail, bi, block.groups.empty() ? -1 : static_cast<int>(block.groups.size() - 1));
            }
        } catch (const ReportError &e) {
            // Passed on without a line: the reader already stands at the end of <report>, and its
            // line would point away from the faulty call.
            throw ReportError(e.message());
        }
    }

    QXmlStreamReader m_xml;
    ReportTemplate *m_t = nullptr;
    std::map<QString, int> m_styleKeys;
};

} // namespace

QPageLayout ReportTemplate::pageLayout() const
{
    return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
}

QSizeF ReportTemplate::printableSize() const
{
    // fullRect() has the orientation applied: A4 landscape is 297 by 210 mm, which margins of 10
    // mm reduce to 277 by 190.
    const QRectF full = pageLayout().fullRect(QPageLayout::Millimeter);
    return QSizeF(full.width() - margins.left() - margins.right(), full.height() - margins.top() - margins.bottom());
}

std::shared_ptr<ReportTemplate> ReportTemplate::parse(const QString &text)
{
    return TemplateParser(text).run();
}

// An empty name and an unreadable file end in the same error. The bytes are taken as UTF-8
// whatever encoding the XML declaration names, and a malformed sequence becomes a replacement
// character.
QString readTemplateFile(const QString &fileName)
{
    // A regular file only: a FIFO under the name would hang the program.
    const auto bytes = fileName.isEmpty() ? std::nullopt : readRegularFile(fileName);
    if (!bytes)
        throw ReportError(QStringLiteral("the template file \"%1\" cannot be read").arg(fileName));
    return QString::fromUtf8(*bytes);
}

} // namespace velmor::reports
