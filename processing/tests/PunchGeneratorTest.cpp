/*
 * Checks the punch generator by feeding it one employee's schedule or roster days and comparing
 * the rows it appends with the scheduled times. The helpers at the top build schedules, options
 * and stored punches, and turn a date and time into a single count of seconds so that punches can
 * be compared across midnight. Most tests seed a list of rows, run one of the two generating calls
 * on it, and inspect what was added behind the seeded rows. Random generators get fixed seeds, so
 * each run draws the same numbers. The roster tests also read the memo lines, which report both
 * registered and refused punches.
 */
#include "PunchGenerator.h"
#include "time/Calendar.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace velmor;

namespace {

// A day with a lunch break: the first and third pairs carry times, so a full day gives four
// punches. The second pair stays at 00:00 and yields none.
Schedule daySchedule()
{
    Schedule s;
    s.code = "01";
    s.thorario = "N";
    s.ingreso1 = "08:00";
    s.salida1 = "12:00";
    s.ingreso2 = s.salida2 = "00:00";
    s.ingreso3 = "13:00";
    s.salida3 = "17:00";
    // Makes Sunday the rest day; DayChoice relies on it when Sunday the 14th drops out of the days
    // without holidays and rest.
    s.descanso = " DO_";
    // Punches before this hour do not count as attendance for their date, which is why the 04:00
    // punch in DayChoice earns the 11th nothing.
    s.corteds = "05:00";
    return s;
}

// A single pair, two punches a day. With the default times the exit is earlier than the entry, so
// it belongs to the next date; other tests pass their own entry and exit.
Schedule nightSchedule(const QString &entry = "22:00", const QString &exit = "06:00")
{
    Schedule s = daySchedule();
    s.code = "03";
    s.ingreso1 = entry;
    s.salida1 = exit;
    s.ingreso3 = s.salida3 = "00:00";
    s.descanso = " SA_";
    s.corteds = "12:00";
    return s;
}

// Shared by the seeded punches and the roster days, so that stored and generated rows belong to
// the same person.
const GeneratorEmployee kAna{"00000001", "ANA", "11111111", "EMP01", "GRU01", "01"};

// The widest choice of days: every weekday, holidays and rest days included. Tests narrow it or
// set further options afterwards; whatever is not set here keeps its default.
GeneratorOptions everyDay(const QDate &first, const QDate &last)
{
    GeneratorOptions o;
    o.first = first;
    o.last = last;
    o.weekdays.fill(true);
    o.holidaysAndRest = true;
    return o;
}

// Seconds on one continuous scale, so differences hold across midnight: 23:59 on the 10th and
// 00:04 on the 11th are 300 apart, although their clock times are almost a day apart.
qint64 moment(const QDate &d, const QString &time)
{
    return d.toJulianDay() * 86400 + punchSeconds(time);
}

WorkPunch real(const QDate &d, const QString &time)
{
    WorkPunch p;
    p.codpersona = kAna.code;
    p.fecha = d;
    p.hora = time;
    return p;
}

// The scheduled moment nearest to a punch.
qint64 nearest(const WorkPunch &p, const QList<qint64> &scheduled)
{
    // The list must not be empty, since the search starts from its first element. On a tie the
    // earlier entry stays.
    qint64 best = scheduled.first();
    for (qint64 s : scheduled)
        if (qAbs(s - moment(p.fecha, p.hora)) < qAbs(best - moment(p.fecha, p.hora)))
            best = s;
    return best;
}

TEST(PunchGeneratorTest, EveryPunchLiesWithinTheVariationOfItsScheduledTime)
{
    const QDate first(2014, 9, 1), last(2014, 10, 30);
    HolidayCalendar none;
    for (const auto &schedule : {daySchedule(), nightSchedule(), nightSchedule("16:00", "23:59")}) {
        QList<qint64> scheduled;
        // Runs one day past the last date because the night exit of the last day falls on the
        // following date and needs a scheduled moment to be measured against.
        for (QDate d = first; d <= last.addDays(1); d = d.addDays(1))
            for (const QString &t : {schedule.ingreso1, schedule.salida1, schedule.ingreso3, schedule.salida3})
                if (punchSeconds(t) >= 0)
                    scheduled << moment(d, t);
        for (int variation = 1; variation <= 5; ++variation) {
            SCOPED_TRACE(QStringLiteral("%1 to %2, %3 minutes")
                             .arg(schedule.ingreso1, schedule.salida1)
                             .arg(variation)
                             .toStdString());
            GeneratorOptions o = everyDay(first, last);
            o.variation = variation;
            // Seeding with the variation makes a failure repeatable while each variation still
            // draws its own sequence.
            QRandomGenerator random(variation);
            PunchGenerator generator(o, none, random);
            QList<WorkPunch> rows;
            generator.fromSchedule(kAna, &schedule, rows);
            const int perDay = schedule.ingreso3 == "00:00" ? 2 : 4;
            // daysTo leaves out the first day, hence the extra perDay: 59 + 1 = 60 days, so 120
            // rows for a night schedule and 240 for the day one.
            ASSERT_EQ(rows.size(), first.daysTo(last) * perDay + perDay);
            int shifted = 0;
            for (const WorkPunch &p : rows) {
                const qint64 at = moment(p.fecha, p.hora);
                EXPECT_LE(qAbs(at - nearest(p, scheduled)), variation * 60) << p.hora.toStdString();
                shifted += at != nearest(p, scheduled);
                EXPECT_EQ(p.control, "OK");
                EXPECT_EQ(p.cmodif, "S");
                EXPECT_EQ(p.tipo, schedule.code);
                EXPECT_EQ(p.codsoc, kAna.dni);
            }
            EXPECT_GT(shifted, rows.size() / 2); // the times are not the schedule's
        }
    }
}

TEST(PunchGeneratorTest, TimesPastMidnightFallOnTheNextDate)
{
    HolidayCalendar none;
    QRandomGenerator random(7);
    const QDate d(2014, 9, 10);
    PunchGenerator generator(everyDay(d, d), none, random);
    const Schedule night = nightSchedule();
    QList<WorkPunch> rows;
    generator.fromSchedule(kAna, &night, rows);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].fecha, d);
    EXPECT_EQ(rows[1].fecha, d.addDays(1));

    // An exit at 23:59 moved by up to five minutes may land after midnight.
    GeneratorOptions o = everyDay(QDate(2014, 9, 1), QDate(2014, 10, 30));
    o.variation = 5;
    PunchGenerator late(o, none, random);
    const Schedule evening = nightSchedule("16:00", "23:59");
    rows.clear();
    late.fromSchedule(kAna, &evening, rows);
    int nextDate = 0;
    // Times are compared as fixed-width text. An exit at 23:59 plus five minutes ends near 00:04,
    // so anything below 00:06:00 has crossed midnight. Even the first day's exit then belongs to
    // the second date, so none may carry the first.
    for (const WorkPunch &p : rows)
        if (p.hora < "00:06:00") {
            ++nextDate;
            EXPECT_GT(p.fecha, o.first);
        }
    // Without at least one crossing the loop above would have checked nothing.
    EXPECT_GT(nextDate, 0);
}

