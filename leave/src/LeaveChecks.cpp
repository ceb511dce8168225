/*
 * Sorts rows of `asiste` into punches, vacations and permissions with the tests of LeaveRows, and
 * derives refusals, blocks of days and sums of hours from them. Nothing here reads the database or
 * keeps state: the result depends on the arguments alone, so the caller has to pass rows that
 * cover the range in question. Clock times are handled in two ways: as seconds from timeSeconds()
 * for lengths and sums, and as padded texts from timeKey() for overlaps.
 */
#include "LeaveChecks.h"

#include "worktables/RowFields.h"

#include <algorithm>

namespace velmor {

QList<QDate> daysFrom(const QDate &start, int n)
{
    QList<QDate> days;
    for (int i = 0; i < n; ++i)
        days.append(start.addDays(i));
    return days;
}

// Each row lands in one list at most. A vacation day found in `ownDays` is dropped, so that a
// vacation being changed does not collide with itself, and a row that passes none of the tests is
// ignored.
VacationCheck checkVacation(const QList<AsisteRow> &rows, const QList<QDate> &ownDays)
{
    VacationCheck c;
    for (const AsisteRow &r : rows) {
        if (isRealPunch(r.hora, r.atiempo)) {
            c.punches.append(r);
        } else if (isVacationDay(r.hora, r.estado)) {
            if (!ownDays.contains(r.fecha))
                c.otherLeave.append(r);
        } else if (isDayPermission(r.hora, r.estado) || isHourPermission(r.hora, r.atiempo)) {
            // Has to run before the append: the list is empty only for the first permission, and
            // the flag describes that one alone.
            if (c.permissions.isEmpty())
                c.firstIsHourPermission = !isLeaveDay(r.hora);
            c.permissions.append(r);
        }
    }
    return c;
}

std::optional<int> vacationLength(const QString &seguro)
{
    const QString s = seguro.trimmed();
    if (s == QLatin1String("15"))
        return 15;
    if (s == QLatin1String("30"))
        return 30;
    return std::nullopt;
}

// A note marks the start of a vacation, which separates two that touch. With vacation days from
// the 1st to the 30th and notes on the 1st and 16th, day 20 gives 16 to 30 and day 10 gives 1 to
// 15. Without notes the whole run is one block; a `day` that is no vacation day gives an empty
// list.
QList<QDate> vacationBlock(const QList<AsisteRow> &rows, const QDate &day, const QList<QDate> &noteDays)
{
    QList<QDate> vacationDays;
    for (const AsisteRow &r : rows)
        if (isVacationDay(r.hora, r.estado))
            vacationDays.append(r.fecha);
    if (!vacationDays.contains(day))
        return {};
    QDate first = day;
    while (!noteDays.contains(first) && vacationDays.contains(first.addDays(-1)))
        first = first.addDays(-1);
    // The first day is added before the loop because it may have a note itself, which would stop
    // the loop at once.
    QList<QDate> block{first};
    for (QDate d = first.addDays(1); vacationDays.contains(d) && !noteDays.contains(d); d = d.addDays(1))
        block.append(d);
    return block;
}

std::optional<Refusal> checkNewDayPermission(const QDate &start, const QDate &end, const QString &authoriser,
                                             const QString &conceptCode)
{
    // The difference in days, not their count: a permission of a single day gives 0 and passes.
    const qint64 n = start.daysTo(end);
    if (n < 0)
        return Refusal{QStringLiteral("La Fecha de inicio debe ser menor que la Fecha de termino")};
    if (n > 30)
        return Refusal{QStringLiteral("El permiso maximo de dias permitido es de 30 dias")};
    if (authoriser.trimmed().isEmpty())
        return Refusal{QStringLiteral("el campo autorizado es obligatorio"), Refusal::Field::Authoriser};
    if (conceptCode.trimmed().isEmpty())
        return Refusal{QStringLiteral("Debe seleccionar un concepto"), Refusal::Field::Concept};
    return std::nullopt;
}

QList<QDate> repeatedDates(const QList<AsisteRow> &rows, const QDate &start, const QDate &end,
                           const QList<QDate> &ownDays)
{
    QList<QDate> out;
    // Both ends of the range count, and a date with several leave rows is listed once, in the
    // order of the rows.
    for (const AsisteRow &r : rows)
        if (isLeaveDay(r.hora) && r.fecha >= start && r.fecha <= end && !ownDays.contains(r.fecha)
            && !out.contains(r.fecha))
            out.append(r.fecha);
    return out;
}

QList<HourPermission> hourPermissions(const QList<AsisteRow> &rows)
{
    QList<HourPermission> out;
    for (const AsisteRow &r : rows)
        if (isHourPermission(r.hora, r.atiempo))
            out.append({r.fecha, r.hora.trimmed().left(5), r.atiempo.trimmed().left(5), codeText(r.estado)});
    return out;
}

// "08:30" gives 8 * 3600 + 30 * 60 = 30600; the seconds are simply left out when there are two
// parts. An empty or non-numeric part, as in "08:", gives -1, so callers test for a negative value
// before they calculate.
int timeSeconds(const QString &time)
{
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    int total = 0;
    const int factors[3] = {3600, 60, 1};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok || v < 0)
            return -1;
        total += v * factors[i];
    }
    return total;
}

