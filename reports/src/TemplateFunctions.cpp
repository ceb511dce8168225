/*
 * Gives report templates their functions for writing minutes and clock differences as text. Values
 * arrive from the engine as variants, are read as text or number, and go on to the shared time
 * helpers. registerTemplateFunctions binds them to the signatures that template scripts call;
 * nothing is stored between calls.
 */
#include "TemplateFunctions.h"

#include "Expression.h"
#include "ReportEngine.h"
#include "time/TimeText.h"

#include <cmath>

namespace velmor::reports {

namespace {

// A number a template hands over ("inf" and "nan" read as numbers too) as minutes.
double finiteMinutes(double minutes)
{
    // Without this an infinite or NaN value would reach the formatting of hours and minutes.
    return std::isfinite(minutes) ? minutes : 0.0;
}

// FCTMINUTO of a template value read as a number.
QString templateMinutes(const QVariant &minutes)
{
    return velmor::FCTMINUTO(finiteMinutes(numberOf(minutes)));
}

} // namespace

QString FCTMINUTO2(const QString &minutes)
{
    return templateMinutes(minutes);
}

QString FRESHORAC(const QVariant &chora1, const QVariant &chora2)
{
    // "08:30" against "08:00" gives 30 minutes. "00:10" against "23:50" is negative and gives
    // kNoTime, so a span over midnight is not carried into the next day.
    const int d = minutesOfClock(displayText(chora1)) - minutesOfClock(displayText(chora2));
    return d <= 0 ? kNoTime : minutesText(d);
}

int FCONVEMIN(const QString &time)
{
    return minutesOfClock(time); // blank parts read as 0
}

void registerTemplateFunctions(ReportEngine &engine)
{
    const QString category = QStringLiteral("Formato");
    // Arguments are read with value(), so one left out arrives as an invalid variant and not as an
    // access past the end.
    engine.registerFunction(QStringLiteral("function fcTminuto2(cMinutos:String):String"), category,
                            QStringLiteral("Convierte de minutos a hora"),
                            [](const QVariantList &a) { return FCTMINUTO2(displayText(a.value(0))); });
    engine.registerFunction(QStringLiteral("function fcTminuto(cMinutos:Double):String"), category,
                            QStringLiteral("Convierte de minutos a hora 22"),
                            [](const QVariantList &a) { return templateMinutes(a.value(0)); });
    engine.registerFunction(QStringLiteral("function freshorac(chora1:Variant;chora2:Variant):String"), category,
                            QStringLiteral("Calcula la diferencia entre 2 horas pasadas"),
                            [](const QVariantList &a) { return FRESHORAC(a.value(0), a.value(1)); });
}

} // namespace velmor::reports
