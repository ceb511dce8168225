/*
 * Helpers for lists of dates, a lookup by code, and a walk that gathers a run of days out of a
 * permission list. GetRangeDateFromPos() adds through ADDDATE(), so its result has no repeats but
 * is not sorted; FMINDATE() and FMAXDATE() find the ends of such a list.
 */
#include "LeaveBlocks.h"

#include "worktables/RowFields.h"

#include <algorithm>

namespace velmor {

std::optional<QDate> FMINDATE(const QList<QDate> &dates)
{
    if (dates.isEmpty())
        return std::nullopt;
    return *std::min_element(dates.begin(), dates.end());
}

std::optional<QDate> FMAXDATE(const QList<QDate> &dates)
{
    if (dates.isEmpty())
        return std::nullopt;
    return *std::max_element(dates.begin(), dates.end());
}

bool ISDATEEXISTINARRAY(const QList<QDate> &dates, const QDate &date)
{
    return dates.contains(date);
}

void ADDDATE(QList<QDate> &dates, const QDate &date)
{
    if (!ISDATEEXISTINARRAY(dates, date))
        dates.append(date);
}

QPair<QString, QString> FBUSCAARRAY(const QList<QVariantList> &rows, const QString &key)
{
    const QString k = codeKey(key);
    for (const QVariantList &row : rows) {
        const QString first = valueText(row.value(0));
        if (codeKey(first) == k)
            return {valueText(row.value(1)), first};
    }
    return {QString(), QString()};
}

// The chosen day comes first, then the later days, then the earlier ones going back: from the 4th
// in a run from the 3rd to the 5th, the result is 4, 5, 3.
QList<QDate> GetRangeDateFromPos(const QList<LeaveDay> &days, int row)
{
    if (row < 0 || row >= days.size())
        return {};
    QList<QDate> block = {days[row].date};
    QDate lastDate = days[row].date;
    QString lastDescription = days[row].description;
    for (int i = row + 1; i < days.size(); ++i) {
        // A row that does not fit is skipped and does not end the walk, so a second row of the
        // same date with another description leaves the run whole.
        if (days[i].date == lastDate.addDays(1) && days[i].description == lastDescription) {
            lastDate = days[i].date;
            lastDescription = days[i].description;
            ADDDATE(block, lastDate);
        }
    }
    // The forward walk has moved both values to the end of the run; the backward walk must start
    // from the chosen row again.
    lastDate = days[row].date;
    lastDescription = days[row].description;
    for (int i = row - 1; i >= 0; --i) {
        if (days[i].date == lastDate.addDays(-1) && days[i].description == lastDescription) {
            lastDate = days[i].date;
            lastDescription = days[i].description;
            ADDDATE(block, lastDate);
        }
    }
    return block;
}

} // namespace velmor
