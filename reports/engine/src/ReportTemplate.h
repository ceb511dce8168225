#pragma once
// A banded report template of our own format (an XML text, described in the README of
// this folder): page settings, page header and footer, report title and summary, and
// data blocks that print a detail band per row of a data set, with group header and
// footer bands on a change of a group expression.

#include "Expression.h"

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace velmor::reports {

struct ItemStyle {
    QFont font;
    QColor color = Qt::black;
    QColor background;         // invalid: none
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool border = false;
    double lineWidth = 0.2;    // mm, lines, boxes and borders
};

struct ReportItem {
    enum class Kind { Text, Image, Line, Box };
    Kind kind = Kind::Text;
    QRectF rect;               // mm, relative to the band's top left corner; a line runs from
                               // its top left to its bottom right corner
    TextTemplate text;         // Text: the content; Image: the file path or "0x"+hex picture
    TextTemplate visible;      // empty: always shown
    bool hasVisible = false;
    int style = 0;             // index into ReportTemplate::styles
    bool keepAspect = true;    // Image
};

struct ReportBand {
    enum class Type { PageHeader, PageFooter, ReportTitle, ReportSummary, GroupHeader, GroupFooter, Detail };
    Type type = Type::Detail;
    double height = 0;         // mm
    bool present = false;
    std::vector<ReportItem> items;
};

struct ReportGroup {
    TextTemplate key;
    bool newPage = false;      // each group starts on a new page
    ReportBand header;
    ReportBand footer;
};

struct ReportDataBlock {
    QString dataSet;
    std::vector<ReportGroup> groups; // outermost first
    ReportBand detail;
};

// One aggregate call of the template and the rows it accumulates.
struct AggregateSlot {
    enum class Function { Sum, Count, RunSum, RunCount };
    enum class Reset { Never, Page, Block, Group };
    ExprNode *node = nullptr;
    Function function = Function::Sum;
    Reset reset = Reset::Block;
    int block = 0;             // the data block whose detail rows it accumulates
    int groupLevel = -1;       // Reset::Group: the group whose start resets it
    bool wholeBlock = false;   // in the report title: the total of the whole block, known
                               // before the block prints
};

struct ReportTemplate {
    // Catalogue attributes of the root element.
    QString code, title, active, level, variants, form;

    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // mm

    std::vector<ItemStyle> styles; // styles[0] is the template's default
    ReportBand pageHeader, pageFooter, reportTitle, reportSummary;
    std::vector<ReportDataBlock> blocks;
    std::vector<AggregateSlot> aggregates;

    QPageLayout pageLayout() const;
    // Width and height of the printable area in mm.
    QSizeF printableSize() const;

    // Parses a template text; throws ReportError with the line of the fault.
    static std::shared_ptr<ReportTemplate> parse(const QString &text);
};

// The text of a template file; throws ReportError when it cannot be read.
QString readTemplateFile(const QString &fileName);

} // namespace velmor::reports
