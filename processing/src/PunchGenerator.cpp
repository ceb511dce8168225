/*
 * Generates punches in memory for one employee at a time, from a weekly or fixed schedule or from
 * the days of a roster. Both ways turn the scheduled times into slots of date and seconds, keep a
 * real late entry in place of the first slot, drop slots that already have a generated punch, and
 * give the rest a random offset. New punches are appended to the same list that the checks read,
 * so each later slot sees the earlier ones. A time of -1 means no time throughout.
 */
#include "PunchGenerator.h"

#include "ReviewSession.h"

#include "time/Calendar.h"
#include "time/TimeText.h"

#include <QRandomGenerator>
#include <QTime>

namespace velmor {

namespace {
constexpr int kDay = 86400;

// One count of seconds over all dates, so that distances hold across midnight: 23:58 and 00:01 of
// the next day are 180 apart. Seconds of 86400 equal 00:00 of the following day.
qint64 moment(const QDate &date, int seconds)
{
    return date.toJulianDay() * kDay + seconds;
}

// Seconds of a scheduled time as scheduledDayTimes gives it: midnight at the end of the
// day ("24:00") is a punch on the next day at 00:00, "00:00" elsewhere no punch.
int scheduledSeconds(const QString &time)
{
    return time.trimmed() == kMidnightEnd ? kDay : punchSeconds(time);
}

qint64 momentOf(const WorkPunch &row)
{
    return moment(row.fecha, punchSeconds(row.hora));
}

QString memoHead(const WorkPunch &punch)
{
    return QStringLiteral("Marca de Fecha : ") + punch.fecha.toString(QStringLiteral("dd/MM/yyyy"))
        + QStringLiteral(" Hora : ") + punch.hora;
}
} // namespace

// Eight or more characters are read as "hh:mm:ss", five to seven by their first five as "hh:mm":
// "08:15" gives 29700. QTime rejects "24:00", which therefore gives -1 here and is handled by
// scheduledSeconds().
int punchSeconds(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() < 5 || t.at(2) != QLatin1Char(':'))
        return -1;
    const QTime time = QTime::fromString(t.size() >= 8 ? t.left(8) : t.left(5),
                                         t.size() >= 8 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
    if (!time.isValid() || time == QTime(0, 0))
        return -1;
    return time.msecsSinceStartOfDay() / 1000;
}

// Takes 0 to 86399 only; beyond that QTime is invalid and the text empty, so punchAt() brings the
// seconds into the day first.
QString punchTimeText(int seconds)
{
    return QTime::fromMSecsSinceStartOfDay(seconds * 1000).toString(QStringLiteral("hh:mm:ss"));
}

void PunchGenerator::markStoredRows(const GeneratorOptions &options, QList<WorkPunch> &rows)
{
    if ((options.replace || options.keepLate) && !options.notWithSpecial)
        for (WorkPunch &row : rows)
            row.cmodif = QStringLiteral("S");
}

// The weekday must be ticked in every case. The holiday option only lifts the exclusion of rest
// days and holidays; it does not add days whose weekday is unticked.
bool PunchGenerator::dayChosen(const QDate &day, const QString &restDays) const
{
    if (!m_options.weekdays.at(weekdayIndex(day)))
        return false;
    if (!m_options.holidaysAndRest && (FIDESCANSO(day, restDays) || FFERIADO(m_holidays, day).found))
        return false;
    return true;
}

// With either option on, the day needs a punch later than the cut. A leave row has no readable
// time, gives -1 and so never counts as attendance.
bool PunchGenerator::attendanceAllows(const QDate &day, int cut, const QList<WorkPunch> &rows) const
{
    if (!m_options.onlyWithAttendance && !m_options.notWithSpecial)
        return true;
    bool attended = false;
    for (const WorkPunch &row : rows) {
        if (row.fecha != day)
            continue;
        if (m_options.notWithSpecial && row.isLeaveDay())
            return false;
        attended = attended || punchSeconds(row.hora) > cut;
    }
    return attended;
}

// With an entry at 08:00 and 5 minutes, a first punch at 08:04 is on time and one at 08:05 is
// late. A punch at or after the first exit is no entry; that limit is skipped when the exit is
// missing or falls after midnight. The pointer leads into `rows`, so it must be used before
// anything is appended.
WorkPunch *PunchGenerator::lateEntry(const QDate &day, int first, int second, int cut, QList<WorkPunch> &rows) const
{
    if (!m_options.keepLate || first < 0)
        return nullptr;
    // The day's entry is its earliest real punch after the cut; a later punch of the day is
    // an exit, not a late entry.
    WorkPunch *entry = nullptr;
    for (WorkPunch &row : rows) {
        const int at = punchSeconds(row.hora);
        if (row.fecha != day || at <= cut || row.isGenerated())
            continue;
        if (!entry || at < punchSeconds(entry->hora))
            entry = &row;
    }
    if (!entry)
        return nullptr;
    const int at = punchSeconds(entry->hora);
    if (at < first + m_options.lateMinutes * 60)
        return nullptr;
    if (second > first && at >= second)
        return nullptr;
    return entry;
}

bool PunchGenerator::alreadyGenerated(const Slot &slot, const QList<WorkPunch> &rows) const
{
    // The window is the largest variation, not the chosen one, so punches of a run with another
    // setting are recognised too. For a slot at 08:00, a generated punch at 07:56:30 is 210
    // seconds away, within 300, and the slot is skipped.
    const qint64 at = moment(slot.date, slot.seconds);
    for (const WorkPunch &row : rows)
        if (row.isGenerated() && qAbs(momentOf(row) - at) <= kMaxVariation * 60)
            return true;
    return false;
}

WorkPunch PunchGenerator::punchAt(const GeneratorEmployee &employee, const Slot &slot, const QString &schedule)
{
    // The upper bound of bounded() is exclusive, hence the + 1: a variation of 3 gives offsets
    // from -180 to 180 seconds.
    const int spread = qBound(1, m_options.variation, kMaxVariation) * 60;
    int seconds = slot.seconds + m_random.bounded(-spread, spread + 1);
    QDate date = slot.date;
    // A slot at 00:01 with an offset of -120 becomes 23:59 of the day before; "24:00" with +60
    // becomes 00:01 of the next day, and with -60 stays on its date at 23:59.
    if (seconds < 0) {
        seconds += kDay;
        date = date.addDays(-1);
    } else if (seconds >= kDay) {
        seconds -= kDay;
        date = date.addDays(1);
    }
    WorkPunch p;
    p.codsoc = employee.dni;
    p.fecha = date;
    p.nombre = employee.name.left(30);
    p.hora = punchTimeText(seconds);
    p.acceso = QStringLiteral(" ");
    p.tipo = schedule;
    p.codpersona = employee.code;
    // Together with "OK" and the eight-character time, this code is what isGenerated() looks for;
    // with a blank one a rerun would not recognise the punch.
    p.apellidos = m_options.stamp.trimmed().left(8);
    // Built from the final date and time, so it has to follow the move across midnight.
    p.archivo = QString::number(ReviewSession::punchKey(p.fecha, p.hora));
    p.aempresa = employee.company;
    p.agrupo = employee.group;
    p.control = QStringLiteral("OK");
    p.cmodif = QStringLiteral("S");
    return p;
}

// Leave is checked on the date the punch has after its offset. The distance to other punches, real
// or generated, is strict: with 3 minutes, 179 seconds refuse the punch and 180 accept it.
QString PunchGenerator::refusal(const WorkPunch &punch, const QList<WorkPunch> &rows) const
{
    const qint64 at = momentOf(punch);
    for (const WorkPunch &row : rows)
        if (row.fecha == punch.fecha && row.isLeaveDay())
            return QStringLiteral(" no se registro por ser Dia con Evento ");
    const int window = m_options.lateMinutes * 60;
    for (const WorkPunch &row : rows)
        if (row.hasTime() && qAbs(momentOf(row) - at) < window)
            return QStringLiteral(" por estar dentro del periodo de ")
                + QStringLiteral("%1").arg(m_options.lateMinutes, 3) + QStringLiteral(" Minutos ");
    return QString();
}

void PunchGenerator::fromSchedule(const GeneratorEmployee &employee, const Schedule *schedule,
                                  QList<WorkPunch> &rows)
{
    if (!schedule)
        return;
    for (QDate d = m_options.first; d.isValid() && d <= m_options.last; d = d.addDays(1)) {
        std::array<int, 4> t{};
        int cut = 0;
        if (schedule->isNormal()) {
            const QStringList times = scheduledDayTimes(
                {schedule->ingreso1, schedule->salida1, schedule->ingreso3, schedule->salida3});
            for (int i = 0; i < 4; ++i)
                t[i] = scheduledSeconds(times.at(i));
            // A missing cut time becomes 0, so every readable punch of the day lies after it.
            cut = qMax(0, punchSeconds(schedule->corteds));
        } else {
            const auto &day = schedule->week.at(weekdayIndex(d));
            const QStringList times = scheduledDayTimes({day.at(0), day.at(1), day.at(2), day.at(3)});
            for (int i = 0; i < 4; ++i)
                t[i] = scheduledSeconds(times.at(i));
            // Weekly schedules take the cut one hour before the entry: 08:00 gives 07:00. An entry
            // before 01:00, or none, gives 0.
            cut = qMax(0, t[0] - 3600);
        }
        if (!dayChosen(d, schedule->descanso) || !attendanceAllows(d, cut, rows))
            continue;
        QList<Slot> planned;
        // The real late punch stays and is marked for writing, so no entry is planned beside it.
        // It is changed here, before the appends below can move the list's storage.
        if (WorkPunch *late = lateEntry(d, t[0], t[1], cut, rows)) {
            late->control.clear();
            late->cmodif = QStringLiteral("S");
        } else {
            planned.append({d, t[0]});
        }
        // Each time is compared with the entry: after 22:00, an exit at 06:00 belongs to the next
        // day. "24:00" counts as 86400, so it keeps the date and punchAt() carries it over.
        for (int i = 1; i < 4; ++i)
            planned.append({t[0] >= 0 && t[i] >= 0 && t[i] < t[0] ? d.addDays(1) : d, t[i]});
        for (const Slot &slot : std::as_const(planned))
            if (slot.seconds >= 0 && !alreadyGenerated(slot, rows))
                rows.append(punchAt(employee, slot, schedule->code));
    }
}

// The times come from the roster day itself; the schedule gives only the cut, so a day whose
// schedule is not found is still processed, with cut 0. The weekday and holiday options are not
// consulted here.
void PunchGenerator::fromRoster(const GeneratorEmployee &employee, const QList<RosterDay> &days,
                                const ScheduleSet &schedules, QList<WorkPunch> &rows, QStringList &memo)
{
    for (const RosterDay &day : days) {
        const QDate d = day.date;
        if (!d.isValid() || d < m_options.first || d > m_options.last)
            continue;
        const Schedule *schedule = schedules.find(day.horario);
        const int cut = schedule ? qMax(0, punchSeconds(schedule->corteds)) : 0;
        if (!attendanceAllows(d, cut, rows))
            continue;
        const QStringList times =
            scheduledDayTimes({day.ing[0], day.sal[0], day.ing[1], day.sal[1], day.ing[2], day.sal[2]});
        std::array<int, 6> t{};
        for (int i = 0; i < 6; ++i)
            t[i] = scheduledSeconds(times.at(i));
        std::array<Slot, 6> planned;
        // Once a time is earlier than the one before it the shift has passed midnight, and
        // every later time falls on the next day; the third pair follows the second exit.
        bool nextDay = false;
        int previous = t[0];
        for (int i = 0; i < 6; ++i) {
            // Missing times are passed over, so the comparison is with the last time present. For
            // 22:00, 02:00, 03:00, 06:00 the second time sets the flag and the remaining ones keep
            // it.
            if (i >= 1 && i <= 3 && t[i] >= 0) {
                if (previous >= 0 && t[i] < previous)
                    nextDay = true;
                previous = t[i];
            }
            planned[i] = {i == 0 ? d : (nextDay ? d.addDays(1) : d), t[i]};
        }
        WorkPunch *late = lateEntry(d, t[0], t[1], cut, rows);
        if (late) {
            late->control.clear();
            late->cmodif = QStringLiteral("S");
        }
        const int first = late ? 1 : 0;
        for (int i = first; i < 6; ++i) {
            if (planned[i].seconds < 0 || alreadyGenerated(planned[i], rows))
                continue;
            // The punch is made once and then judged, so the check and the memo speak of the same
            // random time that is stored.
            const WorkPunch punch = punchAt(employee, planned[i], day.horario);
            const QString why = refusal(punch, rows);
            if (why.isEmpty()) {
                rows.append(punch);
                memo << memoHead(punch) + QStringLiteral(" registrada con exito  ") + QLatin1Char('\n');
            } else {
                memo << memoHead(punch) + why + QLatin1Char('\n');
            }
        }
    }
}

} // namespace velmor
