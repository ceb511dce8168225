/*
 * Reads holidays, concepts, schedules and roster days from the database and hands them over as
 * objects ready for lookup. Success is tested straight after each read, so no value means a failed
 * query, while an empty set means that no row matched. Roster rows are converted one at a time as
 * they arrive; the other tables are fetched whole first.
 */
#include "time/CalendarStore.h"

#include "db/TModulo.h"
#include "time/Calendar.h"

namespace velmor {

std::optional<HolidayCalendar> CalendarStore::holidays(const QDate &first, const QDate &last)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT fecha, tipo FROM feriado WHERE fecha >= ? AND fecha <= ? ORDER BY fecha"),
        {sqlDate(first), sqlDate(last)});
    if (m_db.lastFailed())
        return std::nullopt;
    return HolidayCalendar::fromRows(rows);
}

std::optional<ConceptList> CalendarStore::concepts()
{
    // ConceptList::fromRows reads by position, so the order of these columns must not change.
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto FROM gconceptos ORDER BY codconcepto"));
    if (m_db.lastFailed())
        return std::nullopt;
    return ConceptList::fromRows(rows);
}

std::optional<ScheduleSet> CalendarStore::schedules()
{
    // One list both builds the SELECT and names the values, which keeps the two in step.
    const QStringList columns = Schedule::columns();
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT %1 FROM horario").arg(columns.join(QStringLiteral(", "))));
    if (m_db.lastFailed())
        return std::nullopt;
    return ScheduleSet::fromRows(columns, rows);
}

std::optional<RosterSet> CalendarStore::roster(const QDate &first, const QDate &last, const QString &person)
{
    if (person.isEmpty())
        return rosterOf(first, last, {}, {});
    return rosterOf(first, last, QStringLiteral(" AND codperson = ?"), {person});
}

std::optional<RosterSet> CalendarStore::roster(const QDate &first, const QDate &last, const QString &firstCode,
                                               const QString &lastCode)
{
    return rosterOf(first, last, QStringLiteral(" AND codperson BETWEEN ? AND ?"), {firstCode, lastCode});
}

std::optional<RosterSet> CalendarStore::rosterOf(const QDate &first, const QDate &last, const QString &persons,
                                                 const QVariantList &codes)
{
    const QStringList columns = RosterDay::columns();
    // The persons text becomes part of the SQL, so it must be a fixed clause with one placeholder
    // for each value in codes. Those values are bound after the two dates, as the clause follows
    // the date conditions.
    const QString sql = QStringLiteral("SELECT %1 FROM tareos WHERE fecha >= ? AND fecha <= ?%2 ORDER BY codperson, fecha")
                            .arg(columns.join(QStringLiteral(", ")), persons);
    // A row for every employee and day: each is made into its day as it is read.
    const RosterColumns places{RowFields(columns)};
    QList<RosterDay> days;
    const bool read = m_db.QueryEACH(sql, QVariantList{sqlDate(first), sqlDate(last)} + codes,
                                     [&places, &days](const RowValues &row) {
                                         // Space is reserved once, at the first row, if the result
                                         // size is known by then.
                                         if (days.isEmpty() && row.resultSize() > 0)
                                             days.reserve(row.resultSize());
                                         days.append(places.day(row));
                                     });
    // Days collected before a failure are dropped, so a partial roster is not returned.
    if (!read)
        return std::nullopt;
    return RosterSet(days);
}

} // namespace velmor