TEST(PunchGeneratorTest, DayChoice)
{
    // Monday 8 to Sunday 14 September 2014; Friday 12 a holiday.
    const QDate first(2014, 9, 8), last(2014, 9, 14);
    const HolidayCalendar holidays({{QDate(2014, 9, 12), "Feriado"}});
    struct Case {
        const char *name;
        bool holidaysAndRest;
        std::array<bool, 7> weekdays; // Sunday first
        bool onlyWithAttendance;
        bool notWithSpecial;
        QList<int> days; // days of September that get punches
    };
    const std::array<bool, 7> all{true, true, true, true, true, true, true};
    // Sunday the 14th and the holiday on the 12th vanish in the second case. With attendance
    // required, the 9th and 10th remain, as the 11th has only a punch before the cut. Excluding
    // special days leaves just the 9th: the 10th has a leave row, and days without attendance are
    // dropped here too, even though onlyWithAttendance is false.
    const Case cases[] = {
        {"every day", true, all, false, false, {8, 9, 10, 11, 12, 13, 14}},
        {"without holidays and rest days", false, all, false, false, {8, 9, 10, 11, 13}},
        {"Mondays and Tuesdays", true, {false, true, true, false, false, false, false}, false, false, {8, 9}},
        {"only where there is attendance", true, all, true, false, {9, 10}},
        {"not on special days", true, all, false, true, {9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorOptions o = everyDay(first, last);
        o.holidaysAndRest = c.holidaysAndRest;
        o.weekdays = c.weekdays;
        o.onlyWithAttendance = c.onlyWithAttendance;
        o.notWithSpecial = c.notWithSpecial;
        QRandomGenerator random(1);
        PunchGenerator generator(o, holidays, random);
        // Tuesday a real punch; Wednesday a punch and a leave day; Thursday a punch
        // before the cut only.
        QList<WorkPunch> rows{real(QDate(2014, 9, 9), "08:10:00"), real(QDate(2014, 9, 10), "08:00:00"),
                              real(QDate(2014, 9, 10), "xx"), real(QDate(2014, 9, 11), "04:00:00")};
        rows[2].estado = "V";
        const Schedule s = daySchedule();
        generator.fromSchedule(kAna, &s, rows);
        QList<int> days;
        // The four seeded rows stay in front, so everything from index 4 on is generated.
        for (const WorkPunch &p : rows.mid(4))
            if (!days.contains(p.fecha.day()))
                days << p.fecha.day();
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(rows.size() - 4, c.days.size() * 4);
    }
}

TEST(PunchGeneratorTest, ARealLateEntryIsKeptWhenAsked)
{
    const QDate d(2014, 9, 9);
    HolidayCalendar none;
    struct Case {
        const char *entry;
        bool kept;
    };
    // With five late minutes, 08:08 is eight minutes late and stands as the entry, so none is
    // generated. 08:03 lies within the limit and a generated entry joins it.
    for (const Case c : {Case{"08:08:00", true}, Case{"08:03:00", false}}) {
        SCOPED_TRACE(c.entry);
        GeneratorOptions o = everyDay(d, d);
        o.keepLate = true;
        o.replace = false;
        o.lateMinutes = 5;
        QRandomGenerator random(3);
        PunchGenerator generator(o, none, random);
        QList<WorkPunch> rows{real(d, c.entry), real(d, "17:02:00")};
        rows[0].control = "  ";
        // The stored rows go through marking before generation; afterwards both must carry the S,
        // and a kept late entry must have its blank control emptied.
        PunchGenerator::markStoredRows(o, rows);
        const Schedule s = daySchedule();
        generator.fromSchedule(kAna, &s, rows);
        EXPECT_EQ(rows[0].cmodif, "S");
        EXPECT_EQ(rows[1].cmodif, "S");
        int entries = 0;
        for (const WorkPunch &p : rows.mid(2))
            entries += p.hora < "09:00:00";
        EXPECT_EQ(entries, c.kept ? 0 : 1);
        // Two stored rows plus four generated ones, or three when the late entry takes the place
        // of the generated one.
        EXPECT_EQ(rows.size(), c.kept ? 5 : 6);
        if (c.kept) {
            EXPECT_EQ(rows[0].control, "");
        }

        // The roster generator refuses an entry within the late minutes of the real one.
        QRandomGenerator again(3);
        PunchGenerator roster(o, none, again);
        RosterDay day;
        day.person = kAna.code;
        day.date = d;
        day.ing[0] = "08:00";
        day.sal[0] = "12:00";
        day.ing[1] = "13:00";
        day.sal[1] = "17:00";
        day.horario = "01";
        const ScheduleSet schedules({daySchedule()});
        QList<WorkPunch> own{real(d, c.entry), real(d, "17:02:00")};
        QStringList memo;
        roster.fromRoster(kAna, {day}, schedules, own, memo);
        // A skipped entry leaves no memo line at all, whereas a refused one does. So 08:08 gives
        // three lines with one refusal, and 08:03 four lines with two.
        ASSERT_EQ(memo.size(), c.kept ? 3 : 4);
        int refused = 0;
        for (const QString &line : memo) {
            EXPECT_TRUE(line.startsWith("Marca de Fecha : 09/09/2014 Hora : "));
            EXPECT_TRUE(line.endsWith('\n'));
            refused += line.endsWith(" por estar dentro del periodo de   5 Minutos \n");
        }
        // The generated exit near 17:00 is always within five minutes of the real 17:02.
        EXPECT_EQ(refused, c.kept ? 1 : 2);
        // Only lines that are not refusals add a row: 2 + 3 - 1 and 2 + 4 - 2 both come to four.
        EXPECT_EQ(own.size(), 2 + memo.size() - refused);
    }
}

TEST(PunchGeneratorTest, RosterTimesAndLeaveDays)
{
    const QDate d(2014, 9, 9);
    HolidayCalendar none;
    GeneratorOptions o = everyDay(d, d.addDays(1));
    o.lateMinutes = 1;
    QRandomGenerator random(5);
    PunchGenerator generator(o, none, random);
    RosterDay night;
    night.person = kAna.code;
    night.date = d;
    night.ing[0] = "18:00";
    night.sal[0] = "23:00";
    night.ing[1] = "23:30";
    night.sal[1] = "03:00";
    night.ing[2] = "04:00";
    // A blank exit yields neither a punch nor a memo line, so each roster day has five times and
    // the two days together ten lines.
    night.sal[2] = "  ";
    night.horario = "03";
    RosterDay leave = night;
    leave.date = d.addDays(1);
    const ScheduleSet schedules({nightSchedule()});
    // A stored row whose hora is not a time is enough to make the 10th an event day; no estado is
    // set here.
    QList<WorkPunch> rows{real(d.addDays(1), "xx")};
    QStringList memo;
    generator.fromRoster(kAna, {night, leave}, schedules, rows, memo);
    // The night: 18:00, 23:00 and 23:30 on the day, 03:00 and 04:00 on the next; that
    // next date is a leave day, so those two are refused, and so is the evening of the
    // second roster day, whose early hours fall on the day after.
    QStringList kept;
    for (const WorkPunch &p : rows.mid(1))
        kept << p.fecha.toString("dd");
    EXPECT_EQ(kept, (QStringList{"09", "09", "09", "11", "11"}));
    ASSERT_EQ(memo.size(), 10);
    int event = 0;
    for (const QString &line : memo)
        event += line.endsWith(" no se registro por ser Dia con Evento \n");
    EXPECT_EQ(event, 5);
}

} // namespace

// A scheduled 00:00 that closes a pair or a break is midnight: the generators punch it on
// the next date (or a moment before), and every other time where it belongs.
TEST(PunchGeneratorTest, AMidnightEndIsPunched)
{
    const QDate d(2014, 9, 10);
    // The first second of the following date, on the same scale as moment().
    const qint64 midnight = d.addDays(1).toJulianDay() * 86400;
    struct Case {
        const char *what;
        QStringList times; // in, break start, break end, out
        bool roster;
        QList<qint64> expected;
    };
    // 00:00 is read by its neighbours. After a 16:00 entry it is the exit, and a following pair
    // with both ends at 00:00 is unused, giving two punches. Between 23:00 and 02:00 it is the
    // return from the break, giving four.
    const Case cases[] = {
        {"a schedule out at midnight", {"16:00", "00:00", "00:00", "00:00"}, false,
         {moment(d, "16:00:00"), midnight}},
        {"a schedule back from a break at midnight", {"18:00", "23:00", "00:00", "02:00"}, false,
         {moment(d, "18:00:00"), moment(d, "23:00:00"), midnight, moment(d.addDays(1), "02:00:00")}},
        {"a roster day as the programme writes it", {"16:00", "00:00", "00:00", "00:00"}, true,
         {moment(d, "16:00:00"), midnight}},
        {"an older roster day, the break left blank", {"16:00", "", "", "00:00"}, true,
         {moment(d, "16:00:00"), midnight}},
        {"a roster day back from a break at midnight", {"18:00", "23:00", "00:00", "02:00"}, true,
         {moment(d, "18:00:00"), moment(d, "23:00:00"), midnight, moment(d.addDays(1), "02:00:00")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HolidayCalendar none;
        QRandomGenerator random(11);
        GeneratorOptions o = everyDay(d, d);
        o.variation = 1;
        PunchGenerator generator(o, none, random);
        QList<WorkPunch> rows;
        if (c.roster) {
            RosterDay day;
            day.person = kAna.code;
            day.date = d;
            day.ing[0] = c.times[0];
            day.sal[0] = c.times[1];
            day.ing[1] = c.times[2];
            day.sal[1] = c.times[3];
            day.horario = "03";
            QStringList memo;
            generator.fromRoster(kAna, {day}, ScheduleSet({nightSchedule()}), rows, memo);
        } else {
            Schedule s = nightSchedule(c.times[0], c.times[1]);
            s.ingreso3 = c.times[2];
            s.salida3 = c.times[3];
            generator.fromSchedule(kAna, &s, rows);
        }
        ASSERT_EQ(rows.size(), c.expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A negative result from punchSeconds counts as the start of the row's date. A punch
            // at 23:59:30 on the day before is 30 seconds from midnight and passes the one-minute
            // limit as well.
            const qint64 at = rows[i].fecha.toJulianDay() * 86400 + qMax(0, punchSeconds(rows[i].hora));
            EXPECT_LE(qAbs(at - c.expected[i]), 60) << rows[i].fecha.toString(Qt::ISODate).toStdString() << " "
                                                   << rows[i].hora.toStdString();
        }
    }
}
