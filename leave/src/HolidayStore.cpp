/*
 * Runs SQL on `feriado` through the shared TModulo and asks lastFailed() straight after each
 * statement, before another one can replace its outcome. The reads return nullopt on failure, so a
 * caller can tell that from an empty calendar or a date that is no holiday.
 */
#include "HolidayStore.h"

#include "db/TModulo.h"
#include "time/Calendar.h"
#include "worktables/RowFields.h"

namespace velmor {

std::optional<QList<HolidayRow>> HolidayStore::holidays()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT fecha, tipo FROM feriado ORDER BY fecha"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<HolidayRow> out;
    for (const QVariantList &r : rows)
        out.append({valueDate(r.value(0)), valueText(r.value(1)).trimmed()});
    return out;
}

std::optional<bool> HolidayStore::exists(const QDate &date)
{
    const QVariant n = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM feriado WHERE fecha = ?"), {sqlDate(date)});
    if (m_db.lastFailed())
        return std::nullopt;
    return n.toInt() > 0;
}

bool HolidayStore::insert(const HolidayRow &row)
{
    // The reason is cut to 30 characters, as in update(), and `oficial` is stored as an empty
    // text.
    m_db.QueryDATA(QStringLiteral("INSERT INTO feriado (fecha, tipo, oficial) VALUES (?, ?, '')"),
                   {sqlDate(row.fecha), row.tipo.left(30)});
    return !m_db.lastFailed();
}

bool HolidayStore::update(const QDate &oldDate, const HolidayRow &row)
{
    // The old date is bound last, to the WHERE placeholder; the new one goes to SET.
    m_db.QueryDATA(QStringLiteral("UPDATE feriado SET fecha = ?, tipo = ? WHERE fecha = ?"),
                   {sqlDate(row.fecha), row.tipo.left(30), sqlDate(oldDate)});
    return !m_db.lastFailed();
}

bool HolidayStore::remove(const QDate &date)
{
    m_db.QueryDATA(QStringLiteral("DELETE FROM feriado WHERE fecha = ?"), {sqlDate(date)});
    return !m_db.lastFailed();
}

} // namespace velmor
