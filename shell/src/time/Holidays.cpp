/*
 * Keeps the holidays in a list beside a hash from date to list position, built in the constructor
 * that both loading functions end in and read by find.
 */
#include "time/Holidays.h"

#include "worktables/RowFields.h"
#include "worktables/WorkTables.h"

namespace velmor {

HolidayCalendar::HolidayCalendar(const QList<Holiday> &holidays) : m_holidays(holidays)
{
    for (int i = 0; i < m_holidays.size(); ++i)
        if (m_holidays[i].date.isValid() && !m_byDate.contains(m_holidays[i].date))
            m_byDate.insert(m_holidays[i].date, i);
}

HolidayCalendar HolidayCalendar::fromRows(const QList<QVariantList> &rows)
{
    QList<Holiday> list;
    list.reserve(rows.size());
    for (const QVariantList &row : rows)
        list.append({valueDate(row.value(0)), valueText(row.value(1))});
    return HolidayCalendar(list);
}

std::optional<HolidayCalendar> HolidayCalendar::fromWorkTable(const QString &tableName, QString *error)
{
    const auto data = readWorkTable(tableName, error);
    if (!data)
        return std::nullopt;
    // Work table fields are located by name, so their order is free, unlike in fromRows, which
    // takes the date first and the description second.
    const RowFields f(data->names);
    QList<Holiday> list;
    for (const QVariantList &row : data->rows)
        list.append({f.date(row, QStringLiteral("fecha")), f.text(row, QStringLiteral("tipo"))});
    return HolidayCalendar(list);
}

HolidayLookup HolidayCalendar::find(const QDate &date) const
{
    const auto it = m_byDate.constFind(date);
    if (it == m_byDate.constEnd())
        return {};
    return {true, m_holidays[*it].name};
}

HolidayLookup FFERIADO(const HolidayCalendar &calendar, const QDate &date)
{
    return calendar.find(date);
}

} // namespace velmor
