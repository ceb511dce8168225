/*
 * Reads an employee's processed days from bpdata and writes a chosen schedule back to one of them.
 * Both methods bind their values, send dates as ISO text and take the outcome from lastFailed on
 * the borrowed database object.
 */
#include "KardexStore.h"

#include "db/TModulo.h"

namespace velmor::reports {

QList<KardexDay> KardexStore::days(const QString &code, const QDate &start, const QDate &end, bool *ok)
{
    // The column order must match the field order of KardexDay, because the rows are unpacked by
    // position. BETWEEN includes both end dates.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codigo, dni, nombre, dia, CAST(fecha AS CHAR), ho, entrada, marca1, marca2, marca3,"
                       " marca4, marcae, salida, tardanza, demora, antes, horas, observaci FROM bpdata"
                       " WHERE codigo = ? AND fecha BETWEEN ? AND ? ORDER BY fecha"),
        {code, start.toString(Qt::ISODate), end.toString(Qt::ISODate)});
    // An empty list can mean no days or a failed statement; only this flag tells them apart.
    if (ok)
        *ok = !m_db.lastFailed();
    QList<KardexDay> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows) {
        auto t = [&](int i) { return r.value(i).toString(); };
        // Only the first 10 characters of the date text are parsed, so a time part after the date
        // does no harm.
        KardexDay d{t(0), t(1), t(2), t(3), QDate::fromString(t(4).left(10), Qt::ISODate), t(5), t(6), t(7), t(8),
                    t(9), t(10), t(11), t(12), t(13), t(14), t(15), t(16), t(17)};
        out.append(d);
    }
    return out;
}

// A date without a row for this employee changes nothing and still returns true.
bool KardexStore::saveSchedule(const QString &code, const QDate &date, const QString &schedule)
{
    // The day's schedule times are those of the chosen schedule; a schedule no longer in
    // `horario` leaves them as they were.
    m_db.QueryDATA(QStringLiteral("UPDATE bpdata SET ho = ?,"
                                  " entrada = COALESCE((SELECT ingreso1 FROM horario WHERE codhorario = ?), entrada),"
                                  " salida = COALESCE((SELECT salida3 FROM horario WHERE codhorario = ?), salida)"
                                  " WHERE codigo = ? AND fecha = ?"),
                   {schedule, schedule, schedule, code, date.toString(Qt::ISODate)});
    return !m_db.lastFailed();
}

} // namespace velmor::reports
