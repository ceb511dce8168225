/*
 * Turns one employee's punches into one evaluated row per calendar day, working on data in memory.
 * groupPunches first gives the punches their working day and ordinal, so that a night shift's
 * punches after midnight count for the day it began. Rows are then made for the days of the range,
 * the punches are placed in them, and three steps run over the rows: A takes holiday, leave and
 * the schedule of the first punch, B supplies a schedule where A found none and marks rest or
 * absence, and C computes lateness, hours and overtime. The order matters, since each step reads
 * columns filled by the ones before it. Times are compared as text, which works because HH:MM is
 * padded with zeros.
 */
#include "PeriodCore.h"

#include "DayHelpers.h"
#include "LeaveRows.h"
#include "time/Calendar.h"
#include "time/TimeText.h"

#include <array>

namespace velmor {

namespace {

const QString kS = QStringLiteral("S");
const QString kRest = QStringLiteral("Descanso");
const QString kAbsent = QStringLiteral("Falta");
const QString kIncomplete = QStringLiteral("Marca Incompleta");
const QString kEmpty = QString(QLatin1String(""));
// Retirement dates before this one are ignored when the range is shortened in makeDayRows.
const QDate kRetirementFloor(2000, 1, 1);

// ---- grouping ----------------------------------------------------------------------

struct Group {
    bool rostered = false;
    bool night = false;
    QString schedule;
    QString cut;
};

// Decides from a group's first punch which schedule applies, whether it runs past midnight, and
// the cut, the time up to which punches of the next day still belong to it. A roster day takes
// precedence over the schedule named in the punch.
Group groupOf(const PeriodPunch &first, const RosterSet &roster, const ScheduleSet &schedules)
{
    Group g;
    if (const RosterDay *r = roster.find(first.person, first.date)) {
        g.rostered = true;
        g.schedule = r->horario;
        g.night = r->crossesMidnight();
        const Schedule *s = schedules.find(r->horario);
        g.cut = s ? s->corteds : kNoTime;
    } else {
        g.schedule = first.type;
        const Schedule *s = schedules.find(first.type);
        g.cut = s ? s->corteds : QString();
        g.night = s && s->crossesMidnight(first.date);
    }
    // Without a schedule code the cut falls at the end of the day. For a roster day that crosses
    // midnight, punches of the next day before 23:59 then join the group.
    if (codeKey(g.schedule).isEmpty())
        g.cut = QStringLiteral("23:59");
    return g;
}

// ---- day rows ----------------------------------------------------------------------

int rowIndex(const QList<DayRow> &rows, const QDate &day)
{
    if (rows.isEmpty() || !day.isValid())
        return -1;
    // Works because makeDayRows lays the rows out as consecutive days: with a first row on 1
    // March, 4 March is at index 3. Days outside the rows give -1.
    const qint64 i = rows.first().day.daysTo(day);
    return i >= 0 && i < rows.size() ? int(i) : -1;
}

QString markOf(const PeriodPunch &p)
{
    // Seconds are dropped, so 08:15:42 is stored as 08:15; a leave row gets the fixed leave text
    // instead of a time.
    return isLeaveDay(p.time) ? kLeaveHour : p.time.left(5);
}

QString threeDigits(const QString &terminal)
{
    // Terminal 7 becomes "007"; a number of more than three digits is kept whole.
    return QString::number(textValue(terminal)).rightJustified(3, QLatin1Char('0'));
}

// ---- evaluation --------------------------------------------------------------------

QString emptyWhenNoTime(const QString &t)
{
    return t == kNoTime ? kEmpty : t;
}

QString fiveOrEmpty(const QString &t)
{
    return t.size() == 5 ? t : kEmpty;
}

bool hasBreak(const QString &t)
{
    const QString b = t.trimmed();
    return !b.isEmpty() && b != kNoTime;
}

bool startsWithLeave(const QString &t)
{
    return t.trimmed().startsWith(QLatin1String("xx"));
}

bool isVaried(const Schedule &s)
{
    return s.thorario.trimmed() == QLatin1String("V");
}

bool restByTokens(const Schedule &s, const DayRow &row)
{
    // The first two letters of the day's name are looked for in capitals anywhere in the
    // schedule's rest text, so a day "Lun" matches on "LU".
    return s.descanso.contains(row[bp::dia].left(2).toUpper());
}

void markRest(DayRow &row)
{
    row[bp::descanso] = kS;
    row[bp::observaci] = kRest;
}

void copyRosterCodes(DayRow &row, const RosterDay &r)
{
    // Columns are numbered from 1, the roster's arrays from 0.
    for (int n = 1; n <= 8; ++n) {
        row[bp::codesc(n)] = r.codesc[n - 1];
        row[bp::codcic(n)] = r.codcic[n - 1];
        row[bp::codmat(n)] = r.codmat[n - 1];
        row[bp::codsec(n)] = r.codsec[n - 1];
    }
    row[bp::tft] = r.tft;
    row[bp::tet] = r.tet;
}

void copyScheduleSettings(DayRow &row, const Schedule &s)
{
    // The tolerances are not copied in index order. Entries 0 and 1 are left to
    // resolveScheduleDay, because on a roster day tft and tet come from the roster.
    row[bp::limhorextr] = s.tolerance[2];
    row[bp::mantesentrada] = s.tolerance[4];
    row[bp::horanoct] = s.tolerance[3];
    row[bp::calculohe] = s.tipojornad;
}

// What the first punch of a day resolves; every value belongs to that day alone.
struct ResolvedDay {
    std::array<QString, 8> in, out;
    QString hours;
};

void applyResolved(DayRow &row, const ResolvedDay &d)
{
    // Writes all eight pairs, so a schedule day, which resolves three, leaves pairs 4 to 8 blank.
    // The expected exit is derived from the sixteen times in the order of the pairs.
    row[bp::entrada] = d.in[0];
    QStringList times;
    for (int n = 1; n <= 8; ++n) {
        row[bp::ing(n)] = d.in[n - 1];
        row[bp::sal(n)] = d.out[n - 1];
        times << d.in[n - 1] << d.out[n - 1];
    }
    row[bp::horalab] = d.hours;
    row[bp::salida] = FCALCULUMARCA(times);
}

void resolveRosterDay(DayRow &row, const RosterDay &r, const ScheduleSet &schedules)
{
    ResolvedDay d;
    QStringList pairs;
    for (int n = 0; n < 8; ++n)
        pairs << r.ing[n] << r.sal[n];
    pairs = scheduledDayTimes(pairs);
    for (int n = 0; n < 8; ++n) {
        d.in[n] = pairs[2 * n];
        d.out[n] = pairs[2 * n + 1];
    }
    d.hours = r.horas.isEmpty() ? kNoTime : r.horas;
    row[bp::ho] = r.horario;
    copyRosterCodes(row, r);
    // Rest is judged by the roster's stored first entry, before scheduledDayTimes has worked on
    // the times.
    if (r.ing[0].isEmpty())
        markRest(row);
    // Stands when the roster names an unknown schedule, or when the day is not longer than the
    // reference.
    row[bp::trefrigerio] = kNoTime;
    if (const Schedule *s = schedules.find(r.horario)) {
        copyScheduleSettings(row, *s);
        // The same reference as on a schedule day: the break counts on days longer than
        // the schedule's reference length.
        if (d.hours > s->horactref)
            row[bp::trefrigerio] = s->cierredia;
    }
    applyResolved(row, d);
}

bool resolveScheduleDay(DayRow &row, const Schedule &s)
{
    ResolvedDay d;
    QString brk;
    if (isVaried(s)) {
        // A varied schedule has its own six times and hours for each weekday.
        const auto &week = s.week[weekdayIndex(row.day)];
        const QStringList cols = scheduledDayTimes(QStringList(week.begin(), week.end()));
        for (int p = 0; p < 3; ++p) {
            d.in[p] = emptyWhenNoTime(cols[2 * p]);
            d.out[p] = emptyWhenNoTime(cols[2 * p + 1]);
        }
        d.hours = s.weekHours[weekdayIndex(row.day)];
        brk = d.hours > s.horactref ? s.cierredia : kNoTime;
        // On a varied schedule a weekday without hours is the rest day; the rest text is not
        // consulted.
        if (d.hours == kNoTime)
            markRest(row);
    } else {
        // Marks the day but still fills in its times; step C later clears the lateness of a rest
        // day.
        if (restByTokens(s, row))
            markRest(row);
        // The schedule's third stored pair comes second here, so ingreso3 and salida3 end up in
        // ing2 and sal2. Step B uses the same order.
        const QStringList stored = {s.ingreso1, s.salida1, s.ingreso3, s.salida3, s.ingreso2, s.salida2};
        const QStringList times = scheduledDayTimes(stored);
        for (int p = 0; p < 3; ++p) {
            d.in[p] = emptyWhenNoTime(times[2 * p]);
            d.out[p] = emptyWhenNoTime(times[2 * p + 1]);
        }
        d.hours = scheduledDayHours(stored);
        brk = d.hours > s.horactref ? s.cierredia : kNoTime;
    }
    row[bp::ho] = s.code;
    copyScheduleSettings(row, s);
    row[bp::tft] = s.tolerance[0];
    row[bp::tet] = s.tolerance[1];
    row[bp::trefrigerio] = brk;
    applyResolved(row, d);
    return true;
}

void applyLeaveRow(DayRow &row, const PeriodPunch &p, const ConceptList &concepts)
{
    const Concept *c = concepts.find(p.state.trimmed());
    // An unknown leave code leaves the row as it was.
    if (!c)
        return;
    const QString flag = conceptFlagColumn(c->code);
    // The flag's position in bpdataColumns serves as its Column value, so that list and the enum
    // must stay in the same order.
    if (!flag.isEmpty())
        row[bp::Column(bpdataColumns().indexOf(flag))] = kS;
    // Set even when the concept has no flag column. With several leave rows on one day the last
    // decides estado and observaci, while flags set earlier remain.
    row[bp::estado] = c->code;
    row[bp::observaci] = c->abbreviation;
}

// Step A: holiday, leave rows and the schedule of the day's first punch.
void stepA(DayRow &row, const PeriodEmployee &employee, const QList<PeriodPunch> &punches, const PeriodTables &t)
{
    // The holiday comes first, so a leave or rest text found below replaces its name in observaci
    // while the feriado flag stays.
    const HolidayLookup holiday = t.holidays.find(row.day);
    if (holiday.found) {
        row[bp::observaci] = holiday.name;
        row[bp::feriado] = kS;
    }
    for (const PeriodPunch &p : punches) {
        if (p.date != row.day)
            continue;
        if (isLeaveDay(p.time))
            applyLeaveRow(row, p, t.concepts);
        // Just the first punch of a group carries the day's schedule. A punch at 06:00 that closes
        // the previous night has ordinal 2 or higher, so it cannot give its own date a schedule.
        if (p.ordinal != 1)
            continue;
        // If the roster day is not found, the schedule code that groupPunches put into the punch's
        // type is tried instead.
        const RosterDay *r = p.rosterFlag == kS ? t.roster.find(employee.code, row.day) : nullptr;
        if (r)
            resolveRosterDay(row, *r, t.schedules);
        else if (const Schedule *s = t.schedules.find(p.type))
            resolveScheduleDay(row, *s);
    }
}

bool hasNoSchedule(const DayRow &row)
{
    // A day resolved in step A normally has its schedule code in ho, which is enough to keep step
    // B away from it.
    return row[bp::ho].isEmpty() && row[bp::ing1].isEmpty() && row[bp::ing2].isEmpty() && row[bp::ing3].isEmpty()
           && row[bp::sal1].isEmpty();
}

// A day with punches or a leave row is never an absence.
void markAbsent(DayRow &row)
{
    if (!row[bp::marca1].isEmpty())
        return;
    row[bp::observaci] = kAbsent;
    row[bp::falta] = kS;
}

// Step B: a day that got no schedule from its punches takes the roster's or the
// employee's own and becomes a rest day or an absence.
void stepB(DayRow &row, const PeriodEmployee &employee, const PeriodTables &t)
{
    if (!hasNoSchedule(row))
        return;
    if (const RosterDay *r = t.roster.find(employee.code, row.day)) {
        row[bp::ho] = r->horario;
        row[bp::entrada] = r->ing[0];
        row[bp::ing1] = r->ing[0];
        // Exits and later pairs are taken only when they have the five characters of HH:MM; the
        // first entry is copied as it is, since a blank one means rest.
        row[bp::sal1] = fiveOrEmpty(r->sal[0]);
        for (int n = 2; n <= 8; ++n) {
            row[bp::ing(n)] = fiveOrEmpty(r->ing[n - 1]);
            row[bp::sal(n)] = fiveOrEmpty(r->sal[n - 1]);
        }
        row[bp::horalab] = fiveOrEmpty(r->horas);
        if (r->ing[0].isEmpty()) {
            markRest(row);
            row[bp::entrada] = kEmpty;
        } else {
            // Does nothing when the day has a mark, so here the roster's times are filled in
            // without an absence.
            markAbsent(row);
            copyRosterCodes(row, *r);
        }
        return;
    }
    // Reached without a roster day: the holiday stays as step A left it, neither rest nor absence.
    if (row.is(bp::feriado, "S"))
        return;
    // The code is recorded before the lookup, so a day on an unknown schedule shows it but is not
    // marked absent.
    row[bp::ho] = employee.schedule;
    const Schedule *s = t.schedules.find(employee.schedule);
    if (!s)
        return;
    if (!row[bp::marca1].isEmpty()) {
        // Punches that carried no schedule of their own: the day is worked on the
        // employee's schedule and evaluated as any schedule day.
        resolveScheduleDay(row, *s);
        return;
    }
    if (isVaried(*s)) {
        const int w = weekdayIndex(row.day);
        // No hours on this weekday means rest; otherwise the weekday's times are written and the
        // day is an absence, as days with punches have already returned.
        if (s->weekHours[w] == kNoTime) {
            markRest(row);
            row[bp::entrada] = kEmpty;
            return;
        }
        row[bp::entrada] = s->week[w][0];
        for (int p = 0; p < 3; ++p) {
            row[bp::ing(p + 1)] = s->week[w][2 * p];
            row[bp::sal(p + 1)] = s->week[w][2 * p + 1];
        }
        row[bp::horalab] = s->weekHours[w];
        markAbsent(row);
        return;
    }
    const QString stored[6] = {s->ingreso1, s->salida1, s->ingreso3, s->salida3, s->ingreso2, s->salida2};
    if (restByTokens(*s, row)) {
        markRest(row);
        row[bp::entrada] = kEmpty;
        // A rest day keeps the schedule's times for display, but has no expected entry and no
        // hours due.
        for (int p = 0; p < 3; ++p) {
            row[bp::ing(p + 1)] = emptyWhenNoTime(stored[2 * p]);
            row[bp::sal(p + 1)] = emptyWhenNoTime(stored[2 * p + 1]);
        }
        row[bp::horalab] = kNoTime;
        return;
    }
    row[bp::entrada] = s->ingreso1;
    for (int p = 0; p < 3; ++p) {
        row[bp::ing(p + 1)] = stored[2 * p];
        row[bp::sal(p + 1)] = stored[2 * p + 1];
    }
    markAbsent(row);
}

QStringList marks(const DayRow &row, int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << row[bp::marca(n)];
    return out;
}

bool anyLeaveMark(const DayRow &row)
{
    for (int n = 1; n <= 7; ++n)
        if (startsWithLeave(row[bp::marca(n)]))
            return true;
    return false;
}

// A punch set beside a scheduled time of the day: a punch earlier than the day's first one
// was made on the next day, as the worked hours take it.
QString besideSchedule(const DayRow &row, const QString &punch, const QString &scheduled)
{
    const QString time = punch.left(5);
    // With a first punch at 22:00, a punch at 06:05 is earlier and is therefore passed on as made
    // the next day.
    return punchBesideSchedule(punch, scheduled, !time.isEmpty() && time < row[bp::marca1].left(5));
}

void clearLateness(DayRow &row)
{
    for (int n = 1; n <= 8; ++n) {
        row[bp::tar(n)] = kEmpty;
        row[bp::sala(n)] = kEmpty;
    }
}

// Step C: lateness, punches, worked hours and overtime.
void stepC(DayRow &row)
{
    const bool rest = row.is(bp::descanso, "S");
    // Lateness per pair, against the punches as placed.
    for (int n = 1; n <= 8; ++n)
        row[bp::tar(n)] = FCALCTARD(row[bp::ing(n)], besideSchedule(row, row[bp::marca(2 * n - 1)], row[bp::ing(n)]));

    QStringList times = marks(row, 1, 16);
    for (int i = 0; i < 8; ++i)
        times[i] = times[i].left(5);
    // Brings the sixteen marks to twenty entries, the same length as the list of worked times
    // further down.
    times << kEmpty << kEmpty << kEmpty << kEmpty;
    limpiarDuplicadas(times, row);

    // Exits are compared with the schedule only if MARCAPAR accepts the marks. Otherwise the day
    // is reported as incomplete, unless one of its marks is a leave.
    if (MARCAPAR(marks(row, 1, 16))) {
        for (int n = 1; n <= 8; ++n) {
            const QString exit = row[bp::sal(n)];
            row[bp::sala(n)] = FCALCTARD(besideSchedule(row, row[bp::marca(2 * n)], exit), exit);
        }
    } else if (!anyLeaveMark(row)) {
        row[bp::observaci] = kIncomplete;
    }
    if (startsWithLeave(row[bp::marca1]) || rest)
        clearLateness(row);
    row[bp::remunerab] = kS;
    // Computed after the pairs were cleared, so the leave branches below have to blank it
    // separately.
    row[bp::tardanza] = FCALCTARD(row[bp::entrada], row[bp::marca1]);

    // A punch at 00:00 after the first one is midnight, the end of the day.
    const QStringList punches = punchesOfDay(marks(row, 1, 16));
    QStringList worked;
    // The first fourteen punches count towards the hours; the rest of the list is padded with
    // blanks.
    for (int n = 0; n < 14; ++n)
        worked << FPHORA(punches[n]);
    for (int i = 0; i < 6; ++i)
        worked << kEmpty;
    QString horas = FCALCULAHORAS(worked);
    // The break is deducted from four full hours on: 09:00 with a break of 01:00 leaves 08:00,
    // while 03:59 stays as it is.
    if (textValue(QStringView(horas).left(2)) > 3 && hasBreak(row[bp::trefrigerio]))
        horas = FCALCTARD(row[bp::trefrigerio], horas);
    row[bp::horas] = horas;
    row[bp::horasextra] = FCALCTARD(row[bp::horalab], horas);
    const QString last = FCALCULUMARCA(punches);
    // A last punch at midnight is stored as kNoTime, but the comparison with the expected exit
    // uses the end-of-day value, so that it does not count as the start of the day.
    const bool lastAtMidnight = last.startsWith(kMidnightEnd);
    row[bp::marcae] = lastAtMidnight ? kNoTime : last;
    const QString lastPunch = lastAtMidnight ? last : besideSchedule(row, last, row[bp::salida]);
    // demora and antes come from the same two times in opposite order, one for staying after the
    // expected exit and one for leaving before it.
    row[bp::demora] = FCALCTARD(row[bp::salida], lastPunch);
    row[bp::antes] = FCALCTARD(lastPunch, row[bp::salida]);

    const QString extra = row[bp::horasextra];
    const QString two = QStringLiteral("02:00");
    // The first two hours of overtime go to hed25 and the remainder to hed35: 03:15 is split into
    // 02:00 and 01:15.
    row[bp::hed25] = extra <= two ? extra : two;
    row[bp::hed35] = extra > two ? FCALCTARD(two, extra) : kNoTime;

    // Hours worked on a rest day or holiday go to hed100 in full instead of being split, and
    // laborado is not set.
    if (horas != kNoTime && (rest || row.is(bp::feriado, "S"))) {
        row[bp::hed100] = horas;
        row[bp::hed25] = kNoTime;
        row[bp::hed35] = kNoTime;
    } else {
        row[bp::hed100] = kNoTime;
        if (horas != kNoTime && horas != kInvalidTime)
            row[bp::laborado] = kS;
    }

    const bool leave = rest || row.is(bp::vacacion, "S") || row.is(bp::permiso, "S") || row.is(bp::natalidad, "S")
                       || row.is(bp::suspension, "S");
    // Lateness, due hours and ordinary overtime are blanked on rest and leave days. Hours actually
    // worked are kept and moved to hed100, which also covers leave days that the branch above did
    // not treat.
    if (leave) {
        clearLateness(row);
        row[bp::tardanza] = kEmpty;
        row[bp::demora] = kEmpty;
        row[bp::antes] = kEmpty;
        if (row[bp::horas] != kNoTime)
            row[bp::hed100] = row[bp::horas];
        else
            row[bp::horas] = kEmpty;
        row[bp::horasextra] = kEmpty;
        row[bp::horalab] = kEmpty;
        row[bp::hed25] = kEmpty;
        row[bp::hed35] = kEmpty;
    }
    // Overtime that could not be computed leaves no amount in the other two columns either.
    if (row[bp::hed25] == kInvalidTime) {
        row[bp::hed35] = kEmpty;
        row[bp::hed100] = kEmpty;
    }
    // A leave mark also reaches days whose flags did not match above, for example when the concept
    // has no flag column.
    if (anyLeaveMark(row)) {
        row[bp::tar1] = kEmpty;
        row[bp::antes] = kEmpty;
        row[bp::tardanza] = kEmpty;
    }
    row[bp::observaci] = row[bp::observaci].left(25);
}

} // namespace

// Expects the punches sorted by person, date and time. Each pass of the outer loop opens a group
// at the first punch not yet taken and the inner loop extends it. With a night cut of 12:00,
// punches at 22:00 on the 5th and 06:00 on the 6th get ordinals 1 and 2 of the 5th, and 22:10 on
// the 6th opens the next group.
void groupPunches(QList<PeriodPunch> &punches, const RosterSet &roster, const ScheduleSet &schedules,
                  const PeriodRange &range)
{
    // Punches of the day before the range are grouped too, so that they claim the morning punches
    // that end their night. They get no row of their own.
    const QDate dayBefore = range.first.addDays(-1);
    QString previousPerson;
    bool knowsDayBefore = false;
    qsizetype i = 0;
    while (i < punches.size()) {
        PeriodPunch &r0 = punches[i];
        const QDate d = r0.date;
        if (!d.isValid() || d > range.last || d < dayBefore) {
            // Only a night group of the last day takes these; none did.
            ++i;
            continue;
        }
        const QString who = codeKey(r0.person);
        if (who != previousPerson) {
            previousPerson = who;
            // Settled by the person's first usable punch and kept until the person changes.
            knowsDayBefore = d == dayBefore;
        }
        // The punches of the first day before the cut may close a night of which nothing
        // is known; when the day before is known, its own group decides.
        const QDate openDay = knowsDayBefore ? dayBefore : range.first;
        const Group g = groupOf(r0, roster, schedules);
        // Only the group's first punch gets the schedule; step A reads it from there.
        r0.type = g.schedule;
        const QString flag = g.rostered ? kS : kEmpty;
        const QDate next = d.addDays(1);
        int ordinal = 0;
        qsizetype j = i;
        for (; j < punches.size(); ++j) {
            PeriodPunch &r = punches[j];
            if (codeKey(r.person) != who)
                break;
            const QString hhmm = r.time.left(5);
            if (d == openDay && g.night && r.date == d && hhmm < g.cut) {
                // Early punches of the open day share ordinal 1, so the last of them stays in
                // marca1. After 06:00 and 06:05, a punch at 22:00 becomes ordinal 2.
                ordinal = j == i ? 1 : ordinal;
            } else if (r.date == d) {
                ++ordinal;
            } else if (r.date > d && !g.night) {
                break;
            } else if (r.date == next && hhmm < g.cut) {
                ++ordinal;
            } else if (r.date == next && hhmm > g.cut) {
                break;
            } else if (r.date > next) {
                break;
            } else {
                // At the cut minute: the punch joins the night with a slot of its own.
                ++ordinal;
            }
            r.ordinal = ordinal;
            r.rosterFlag = flag;
            r.workDay = d;
        }
        // Continues at the punch that ended the group, which may belong to the next day or the
        // next person.
        i = j > i ? j : i + 1;
    }
}

QList<DayRow> makeDayRows(const PeriodEmployee &employee, const PeriodRange &range)
{
    // With the option on, a range up to 31 March and a retirement on the 15th end with the row of
    // the 15th. A retirement before the range gives no rows.
    QDate last = range.last;
    if (range.onlyValidRetirement && employee.retired.isValid() && employee.retired >= kRetirementFloor
        && employee.retired < last)
        last = employee.retired;
    QList<DayRow> rows;
    for (QDate day = range.first; day.isValid() && day <= last; day = day.addDays(1)) {
        DayRow row;
        row.day = day;
        row.v.fill(kEmpty);
        row[bp::codigo] = employee.code;
        row[bp::dni] = employee.dni;
        row[bp::nombre] = employee.name.left(30);
        row[bp::dia] = FDIASEM(day).left(3);
        row[bp::fecha] = sqlDate(day);
        row[bp::empresa] = employee.company;
        row[bp::grupo] = employee.group;
        // Fixed at four decimals: 1500 is stored as "1500.0000".
        row[bp::sueldot] = QString::number(employee.salary, 'f', 4);
        row[bp::tipotrab] = employee.workerType;
        for (bp::Column c : {bp::shora, bp::sdia, bp::smes, bp::stot, bp::sdes, bp::comseguro})
            row[c] = QStringLiteral("0");
        row[bp::trefrigerio] = kNoTime;
        rows.append(row);
    }
    return rows;
}

// Needs the ordinals from groupPunches. Punches of days without a row and ordinals above 20 are
// left out.
void placePunches(QList<DayRow> &rows, const QList<PeriodPunch> &punches)
{
    for (const PeriodPunch &p : punches) {
        if (p.ordinal == 1) {
            const int i = rowIndex(rows, p.date);
            if (i < 0)
                continue;
            rows[i][bp::marca1] = markOf(p);
            rows[i][bp::zfnumero] = threeDigits(p.terminal);
        } else if (p.ordinal >= 2 && p.ordinal <= 20) {
            // The working day is used and not the punch's date, so that the end of a night shift
            // lands in the row where the shift began.
            const int i = rowIndex(rows, p.workDay);
            if (i >= 0)
                rows[i][bp::marca(p.ordinal)] = markOf(p);
        }
    }
}

// The punches must already be placed, because step B reads marca1 to tell an absence from a day
// worked without a schedule.
void evaluateDays(QList<DayRow> &rows, const PeriodEmployee &employee, const QList<PeriodPunch> &punches,
                  const PeriodTables &tables)
{
    for (DayRow &row : rows)
        stepA(row, employee, punches, tables);
    for (DayRow &row : rows)
        stepB(row, employee, tables);
    for (DayRow &row : rows)
        stepC(row);
}

// Takes punches that have already been grouped; processEmployee is the entry for ungrouped ones.
QList<DayRow> mProcesarBp(const PeriodEmployee &employee, const PeriodRange &range,
                          const QList<PeriodPunch> &punches, const PeriodTables &tables)
{
    QList<DayRow> rows = makeDayRows(employee, range);
    placePunches(rows, punches);
    evaluateDays(rows, employee, punches, tables);
    return rows;
}

// The punches are taken by value, so the ordinals and working days written by the grouping do not
// reach the caller's list.
QList<DayRow> processEmployee(const PeriodEmployee &employee, const PeriodRange &range, QList<PeriodPunch> punches,
                              const PeriodTables &tables)
{
    groupPunches(punches, tables.roster, tables.schedules, range);
    return mProcesarBp(employee, range, punches, tables);
}

} // namespace velmor
