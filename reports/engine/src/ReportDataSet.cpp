/*
 * Turns field names into indexes and reads cells by index; an index of -1 or a row too short gives
 * an invalid value.
 */
#include "ReportDataSet.h"

namespace velmor::reports {

int ReportDataSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportDataSet::value(int row, int field) const
{
    if (row < 0 || row >= rows.size() || field < 0)
        return {};
    const QVariantList &r = rows.at(row);
    return field < r.size() ? r.at(field) : QVariant();
}

} // namespace velmor::reports
