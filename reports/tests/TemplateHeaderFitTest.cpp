// The fixed texts of every template's header bands (the page header, the report title and
// the group headers, where the column captions stand) fit the cells they are printed in:
// each band is laid out by the report engine alone and every text is measured with the
// font and resolution the PDF is written with.

#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmor::reports;

namespace {

const QString kSources = QStringLiteral(VELMOR_CATALOGUE_SOURCES);

struct HeaderOverflow {
    QString band;
    QString text;
    double neededMm = 0;
    double cellMm = 0;
};

// The constant texts of one band, as the engine lays them out on a page of their own.
std::vector<RenderedItem> laidOutFixedTexts(const ReportTemplate &source, const ReportBand &band)
{
    auto only = std::make_shared<ReportTemplate>();
    only->pageSize = source.pageSize;
    only->orientation = source.orientation;
    only->margins = source.margins;
    only->styles = source.styles;
    only->pageHeader = band;
    only->pageHeader.type = ReportBand::Type::PageHeader;
    only->pageHeader.present = true;
    only->pageHeader.items.clear();
    for (const ReportItem &i : band.items)
        if (i.kind == ReportItem::Kind::Text && !i.hasVisible && i.text.isConstant())
            only->pageHeader.items.push_back(i);
    const QList<ReportDataSet> noSets;
    const QList<ReportFunction> noFunctions;
    RenderedReport out = ReportRenderer(only, noSets, noFunctions).run();
    return out.pages.empty() ? std::vector<RenderedItem>{} : out.pages.front().items;
}

std::vector<HeaderOverflow> headerOverflows(const ReportTemplate &t, QPdfWriter &device)
{
    std::vector<std::pair<QString, const ReportBand *>> bands{{QStringLiteral("pageHeader"), &t.pageHeader},
                                                              {QStringLiteral("reportTitle"), &t.reportTitle}};
    for (const ReportDataBlock &b : t.blocks)
        for (const ReportGroup &g : b.groups)
            bands.emplace_back(QStringLiteral("group header of ") + b.dataSet, &g.header);
    const double dotsPerMm = device.resolution() / 25.4;
    std::vector<HeaderOverflow> out;
    for (const auto &[name, band] : bands) {
        if (!band->present)
            continue;
        for (const RenderedItem &item : laidOutFixedTexts(t, *band)) {
            const ItemStyle &s = t.styles.at(static_cast<size_t>(item.style));
            const QString text = item.text.trimmed();
            if (text.isEmpty())
                continue;
            const QFontMetricsF metrics(s.font, &device);
            const QRectF cell(0, 0, item.rect.width() * dotsPerMm, item.rect.height() * dotsPerMm);
            const int flags = int(s.alignment) | (s.wrap ? Qt::TextWordWrap : 0);
            const QRectF needed = metrics.boundingRect(cell, flags, text);
            const bool fits = s.wrap ? needed.height() <= cell.height() + 0.5 : needed.width() <= cell.width();
            if (!fits)
                out.push_back({name, text, (s.wrap ? needed.height() : needed.width()) / dotsPerMm,
                               s.wrap ? item.rect.height() : item.rect.width()});
        }
    }
    return out;
}

TEST(TemplateHeaders, EveryFixedHeaderTextFitsItsCell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPdfWriter device(dir.filePath(QStringLiteral("measure.pdf")));
    device.setResolution(600); // as the PDF is written
    int templates = 0;
    for (const char *folder : {"normal", "extras"}) {
        const QDir d(kSources + QLatin1Char('/') + QLatin1String(folder));
        for (const QString &file : d.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            SCOPED_TRACE(file.toStdString());
            QFile f(d.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const std::shared_ptr<ReportTemplate> t = ReportTemplate::parse(QString::fromUtf8(f.readAll()));
            ++templates;
            for (const HeaderOverflow &o : headerOverflows(*t, device))
                ADD_FAILURE() << o.band.toStdString() << ": \"" << o.text.toStdString() << "\" needs " << o.neededMm
                              << " mm in a cell of " << o.cellMm << " mm";
        }
    }
    EXPECT_GT(templates, 0) << "the catalogue sources were not found in " << kSources.toStdString();
}

} // namespace
