#pragma once
// The template functions the listings register with the engine (category "Formato"),
// and the minute conversions the listings use for their minute fields. The conversions
// themselves are the shell's time helpers (time/TimeText.h).

#include <QString>
#include <QVariant>

namespace velmor::reports {

class ReportEngine;

// Minutes given as text, written like FCTMINUTO: hours with two digits below 10, their
// own digits from 10 on, the minutes rounded to the nearest whole minute. A text that is
// not a number, or not a finite one, counts as 0.
QString FCTMINUTO2(const QString &minutes);
// The difference chora1 - chora2 of two "hh:mm" times; "00:00" when not positive.
QString FRESHORAC(const QVariant &chora1, const QVariant &chora2);
// "hh:mm" as minutes; an empty or blank text gives 0.
int FCONVEMIN(const QString &time);

// Registers fcTminuto2, fcTminuto and freshorac.
void registerTemplateFunctions(ReportEngine &engine);

} // namespace velmor::reports
