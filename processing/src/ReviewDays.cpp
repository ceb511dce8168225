/*
 * Turns one employee's punches into rows for each day of a period. rebuildReviewDays() has the
 * punches grouped into working days, writes a row for those inside the period, fills the days
 * between with rows that carry the schedule but no punches, and then evaluates all the rows. The
 * schedule comes from FCHORARIO, where the roster goes before the schedule table. Evaluation comes
 * last because FEVALUACION needs the row's hours to build its remark, and several of the day's
 * flags are then read back out of that text.
 */
#include "ReviewDays.h"

#include "DayHelpers.h"

#include "time/Calendar.h"
#include "time/ShiftDays.h"
#include "time/TimeText.h"
#include "worktables/RowFields.h"

#include <algorithm>

namespace velmor {

namespace {

// Up to ten punches count towards the hours, but only the first eight go into the marca columns,
// so a ninth or tenth affects the totals without being shown there.
constexpr int kPlacedPunches = 10;
constexpr int kStoredPunches = 8;
constexpr int kLowRateLimit = 7200; // overtime seconds paid at the lower rate

bool isActive(const ReviewPunch &p)
{
    return codeKey(p.control) != QLatin1String("XX") && codeKey(p.tipomarca) != QLatin1String("M");
}

// Seconds of "hh:mm"; -1 when the text is no time.
int seconds(const QString &time)
{
    const QString t = time.trimmed();
    // Only the first five characters are read, so "08:15:30" gives 29700; the length check also
    // keeps t[2] within the text.
    if (t.size() < 5 || t[2] != QLatin1Char(':'))
        return -1;
    bool okH = false, okM = false;
    const int h = t.left(2).toInt(&okH), m = t.mid(3, 2).toInt(&okM);
    return okH && okM ? h * 3600 + m * 60 : -1;
}

void putSchedule(DayRow &row, const DaySchedule &s)
{
    row[bp::entrada] = s.entrada;
    row[bp::salida] = s.salida;
    row[bp::horalab] = s.horalab;
    for (int i = 0; i < 3; ++i) {
        row[bp::ing(i + 1)] = s.ing[i];
        row[bp::sal(i + 1)] = s.sal[i];
        row[bp::codmat(i + 1)] = s.codmat[i];
        row[bp::codesc(i + 1)] = s.codesc[i];
        row[bp::codsec(i + 1)] = s.codsec[i];
    }
}

DayRow baseRow(const ReviewEmployee &e, const QDate &day)
{
    DayRow row;
    row.day = day;
    row[bp::codigo] = e.code;
    row[bp::dni] = e.dni;
    row[bp::nombre] = e.name.left(30);
    row[bp::dia] = FDIASEM(day).left(3);
    row[bp::fecha] = sqlDate(day);
    return row;
}

DayRow dayWithoutPunches(const ReviewEmployee &e, const ReviewTables &t, const QDate &day, const QString &company,
                         const QString &group)
{
    DayRow row = baseRow(e, day);
    row[bp::ho] = e.schedule;
    putSchedule(row, FCHORARIO(t, e.code, day, e.schedule));
    row[bp::empresa] = company;
    row[bp::grupo] = group;
    return row;
}

DayRow workingDayRow(const ReviewEmployee &e, const ReviewTables &t, const WorkingDay &w)
{
    DayRow row = baseRow(e, w.date);
    row[bp::ho] = w.schedule;
    for (int i = 0; i < kStoredPunches && i < w.punches.size(); ++i)
        row[bp::marca(i + 1)] = w.punches[i];
    row[bp::empresa] = w.company;
    row[bp::grupo] = w.group;
    // A punch at 00:00 after the first one is midnight, the end of the day.
    QStringList punches = punchesOfDay(w.punches);
    while (punches.size() < kPlacedPunches)
        punches.append(QString());
    row[bp::horas] = FCALCULAHORAS(punches, w.sameDay);
    // The day's conceptCode counts whatever its schedule.
    row[bp::estado] = w.conceptCode;
    const DaySchedule s = FCHORARIO(t, e.code, w.date, w.schedule);
    // Without a schedule entry the row ends here: it keeps its punches, hours and concept, and ho
    // stays the working day's own code.
    if (s.entrada.trimmed().size() <= 1)
        return row;
    row[bp::tardanza] = FCALCTARD(s.entrada, row[bp::marca1]);
    putSchedule(row, s);
    // From here ho is the employee's own schedule, not the working day's, and this is the code
    // evaluate() passes on for the rest-day test.
    row[bp::ho] = e.schedule;
    const int worked = seconds(row[bp::horas]), scheduled = std::max(seconds(s.horalab), 0);
    const int overtime = worked < 0 ? 0 : worked - scheduled;
    // 11:00 worked against 08:00 scheduled leaves 10800 seconds: 7200 go to hed25 and 3600 to
    // hed35. Fewer hours than scheduled make overtime negative, which the limits at 0 absorb.
    row[bp::hed25] = FTIME(std::clamp(overtime, 0, kLowRateLimit));
    row[bp::hed35] = FTIME(std::max(overtime - kLowRateLimit, 0));
    row[bp::horasextra] = FTIME(std::max(overtime, 0));
    const QString last = FCALCULUMARCA(punches);
    const bool lastAtMidnight = last.startsWith(kMidnightEnd);
    row[bp::marcae] = lastAtMidnight ? kNoTime : last;
    row[bp::tar1] = FCALCTARD(s.ing[0], row[bp::marca1]);
    row[bp::tar2] = s.ing[1].trimmed().isEmpty() ? QString(QLatin1String("")) : FCALCTARD(s.ing[1], row[bp::marca3]);
    row[bp::tar3] = s.ing[2].trimmed().isEmpty() ? QString(QLatin1String("")) : FCALCTARD(s.ing[2], row[bp::marca5]);
    // The day's last punch was made after midnight when it is dated the next day.
    const QString lastPunch =
        lastAtMidnight ? last : punchBesideSchedule(last, s.salida, !w.sameDay.isEmpty() && !w.sameDay.last());
    row[bp::antes] = FCALCTARD(lastPunch, s.salida);
    row[bp::demora] = FCALCTARD(s.salida, lastPunch);
    for (bp::Column c : {bp::diasextra, bp::hed100, bp::hend25, bp::hend35})
        row[c] = QString(QLatin1String(""));
    return row;
}

void noLateness(DayRow &row)
{
    for (bp::Column c : {bp::tardanza, bp::tar1, bp::tar2, bp::tar3})
        row[c] = QStringLiteral("00:00");
    row[bp::entrada] = QStringLiteral(" ");
}

// Gives the name of the column to mark, empty when the motive marks none. evaluate() looks the
// name up in bpdataColumns(), so each one returned here must exist there: a name not found would
// give index -1.
QString motiveFlag(const QString &motive)
{
    const QString m = codeKey(motive);
    if (m == QLatin1String("M"))
        return QStringLiteral("descmedi");
    if (m == QLatin1String("C"))
        return QStringLiteral("comision");
    if (m == QLatin1String("L"))
        return QStringLiteral("persingoc");
    if (m == QLatin1String("N"))
        return QStringLiteral("natalidad");
    if (m == QLatin1String("P") || m == QLatin1String("H") || m == QLatin1String("R") || m == QLatin1String("O"))
        return QStringLiteral("permiso");
    if (m == QLatin1String("V"))
        return QStringLiteral("vacacion");
    if (m == QLatin1String("S"))
        return QStringLiteral("suspension");
    return QString();
}

void evaluate(DayRow &row, const ReviewTables &t, const QList<ReviewPunch> &punches, const ReviewEmployee &e)
{
    // A copy that FEVALUACION overwrites with the day's hours only when the schedule makes it a
    // rest day; otherwise the column gets its old value back.
    QString hed100 = row[bp::hed100];
    row[bp::observaci] = FEVALUACION(t, punches, e.code, row.day, row[bp::ho], row[bp::horas], &hed100);
    row[bp::hed100] = hed100;
    const QString obs = row[bp::observaci];
    const QString horas = row[bp::horas].trimmed();
    // Rest and holiday are recognised by pieces of the text FEVALUACION writes: "esca" fits both "
    // Desca. Prog." and " Descanso", "Fer" the holiday prefix. Rewording those texts there breaks
    // the flags here.
    const bool rest = obs.contains(QLatin1String("esca")), holiday = obs.contains(QLatin1String("Fer"));
    if (!horas.isEmpty() && horas != QLatin1String("00:00")) {
        if (rest || holiday) {
            // The hours of a rest day or holiday all go to hed100, so the two overtime columns are
            // blanked before the sum. With 08:30 worked, FSUMHORA skips both blanks and horasextra
            // becomes 08:30 as well.
            row[bp::hed25] = row[bp::hed35] = QStringLiteral(" ");
            noLateness(row);
            row[bp::hed100] = row[bp::horas];
            row[bp::descanso] = QStringLiteral("S");
            row[bp::horasextra] = FSUMHORA({row[bp::hed25], row[bp::hed35], row[bp::hed100]});
            if (holiday)
                row[bp::feriado] = QStringLiteral("S");
        }
        row[bp::laborado] = QStringLiteral("S");
    } else {
        if (holiday) {
            row[bp::feriado] = QStringLiteral("S");
            row[bp::descanso] = QStringLiteral("S");
            noLateness(row);
        }
        // FEVALUACION writes " Falta " only when it found nothing else to say and the day has no
        // hours.
        if (obs.contains(QLatin1String("alta")))
            row[bp::falta] = QStringLiteral("S");
        if (rest) {
            row[bp::descanso] = QStringLiteral("S");
            noLateness(row);
        }
    }
    row[bp::remunerab] = QStringLiteral("S");
    if (const Concept *c = t.concepts.find(row[bp::estado])) {
        // The day's rows have named their concepts already (FEVALUACION): the working day's
        // own concept is added only when none of them carried it.
        const QString abbreviation = c->abbreviation.trimmed();
        if (!row[bp::observaci].contains(abbreviation))
            row[bp::observaci] += abbreviation;
        if (codeKey(c->type) == QLatin1String("S"))
            row[bp::remunerab] = QStringLiteral("N");
        const QString flag = motiveFlag(c->motive);
        if (!flag.isEmpty())
            row[static_cast<bp::Column>(bpdataColumns().indexOf(flag))] = QStringLiteral("S");
    }
}

} // namespace

QList<WorkingDay> reviewWorkingDays(const QList<ReviewPunch> &punches, const ReviewEmployee &employee,
                                    const ReviewTables &tables, const QDate &first, const QDate &last)
{
    // Mirrors punches index by index: the loop below takes ordinal, date and schedule from this
    // list and the rest from punches, so neither may be filtered or reordered alone.
    QList<ShiftPunch> shift;
    shift.reserve(punches.size());
    for (const ReviewPunch &p : punches)
        shift.append({employee.code, p.date, p.time, p.schedule, QString(), 0});
    FPROCASISTE(shift, tables.roster, tables.schedules, first, last, employee.code);

    QList<WorkingDay> days;
    bool open = false; // the current group has its record
    QDate groupDate;
    QString groupSchedule;
    for (int i = 0; i < punches.size(); ++i) {
        const ShiftPunch &s = shift[i];
        if (s.ordinal < 1)
            continue;
        // The group's date and schedule come from its first punch even if that one is inactive.
        // Company, group and concept come from the first active one, and a group without an active
        // punch gives no day.
        if (s.ordinal == 1) {
            open = false;
            groupDate = s.date;
            groupSchedule = s.schedule;
        }
        const ReviewPunch &p = punches[i];
        if (!isActive(p))
            continue;
        if (!open) {
            WorkingDay w;
            w.date = groupDate;
            w.schedule = groupSchedule;
            w.conceptCode = codeText(p.conceptCode);
            w.company = p.company;
            w.group = p.group;
            days.append(w);
            open = true;
        }
        WorkingDay &w = days.last();
        if (w.punches.size() >= kPlacedPunches)
            continue;
        // sameDay has one entry fewer than punches: sameDay[i] is about punches[i + 1]. A day
        // dated the 5th with 22:00 that day and 06:00 on the 6th gets one entry, false.
        if (!w.punches.isEmpty())
            w.sameDay.append(p.date == w.date);
        w.punches.append(p.time.left(5));
    }
    return days;
}

// A roster day wins over the schedule code, even if it holds no times. A code that is not found
// returns the structure as built, with nothing filled in.
DaySchedule FCHORARIO(const ReviewTables &tables, const QString &employee, const QDate &day,
                      const QString &scheduleCode)
{
    DaySchedule out;
    if (const RosterDay *r = tables.roster.find(employee, day)) {
        out.rostered = true;
        QStringList times;
        for (int i = 0; i < 3; ++i)
            times << r->ing[i] << r->sal[i];
        const QStringList pairs = scheduledDayTimes(times);
        for (int i = 0; i < 3; ++i) {
            out.ing[i] = pairs[2 * i];
            out.sal[i] = pairs[2 * i + 1];
            out.codmat[i] = r->codmat[i];
            out.codesc[i] = r->codesc[i];
            out.codsec[i] = r->codsec[i];
        }
        out.entrada = r->ing[0];
        out.salida = FCALCULUMARCA(pairs);
        out.horalab = scheduledDayHours(times);
        return out;
    }
    const Schedule *s = tables.schedules.find(scheduleCode);
    if (!s)
        return out;
    if (s->isNormal()) {
        out.entrada = s->ingreso1;
        // Pair 3 goes second and pair 2 last, so pairs[3] stands for salida3 and ing[1] for
        // ingreso3.
        const QStringList pairs =
            scheduledDayTimes({s->ingreso1, s->salida1, s->ingreso3, s->salida3, s->ingreso2, s->salida2});
        // A schedule of one pair ends with that pair.
        const QString last = pairs[3].trimmed();
        out.salida = last.isEmpty() || last == QLatin1String("00:00") ? pairs[1] : pairs[3];
        for (int i = 0; i < 3; ++i) {
            out.ing[i] = pairs[2 * i];
            out.sal[i] = pairs[2 * i + 1];
        }
        // Only pairs 1 and 3 count towards the hours; ingreso2 and salida2 reach the row but not
        // this total.
        out.horalab = scheduledDayHours({s->ingreso1, s->salida1, s->ingreso3, s->salida3});
        return out;
    }
    const auto &days = s->week[weekdayIndex(day)];
    const QStringList week = scheduledDayTimes(QStringList(days.begin(), days.end()));
    out.entrada = week[0];
    out.salida = week[3];
    for (int i = 0; i < 3; ++i) {
        out.ing[i] = week[2 * i];
        out.sal[i] = week[2 * i + 1];
    }
    out.horalab = s->weekHours[weekdayIndex(day)];
    return out;
}

// The parts are appended in a fixed order: holiday, roster rest, concepts, schedule rest. A
// holiday suppresses the roster's rest text, and the schedule's rest day is tested only when the
// roster has no entry for the day. hed100 may be null.
QString FEVALUACION(const ReviewTables &tables, const QList<ReviewPunch> &punches, const QString &employee,
                    const QDate &day, const QString &scheduleCode, const QString &horas, QString *hed100)
{
    QString text;
    const HolidayLookup holiday = FFERIADO(tables.holidays, day);
    if (holiday.found)
        text += QStringLiteral("Fer ") + holiday.name.trimmed();
    const RosterDay *roster = tables.roster.find(employee, day);
    if (roster && roster->horas.trimmed().isEmpty() && !holiday.found)
        text += QStringLiteral(" Desca. Prog.");
    // Goes by the punch's own date, not its working day, so a punch after midnight names its
    // concept on the next day's row.
    for (const ReviewPunch &p : punches)
        if (p.date == day && isActive(p))
            if (const Concept *c = tables.concepts.find(p.conceptCode))
                text += c->abbreviation.trimmed();
    bool rest = false;
    if (!roster) {
        const Schedule *s = tables.schedules.find(scheduleCode);
        if (s && FIDESCANSO(day, s->descanso)) {
            rest = true;
            text += QStringLiteral(" Descanso");
            if (hed100)
                *hed100 = horas;
        }
    }
    if (text.isEmpty() && horas.trimmed().isEmpty() && !rest)
        text = QStringLiteral(" Falta ");
    return text;
}

// Blank or unreadable times are skipped: "01:30", " " and "02:45" make 15300 seconds, "04:15". A
// total of zero gives two spaces, not "00:00".
QString FSUMHORA(const QStringList &times)
{
    int total = 0;
    for (const QString &t : times) {
        const int s = seconds(t);
        if (s > 0)
            total += s;
    }
    if (total == 0)
        return QStringLiteral("  ");
    return QStringLiteral("%1:%2").arg(total / 3600, 2, 10, QLatin1Char('0')).arg((total % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QList<DayRow> rebuildReviewDays(const QList<ReviewPunch> &punches, const ReviewEmployee &employee,
                                const ReviewTables &tables, const QDate &first, const QDate &last)
{
    const QList<WorkingDay> days = reviewWorkingDays(punches, employee, tables, first, last);
    QList<DayRow> rows;
    // The first day that has no row yet. In a period from the 1st to the 6th with working days on
    // the 3rd and 4th, the 1st and 2nd take the company and group of the 3rd, the 5th and 6th
    // those of the 4th. The employee's own company serves only when no working day falls in the
    // period.
    QDate cursor = first;
    QString company = employee.company, group = QStringLiteral(" ");
    // Relies on days in date order: an earlier date after a later one would set cursor back and
    // repeat rows.
    for (const WorkingDay &w : days) {
        // A working day outside the period writes nothing.
        if (w.date < first || w.date > last)
            continue;
        for (; cursor < w.date; cursor = cursor.addDays(1))
            rows.append(dayWithoutPunches(employee, tables, cursor, w.company, w.group));
        rows.append(workingDayRow(employee, tables, w));
        cursor = w.date.addDays(1);
        company = w.company;
        group = w.group;
    }
    for (; cursor <= last; cursor = cursor.addDays(1))
        rows.append(dayWithoutPunches(employee, tables, cursor, company, group));
    for (DayRow &row : rows)
        evaluate(row, tables, punches, employee);
    return rows;
}

} // namespace velmor
