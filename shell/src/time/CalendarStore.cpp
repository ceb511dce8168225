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
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto FROM gconceptos ORDER BY codconcepto"));
    if (m_db.lastFailed())
        return std::nullopt;
    return ConceptList::fromRows(rows);
}

std::optional<ScheduleSet> CalendarStore::schedules()
{
    const QStringList columns = Schedule::columns();
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT %1 FROM horario").arg(columns.join(QStringLiteral(", "))));
    if (m_db.lastFailed())
        return std::nullopt;
    return ScheduleSet::fromRows(columns, rows);
}

std::optional<RosterSet> CalendarStore::roster(const QDate &first, const QDate &last, const QString &person)
{
    const QStringList columns = RosterDay::columns();
    QString sql = QStringLiteral("SELECT %1 FROM tareos WHERE fecha >= ? AND fecha <= ?").arg(columns.join(QStringLiteral(", ")));
    QVariantList params = {sqlDate(first), sqlDate(last)};
    if (!person.isEmpty()) {
        sql += QStringLiteral(" AND codperson = ?");
        params.append(person);
    }
    sql += QStringLiteral(" ORDER BY codperson, fecha");
    const Rows rows = m_db.QuerySELECT(sql, params);
    if (m_db.lastFailed())
        return std::nullopt;
    return RosterSet::fromRows(columns, rows);
}

} // namespace velmor
