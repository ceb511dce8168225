#pragma once
// The template functions the listings register with the engine (category "Formato"),
// and the minute conversions the listings use for their minute fields.

#include <QString>
#include <QVariant>

namespace velmor::reports {

class ReportEngine;

// Minutes as "hh:mm": hours with two digits below 10, their own digits from 10 on.
QString FCTMINUTO2(const QString &minutes);
QString FCTMINUTO(double minutes);
// The difference chora1 - chora2 of two "hh:mm" times; "00:00" when not positive.
QString FRESHORAC(const QVariant &chora1, const QVariant &chora2);
// "hh:mm" as minutes; an empty or blank text gives 0.
int FCONVEMIN(const QString &time);

// Registers fcTminuto2, fcTminuto and freshorac.
void registerTemplateFunctions(ReportEngine &engine);

} // namespace velmor::reports