namespace {
// Times compare as their "hh:mm:ss" texts; the pickers' times have seconds, stored ones
// may have five characters only.
QString timeKey(const QString &t)
{
    // The padding makes both forms the same length, so that text order is time order; unpadded,
    // "08:00" would sort before "08:00:00" although they are the same time.
    const QString s = t.trimmed();
    return s.size() == 5 ? s + QStringLiteral(":00") : s;
}
} // namespace

// The order of the tests decides the message: a vacation day is also a leave day, so it is looked
// for first to get its own text. A day without rows is accepted but still returns a text, so
// callers must go by `refused` and not by whether there is a message.
PunchCheck checkHourPermissionDay(const QList<AsisteRow> &dayRows, const QString &start, const QString &end)
{
    for (const AsisteRow &r : dayRows)
        if (isVacationDay(r.hora, r.estado))
            return {true, QStringLiteral("Ese dia es una vacacion, no se puede guardar el permiso")};
    if (dayRows.isEmpty())
        return {false, QStringLiteral("Aun no hay marcaciones ese dia")};
    for (const AsisteRow &r : dayRows)
        if (isLeaveDay(r.hora))
            return {true, QStringLiteral("Existe un permiso por dia en esa fecha")};
    // The one refusal that has no text.
    if (dayRows.size() > 6)
        return {true, QString()};
    const QString s = timeKey(start), e = timeKey(end);
    // Rows are taken as entry and exit pairs (0 and 1, 2 and 3), which relies on their time order;
    // both ends count as inside. With 08:00, 13:00 and 14:00, the time 10:00 is inside, 13:30 is
    // not, and the unpaired 14:00 covers nothing.
    auto inside = [&](const QString &t) {
        for (int i = 0; i + 1 < dayRows.size(); i += 2)
            if (timeKey(dayRows[i].hora) <= t && t <= timeKey(dayRows[i + 1].hora))
                return true;
        return false;
    };
    if (inside(s))
        return {true, QStringLiteral("Ya hubo marcaciones para la hora inicial")};
    if (inside(e))
        return {true, QStringLiteral("Ya hubo marcaciones para la hora final")};
    return {};
}

// Only times are compared, so `earlier` must hold permissions of a single day. Permissions may
// touch: 10:00 to 11:00 after 09:00 to 10:00 is no overlap. The sort makes the message concern the
// earliest permission that collides.
QString overlapText(const QList<HourPermission> &earlier, const QString &start, const QString &end)
{
    QList<HourPermission> sorted = earlier;
    std::sort(sorted.begin(), sorted.end(),
              [](const HourPermission &a, const HourPermission &b) { return timeKey(a.start) < timeKey(b.start); });
    const QString s = timeKey(start), e = timeKey(end);
    for (const HourPermission &p : sorted) {
        const QString a = timeKey(p.start), b = timeKey(p.end);
        if (a <= s && s < b)
            return QStringLiteral("Se cruza la hora inicial con un permiso dado con anterioridad");
        if (a < e && e <= b)
            return QStringLiteral("Se cruza la hora final con un permiso dado con anterioridad");
        // Reached when neither end of the new permission falls within the earlier one; it catches
        // a new one that encloses it.
        if (s <= a && e >= b)
            return QStringLiteral("Hay cruce de permisos");
    }
    return QString();
}

