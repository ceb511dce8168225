#pragma once
// Helpers of the day evaluation on the punch times of a processed day.

#include "DayRow.h"

#include <QString>
#include <QStringList>

namespace velmor {

// The last of the first sixteen values that, trimmed, is neither empty, "00:00" nor "xx";
// "00:00" when there is none. Further values are ignored.
QString FCALCULUMARCA(const QStringList &times);
// True when the number of the (first sixteen) times longer than four characters is even.
bool MARCAPAR(const QStringList &times);
// A punch time as the worked-time rule reads it: "00:00:00" for a leave day ("xx"),
// "hh:mm" completed to "hh:mm:ss", anything else unchanged.
QString FPHORA(const QString &time);
// Collects the times (up to twenty) that are longer than four characters or are "xx", cut
// to five characters, drops repeats, and writes them in order to marca1, marca2, ... of the
// row, emptying the remaining slots up to marca20.
void limpiarDuplicadas(const QStringList &times, DayRow &row);

// Kept with the evaluation, not used by it: sums and differences of time texts.
QString SUMARH(const QStringList &times);
QString FTIEMPO2(const QString &a, const QString &b, bool sameDay);
QString CALDIFHORA(const QStringList &times);

} // namespace velmor
