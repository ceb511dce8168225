#include "TemplateFunctions.h"

#include "Expression.h"
#include "ReportEngine.h"

#include <cmath>

namespace velmor::reports {

namespace {

// Reads "hh:mm" as hh*60+mm, each part by the value of its digits (anything else 0).
int minutesOf(const QString &text)
{
    auto part = [](const QString &s) {
        bool ok = false;
        const int v = s.trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    return part(text.mid(0, 2)) * 60 + part(text.mid(3, 2));
}

// Whole minutes as hours and minutes. The total is rounded first, so 119.6 minutes give
// "02:00" rather than an hour of sixty minutes.
QString hoursAndMinutes(double minutes)
{
    if (!std::isfinite(minutes))
        minutes = 0;
    const qint64 total = std::llround(std::fabs(minutes));
    const QString text = QStringLiteral("%1:%2")
                             .arg(total / 60, 2, 10, QLatin1Char('0'))
                             .arg(total % 60, 2, 10, QLatin1Char('0'));
    return minutes < 0 && total > 0 ? QLatin1Char('-') + text : text;
}

} // namespace

QString FCTMINUTO2(const QString &minutes)
{
    return hoursAndMinutes(numberOf(minutes));
}

QString FCTMINUTO(double minutes)
{
    return hoursAndMinutes(minutes);
}

QString FRESHORAC(const QVariant &chora1, const QVariant &chora2)
{
    const int d = minutesOf(displayText(chora1)) - minutesOf(displayText(chora2));
    if (d <= 0)
        return QStringLiteral("00:00");
    return QStringLiteral("%1:%2").arg(d / 60, 2, 10, QLatin1Char('0')).arg(d % 60, 2, 10, QLatin1Char('0'));
}

int FCONVEMIN(const QString &time)
{
    if (time.trimmed().isEmpty())
        return 0;
    return minutesOf(time);
}

void registerTemplateFunctions(ReportEngine &engine)
{
    const QString category = QStringLiteral("Formato");
    engine.registerFunction(QStringLiteral("function fcTminuto2(cMinutos:String):String"), category,
                            QStringLiteral("Convierte de minutos a hora"),
                            [](const QVariantList &a) { return FCTMINUTO2(displayText(a.value(0))); });
    engine.registerFunction(QStringLiteral("function fcTminuto(cMinutos:Double):String"), category,
                            QStringLiteral("Convierte de minutos a hora 22"),
                            [](const QVariantList &a) { return FCTMINUTO(numberOf(a.value(0))); });
    engine.registerFunction(QStringLiteral("function freshorac(chora1:Variant;chora2:Variant):String"), category,
                            QStringLiteral("Calcula la diferencia entre 2 horas pasadas"),
                            [](const QVariantList &a) { return FRESHORAC(a.value(0), a.value(1)); });
}

} // namespace velmor::reports