QString hourPermissionFieldError(const QString &start, const QString &end, const QString &conceptCode,
                                 const QString &authoriser)
{
    const int s = timeSeconds(start), e = timeSeconds(end);
    // An unreadable end is -1 and is caught by e <= s, because s is known not to be negative by
    // then.
    if (s < 0 || e <= s)
        return QStringLiteral("La hora inicial debe ser menor que la hora final");
    if (e - s > 43200)
        return QStringLiteral("El lapso debe ser menor a 12 horas");
    if (conceptCode.trimmed().isEmpty())
        return QStringLiteral("Debe seleccionar un concepto");
    if (authoriser.trimmed().isEmpty())
        return QStringLiteral("Debe Indicar la persona la cual lo Autoriza");
    return QString();
}

// Hours do not wrap at a day: 90000 seconds give "25:00". Without seconds the rest is cut off, not
// rounded.
QString hoursText(int seconds, bool withSeconds)
{
    const int h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    QString text = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    if (withSeconds)
        text += QStringLiteral(":%1").arg(s, 2, 10, QLatin1Char('0'));
    return text;
}

// A permission with an unreadable time, or an end not after its start, adds nothing. 08:00 to
// 09:30 and 14:00 to 14:45 give 5400 + 2700 = 8100 seconds, "02:15:00".
QString permissionHours(const QList<HourPermission> &permissions)
{
    int total = 0;
    for (const HourPermission &p : permissions) {
        const int s = timeSeconds(p.start), e = timeSeconds(p.end);
        if (s >= 0 && e > s)
            total += e - s;
    }
    return hoursText(total, true);
}

// Days without rows add to neither sum. The first row of a day stands for the whole day when its
// schedule and vacation state are looked up, so the order of `rows` matters. Punches on holidays
// and vacation days still count as worked.
Compensation compensation(const QList<AsisteRow> &rows, const QList<QDate> &holidays,
                          const QHash<QString, ScheduleHours> &schedules)
{
    Compensation c;
    if (rows.isEmpty())
        return c;
    QHash<QDate, QList<const AsisteRow *>> byDay;
    QDate first = rows.first().fecha, last = rows.first().fecha;
    for (const AsisteRow &r : rows) {
        // The map points into `rows`, which must stay unchanged while it is in use.
        byDay[r.fecha].append(&r);
        first = std::min(first, r.fecha);
        last = std::max(last, r.fecha);
    }
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        const auto day = byDay.value(d);
        if (day.isEmpty())
            continue;
        const AsisteRow &head = *day.first();
        const auto schedule = schedules.find(codeKey(head.tipo));
        if (!holidays.contains(d) && !isVacationDay(head.hora, head.estado) && schedule != schedules.end()
            && schedule->kind == QLatin1String("V")) {
            // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so index 0 of `dayHours` is
            // Monday.
            const int hours = timeSeconds(schedule->dayHours[d.dayOfWeek() - 1]);
            if (hours > 0)
                c.scheduled += hours;
        }
        QList<int> punches;
        for (const AsisteRow *r : day)
            if (isRealPunch(r->hora, r->atiempo))
                punches.append(timeSeconds(r->hora));
        std::sort(punches.begin(), punches.end());
        // At most three pairs count, and a last punch without a partner adds nothing. 08:00,
        // 13:00, 14:00 and 18:00 give 18000 + 14400 = 32400 seconds.
        for (int i = 0; i + 1 < punches.size() && i < 6; i += 2)
            if (punches[i] >= 0 && punches[i + 1] > punches[i])
                c.worked += punches[i + 1] - punches[i];
    }
    return c;
}

} // namespace velmor
