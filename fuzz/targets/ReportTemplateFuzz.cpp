// Report templates as the engine runs them: their XML and every expression in it parsed,
// then laid out over data sets that hold each field the template names, and the first
// pages painted.

#include "FuzzTarget.h"
#include "ReportError.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Every "Set.Field" the text names, as data sets of three rows.
QList<velmor::reports::ReportDataSet> dataSetsNamedIn(const QString &text)
{
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)"));
    QMap<QString, QStringList> fields;
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList &f = fields[m.captured(1)];
        if (!f.contains(m.captured(2)) && f.size() < 200)
            f.append(m.captured(2));
        if (fields.size() > 20)
            break;
    }
    QList<velmor::reports::ReportDataSet> sets;
    const QVariant values[] = {QStringLiteral("00000001"), 12.5, QStringLiteral("03/03/2024")};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        velmor::reports::ReportDataSet set{it.key(), it.value(), {}};
        for (int r = 0; r < 3; ++r) {
            QVariantList row;
            for (int f = 0; f < it.value().size(); ++f)
                row.append(values[(r + f) % 3]);
            set.rows.append(row);
        }
        sets.append(set);
    }
    return sets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::reports;
    static int argc = 1;
    static char name[] = "fuzz_reporttemplate";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv); // fonts and painting
    velmor::fuzz::FuzzInput input(data, size);
    const QString text = QString::fromUtf8(input.restBytes());
    try {
        const RenderedReport report = renderTemplate(text, dataSetsNamedIn(text), {});
        QImage page(210, 297, QImage::Format_RGB32); // one dot a millimetre
        for (int p = 0; p < static_cast<int>(report.pages.size()) && p < 3; ++p) {
            page.fill(Qt::white);
            QPainter painter(&page);
            paintPage(painter, report, p, 1.0, 1.0);
        }
    } catch (const ReportError &) {
        // a faulty template is refused with its line; that is the engine's answer
    }
    return 0;
}
