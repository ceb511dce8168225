/*
 * Runs the period calculation on small invented weeks and compares chosen columns of the resulting
 * day rows. Most tests are tables of DayCase: check builds a fresh Fixture, lets the case adjust
 * it, turns its short punch list into real punches through Fixture::run and looks the expected
 * columns up by name. Days are offsets from kMonday throughout, so 0 is Monday and 6 is Sunday.
 * The remaining tests cover the number of rows, the grouping of punches into working days and the
 * text form in which rows are sent.
 */
#include "PeriodCore.h"
#include "PeriodStore.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace velmor;

// Lets a failed comparison print readable text. It stands in the global namespace beside QString
// because the test library finds it by argument-dependent lookup, which would not search the
// unnamed namespace below.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QDate kMonday(2014, 9, 8); // a week from Monday 8 to Sunday 14 September 2014

// Makes a fixed schedule whose shift lies in the first and third pairs, with the second pair held
// at 00:00. The cases expect Sunday as its rest day. breakTime is the time deducted and breakFrom
// the length of day that brings it in: with 01:00 and 06:00, a nine-hour day loses an hour and a
// day of five and a half hours loses nothing.
Schedule normal(const char *code, const char *in1, const char *out1, const char *in3, const char *out3,
                const char *cut, const char *breakTime = "", const char *breakFrom = "")
{
    Schedule s;
    s.code = code;
    s.thorario = "N";
    s.ingreso1 = in1;
    s.salida1 = out1;
    s.ingreso3 = in3;
    s.salida3 = out3;
    s.ingreso2 = "00:00";
    s.salida2 = "00:00";
    s.corteds = cut;
    s.descanso = " DO_";
    s.cierredia = breakTime;
    s.horactref = breakFrom;
    return s;
}

ScheduleSet schedules()
{
    // Works Monday to Friday, indexes 1 to 5. Sunday is index 0 and Saturday index 6; both have
    // zero hours, which is what makes Saturday a rest day in the cases below.
    Schedule varied;
    varied.code = "04";
    varied.thorario = "V";
    varied.corteds = "05:00";
    for (int d = 1; d <= 5; ++d) {
        varied.week[d] = {"07:00", "15:00", "00:00", "00:00", "00:00", "00:00"};
        varied.weekHours[d] = "08:00";
    }
    varied.weekHours[0] = varied.weekHours[6] = "00:00";
    // Schedule 02 is 01 with a break. Schedule 03 runs over midnight and has its cut at 12:00, so
    // punches of the following morning still belong to the night before.
    return ScheduleSet({normal("01", "08:00", "12:00", "13:00", "17:00", "05:00"),
                        normal("02", "08:00", "12:00", "13:00", "17:00", "05:00", "01:00", "06:00"),
                        normal("03", "22:00", "06:00", "00:00", "00:00", "12:00"), varied});
}

// A punch in short form. day may be negative or lie past the period, to test the nights at its
// edges; type is the code of the schedule punched on, where an empty one falls back to the
// employee's own; state is the code of a leave concept and stays empty for ordinary punches.
struct Punch {
    int day;
    QString time;
    QString type = QStringLiteral("01");
    QString state = QString();
};

// Everything one employee's calculation needs, with defaults for a plain week: schedule 01, no
// retirement date, no roster and no holidays. A case changes only the part it is about.
struct Fixture {
    PeriodEmployee employee{"00000001", "12345678", "PEREZ, JUAN", QDate(), "EMP01", "GRU01", "E", 1500, "01"};
    PeriodRange range{kMonday, kMonday.addDays(6), false};
    QList<RosterDay> roster;
    QList<Holiday> holidays;

    QList<DayRow> run(const QList<Punch> &list) const
    {
        QList<PeriodPunch> punches;
        for (const Punch &p : list) {
            PeriodPunch pp;
            // The person is taken from the employee, so a case that changes the employee's code
            // keeps its punches.
            pp.person = employee.code;
            pp.date = kMonday.addDays(p.day);
            pp.time = p.time;
            pp.type = p.type;
            pp.state = p.state;
            pp.terminal = "1";
            punches.append(pp);
        }
        const RosterSet rosterSet(roster);
        const ScheduleSet scheduleSet = schedules();
        const HolidayCalendar calendar(holidays);
        // Only V and P exist, which is what makes Z an unknown concept in the leave cases. Their
        // short texts VAC and PER are what the rows show as the observation.
        const ConceptList concepts({{"V", "Vacaciones", "VAC", "D", ""}, {"P", "Permiso", "PER", "H", ""}});
        return processEmployee(employee, range, punches, {rosterSet, scheduleSet, calendar, concepts});
    }
};

// Fills only the first pair of times. The two codes and the 00:05 are fixed values that the roster
// cases look for in the row, to show that they are carried over; empty times and hours make a
// rostered rest day.
RosterDay rosterDay(int day, const char *in1, const char *out1, const char *hours, const char *schedule)
{
    RosterDay r;
    r.person = "00000001";
    r.date = kMonday.addDays(day);
    r.ing[0] = in1;
    r.sal[0] = out1;
    r.horas = hours;
    r.horario = schedule;
    r.codesc[0] = "ESC01";
    r.codcic[0] = "CIC01";
    r.tft = "00:05";
    return r;
}

// One row of a test table. Only the columns named in expected are compared, so a column left out
// is not checked at all; an expected empty text and 00:00 are different results.
struct DayCase {
    const char *what;
    std::function<void(Fixture &)> setup;
    QList<Punch> punches;
    int day; // the row checked
    QMap<QString, QString> expected;
};

// The fatal assertions return from this helper only, so the loops calling it go on to the next
// case.
void check(const DayCase &c)
{
    Fixture f;
    // Cases written with {} have no setup, and calling an empty std::function would throw.
    if (c.setup)
        c.setup(f);
    const QList<DayRow> rows = f.run(c.punches);
    // Guards the index below; the row number equals the day offset because the period begins on
    // kMonday.
    ASSERT_GT(rows.size(), c.day) << c.what;
    const DayRow &row = rows[c.day];
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
        const int col = bpdataColumns().indexOf(it.key());
        // A misspelt column name gives -1 and has to stop here, before it is used as an index.
        ASSERT_GE(col, 0) << it.key().toStdString();
        EXPECT_EQ(row.v[col], it.value()) << c.what << ": " << it.key().toStdString();
    }
}

// Four plus four hours, exactly schedule 01. It also serves the tests that need some punches but
// do not look at the hours.
const QList<Punch> kFullDay = {{0, "08:00:00"}, {0, "12:00:00"}, {0, "13:00:00"}, {0, "17:00:00"}};

TEST(PeriodCore, WorkingDaysOnAFixedSchedule)
{
    // Worked hours are the sum of the punch pairs. In the late case 08:10 to 12:00 is 03:50 and
    // 13:00 to 17:30 is 04:30, together 08:20, so 00:20 is overtime although the employee left
    // 00:30 after the end. With the break of schedule 02 the same punches give 07:20 and no
    // overtime. Leaving at 20:15 gives 11:15, and of the 03:15 overtime the first two hours go to
    // hed25 and 01:15 to hed35. An odd number of punches makes the hours **:** instead of a guess.
    const DayCase cases[] = {
        {"on time", {}, kFullDay, 0,
         {{"ho", "01"}, {"dia", "Lun"}, {"entrada", "08:00"}, {"ing1", "08:00"}, {"sal1", "12:00"}, {"ing2", "13:00"},
          {"sal2", "17:00"}, {"ing3", ""}, {"salida", "17:00"}, {"horalab", "08:00"}, {"horas", "08:00"},
          {"horasextra", "00:00"}, {"tardanza", "00:00"}, {"laborado", "S"}, {"hed25", "00:00"}, {"hed35", "00:00"},
          {"hed100", "00:00"}, {"remunerab", "S"}, {"observaci", ""}, {"zfnumero", "001"}, {"falta", ""},
          {"marcae", "17:00"}, {"codigo", "00000001"}, {"nombre", "PEREZ, JUAN"}, {"empresa", "EMP01"},
          {"tipotrab", "E"}, {"trefrigerio", ""}, {"sueldot", "1500.0000"}}},
        {"late, stays after",
         {},
         {{0, "08:10:00"}, {0, "12:00:00"}, {0, "13:00:00"}, {0, "17:30:00"}},
         0,
         {{"tar1", "00:10"}, {"tardanza", "00:10"}, {"tar2", "00:00"}, {"horas", "08:20"}, {"demora", "00:30"},
          {"antes", "00:00"}, {"horasextra", "00:20"}, {"hed25", "00:20"}, {"sala1", "00:00"}, {"sala2", "00:00"}}},
        {"leaves early",
         {},
         {{0, "08:00:00"}, {0, "11:45:00"}, {0, "13:00:00"}, {0, "16:00:00"}},
         0,
         {{"sala1", "00:15"}, {"sala2", "01:00"}, {"antes", "01:00"}, {"demora", "00:00"}, {"horas", "06:45"},
          {"horasextra", "00:00"}}},
        {"the break is deducted",
         [](Fixture &f) { f.employee.schedule = "02"; },
         {{0, "08:10:00", "02"}, {0, "12:00:00", "02"}, {0, "13:00:00", "02"}, {0, "17:30:00", "02"}},
         0,
         {{"trefrigerio", "01:00"}, {"horas", "07:20"}, {"horasextra", "00:00"}, {"tardanza", "00:10"}}},
        {"overtime beyond two hours",
         {},
         {{0, "08:00:00"}, {0, "12:00:00"}, {0, "13:00:00"}, {0, "20:15:00"}},
         0,
         {{"horas", "11:15"}, {"horasextra", "03:15"}, {"hed25", "02:00"}, {"hed35", "01:15"}, {"hed100", "00:00"}}},
        {"overtime within two hours",
         {},
         {{0, "08:00:00"}, {0, "12:00:00"}, {0, "13:00:00"}, {0, "18:30:00"}},
         0,
         {{"horasextra", "01:30"}, {"hed25", "01:30"}, {"hed35", "00:00"}}},
        {"incomplete day",
         {},
         {{0, "08:00:00"}, {0, "12:00:00"}, {0, "13:00:00"}},
         0,
         {{"observaci", "Marca Incompleta"}, {"horas", "**:**"}, {"horasextra", "**:**"}, {"hed25", "**:**"},
          {"hed35", ""}, {"hed100", ""}, {"sala1", ""}, {"sala2", ""}, {"laborado", ""}, {"falta", ""}}},
        {"varied schedule by weekday",
         [](Fixture &f) { f.employee.schedule = "04"; },
         {{0, "07:00:00", "04"}, {0, "15:10:00", "04"}},
         0,
         {{"ho", "04"}, {"entrada", "07:00"}, {"ing1", "07:00"}, {"sal1", "15:00"}, {"ing2", ""}, {"horalab", "08:00"},
          {"horas", "08:10"}, {"horasextra", "00:10"}, {"demora", "00:10"}}},
        {"duplicate punches become one",
         {},
         {{0, "08:00:10"}, {0, "08:00:50"}, {0, "12:00:00"}, {0, "13:00:00"}, {0, "17:00:00"}},
         0,
         {{"marca1", "08:00"}, {"marca2", "12:00"}, {"marca3", "13:00"}, {"marca4", "17:00"}, {"marca5", ""},
          {"horas", "08:00"}, {"observaci", ""}}},
    };
    // In the last case 08:00:10 and 08:00:50 fall in the same minute and become one mark; kept
    // apart, they would make five punches and an incomplete day.
    for (const DayCase &c : cases)
        check(c);
}

TEST(PeriodCore, DaysWithoutWorkAndLeave)
{
    // A day without punches is an absence only if work was due: rest days, holidays without a
    // roster and leave days are not. Work on a rest day or a holiday goes wholly to hed100, so
    // 08:00 to 14:00 gives 06:00 there. On a rest day the observation stays Descanso even when a
    // vacation is entered. Punches without a schedule are worked on the employee's own: 03:50 plus
    // 06:00 is 09:50, which leaves 01:50 of overtime. An unknown concept leaves state and
    // observation empty, yet the day is no absence.
    const DayCase cases[] = {
        {"absence on a working day", {}, {}, 1,
         {{"observaci", "Falta"}, {"falta", "S"}, {"ho", "01"}, {"entrada", "08:00"}, {"ing1", "08:00"},
          {"sal1", "12:00"}, {"ing2", "13:00"}, {"sal2", "17:00"}, {"ing3", "00:00"}, {"horalab", ""}, {"tar1", ""},
          {"tardanza", ""}, {"horas", "00:00"}, {"laborado", ""}, {"descanso", ""}, {"remunerab", "S"}}},
        {"rest day", {}, {}, 6,
         {{"observaci", "Descanso"}, {"descanso", "S"}, {"dia", "Dom"}, {"entrada", ""}, {"ing1", "08:00"},
          {"horalab", ""}, {"falta", ""}, {"horas", ""}}},
        {"six hours on a rest day",
         {},
         {{6, "08:00:00"}, {6, "14:00:00"}},
         6,
         {{"descanso", "S"}, {"observaci", "Descanso"}, {"horas", "06:00"}, {"hed100", "06:00"}, {"hed25", ""},
          {"hed35", ""}, {"horasextra", ""}, {"tar1", ""}}},
        {"rest day of a varied schedule", [](Fixture &f) { f.employee.schedule = "04"; }, {}, 5,
         {{"observaci", "Descanso"}, {"descanso", "S"}, {"dia", "Sab"}, {"falta", ""}}},
        {"absence on a varied schedule", [](Fixture &f) { f.employee.schedule = "04"; }, {}, 1,
         {{"observaci", "Falta"}, {"falta", "S"}, {"entrada", "07:00"}, {"ing1", "07:00"}, {"sal1", "15:00"},
          {"ing2", "00:00"}, {"horalab", "08:00"}}},
        {"holiday without roster",
         [](Fixture &f) { f.holidays = {{kMonday, "Fiestas Patrias"}}; },
         {},
         0,
         {{"observaci", "Fiestas Patrias"}, {"feriado", "S"}, {"falta", ""}, {"descanso", ""}, {"ho", ""},
          {"hed100", "00:00"}}},
        {"six hours on a holiday",
         [](Fixture &f) { f.holidays = {{kMonday, "Fiestas Patrias"}}; },
         {{0, "08:00:00"}, {0, "14:00:00"}},
         0,
         {{"observaci", "Fiestas Patrias"}, {"hed100", "06:00"}, {"hed25", "00:00"}, {"hed35", "00:00"},
          {"horas", "06:00"}, {"laborado", ""}}},
        {"vacation day",
         {},
         {{0, "xx", "01", "V"}},
         0,
         {{"marca1", "xx"}, {"vacacion", "S"}, {"estado", "V"}, {"observaci", "VAC"}, {"tar1", ""},
          {"tardanza", ""}, {"horas", ""}, {"horalab", ""}, {"horasextra", ""}, {"hed25", ""}, {"falta", ""},
          {"permiso", ""}}},
        {"vacation day on a rest day",
         {},
         {{6, "xx", "01", "V"}},
         6,
         {{"vacacion", "S"}, {"descanso", "S"}, {"observaci", "Descanso"}}},
        {"punches without a schedule are worked on the employee's own",
         {},
         {{0, "08:10:00", ""}, {0, "12:00:00", ""}, {0, "13:00:00", ""}, {0, "19:00:00", ""}},
         0,
         {{"ho", "01"}, {"entrada", "08:00"}, {"ing2", "13:00"}, {"sal2", "17:00"}, {"salida", "17:00"},
          {"horalab", "08:00"}, {"horas", "09:50"}, {"horasextra", "01:50"}, {"hed25", "01:50"}, {"hed35", "00:00"},
          {"marcae", "19:00"}, {"demora", "02:00"}, {"antes", "00:00"}, {"tardanza", "00:10"}, {"laborado", "S"},
          {"falta", ""}, {"observaci", ""}}},
        {"punches without a schedule on the employee's rest day",
         {},
         {{6, "08:00:00", ""}, {6, "14:00:00", ""}},
         6,
         {{"ho", "01"}, {"descanso", "S"}, {"observaci", "Descanso"}, {"hed100", "06:00"}, {"horalab", ""},
          {"falta", ""}}},
        {"leave day entered without a schedule is never an absence",
         {},
         {{1, "xx", "", "P"}},
         1,
         {{"permiso", "S"}, {"observaci", "PER"}, {"falta", ""}, {"ho", "01"}, {"tar1", ""}, {"tardanza", ""},
          {"horas", ""}}},
        {"unknown leave concept",
         {},
         {{1, "xx", "01", "Z"}},
         1,
         {{"estado", ""}, {"observaci", ""}, {"falta", ""}, {"permiso", ""}, {"vacacion", ""}, {"ho", "01"}}},
    };
    for (const DayCase &c : cases)
        check(c);
}

TEST(PeriodCore, RosterDays)
{
    // The roster replaces the times and hours of the schedule for that day: 08:05 to 16:00 gives
    // 07:55 and a delay of 00:05. The break still comes from the schedule, but only on a long
    // enough day. On schedule 02 the five-hour shift keeps its full 05:30, while 08:00 to 17:00 is
    // reduced from 09:00 to 08:00.
    const DayCase cases[] = {
        {"rostered day with punches",
         [](Fixture &f) { f.roster = {rosterDay(2, "08:00", "16:00", "08:00", "01")}; },
         {{2, "08:05:00"}, {2, "16:00:00"}},
         2,
         {{"ho", "01"}, {"ing1", "08:00"}, {"sal1", "16:00"}, {"horalab", "08:00"}, {"tar1", "00:05"},
          {"codesc1", "ESC01"}, {"codcic1", "CIC01"}, {"tft", "00:05"}, {"horas", "07:55"}, {"falta", ""}}},
        {"a short rostered day has no break",
         [](Fixture &f) { f.roster = {rosterDay(2, "08:00", "13:00", "05:00", "02")}; },
         {{2, "08:00:00"}, {2, "13:30:00"}},
         2,
         {{"ho", "02"}, {"trefrigerio", "00:00"}, {"horas", "05:30"}, {"horasextra", "00:30"}}},
        {"a long rostered day has the schedule's break",
         [](Fixture &f) { f.roster = {rosterDay(2, "08:00", "17:00", "09:00", "02")}; },
         {{2, "08:00:00"}, {2, "17:00:00"}},
         2,
         {{"trefrigerio", "01:00"}, {"horas", "08:00"}, {"horasextra", "00:00"}}},
        {"rostered rest day",
         [](Fixture &f) { f.roster = {rosterDay(3, "", "", "", "01")}; },
         {},
         3,
         {{"observaci", "Descanso"}, {"descanso", "S"}, {"falta", ""}, {"entrada", ""}}},
        {"rostered day without punches on a holiday is an absence",
         [](Fixture &f) {
             f.roster = {rosterDay(4, "08:00", "16:00", "08:00", "01")};
             // The roster outranks the holiday: without punches the day is an absence, though it
             // is still marked as a holiday. The same day without a roster would show the
             // holiday's name and no absence.
             f.holidays = {{kMonday.addDays(4), "Feriado"}};
         },
         {},
         4,
         {{"observaci", "Falta"}, {"falta", "S"}, {"feriado", "S"}, {"codesc1", "ESC01"}, {"ing1", "08:00"},
          {"horalab", "08:00"}}},
    };
    for (const DayCase &c : cases)
        check(c);
}

TEST(PeriodCore, NightShiftsAndPunchLimits)
{
    auto night = [](Fixture &f) { f.employee.schedule = "03"; };
    // Half-hourly punches from 06:00 to 14:30. The sixteenth is 13:30, the last one kept; the
    // hours come from the first fourteen, seven pairs of 00:30, hence 03:30 and not the 04:00 that
    // sixteen would give.
    QList<Punch> eighteen;
    for (int i = 0; i < 18; ++i) {
        const int minutes = 6 * 60 + 30 * i;
        eighteen.append({0, QStringLiteral("%1:%2:00")
                                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                .arg(minutes % 60, 2, 10, QLatin1Char('0'))});
    }
    // A morning punch up to and including the cut at 12:00 goes to the evening before, so 12:00
    // becomes a third mark and leaves that day incomplete. With a break, 22:00 to 02:00 and 02:30
    // to 06:00 give 04:00 plus 03:30. On the first morning 05:58 is taken as the end of the
    // earlier night and drops out, while 06:00 stays in Monday's row. If that earlier night has
    // its own 22:00 punch, it takes the 06:00 and Monday begins at 22:00.
    const DayCase cases[] = {
        {"night across midnight", night, {{0, "22:00:00", "03"}, {1, "06:00:00", "03"}}, 0,
         {{"ho", "03"}, {"marca1", "22:00"}, {"marca2", "06:00"}, {"horas", "08:00"}, {"horalab", "08:00"},
          {"tardanza", "00:00"}, {"demora", "00:00"}, {"observaci", ""}}},
        {"night with a break after midnight",
         night,
         {{0, "22:00:00", "03"}, {1, "02:00:00", "03"}, {1, "02:30:00", "03"}, {1, "06:00:00", "03"}},
         0,
         {{"marca1", "22:00"}, {"marca2", "02:00"}, {"marca3", "02:30"}, {"marca4", "06:00"}, {"horas", "07:30"}}},
        {"a punch at the cut minute takes a slot of its own",
         night,
         {{0, "22:00:00", "03"}, {1, "06:00:00", "03"}, {1, "12:00:00", "03"}},
         0,
         {{"marca1", "22:00"}, {"marca2", "06:00"}, {"marca3", "12:00"}, {"observaci", "Marca Incompleta"}}},
        {"the first morning closes the night before the period",
         night,
         {{0, "05:58:00", "03"}, {0, "06:00:00", "03"}, {0, "22:00:00", "03"}, {1, "06:05:00", "03"}},
         0,
         {{"marca1", "06:00"}, {"marca2", "22:00"}, {"marca3", "06:05"}}},
        {"a night of the day before the period keeps its morning",
         night,
         {{-1, "22:00:00", "03"}, {0, "06:00:00", "03"}, {0, "22:00:00", "03"}, {1, "06:00:00", "03"}},
         0,
         {{"marca1", "22:00"}, {"marca2", "06:00"}, {"marca3", ""}, {"horas", "08:00"}, {"observaci", ""}}},
        {"a night on the last day takes the morning after the period",
         [](Fixture &f) {
             f.employee.schedule = "03";
             // Cuts the period to Monday alone, so the closing punch at 06:00 lies outside it and
             // must still be used, while Tuesday's 22:00 must not.
             f.range.last = kMonday;
         },
         {{0, "22:00:00", "03"}, {1, "06:00:00", "03"}, {1, "22:00:00", "03"}},
         0,
         {{"marca1", "22:00"}, {"marca2", "06:00"}, {"marca3", ""}, {"horas", "08:00"}}},
        {"sixteen punches are kept, fourteen counted", {}, eighteen, 0,
         {{"marca1", "06:00"}, {"marca16", "13:30"}, {"marca17", ""}, {"marca18", ""}, {"horas", "03:30"},
          {"observaci", ""}}},
        {"nothing resolved on the day before carries over",
         [](Fixture &f) { f.employee.schedule = "01"; },
         {{0, "08:00:00", "02"}, {0, "12:00:00", "02"}, {0, "13:00:00", "02"}, {0, "17:00:00", "02"},
          {1, "08:00:00", "99"}, {1, "12:00:00", "99"}, {1, "13:00:00", "99"}, {1, "17:00:00", "99"}},
         1,
         {{"trefrigerio", ""}, {"horas", "08:00"}, {"ho", "01"}, {"falta", ""}, {"observaci", ""},
          {"ing1", "08:00"}, {"horalab", "08:00"}}},
    };
    // The last case follows a Monday on schedule 02, which has a break, with punches on the
    // unknown code 99. Tuesday has to fall back to schedule 01 with an empty break; one left over
    // from Monday would turn 08:00 into 07:00.
    for (const DayCase &c : cases)
        check(c);
}

TEST(PeriodCore, RowsCoverTheRangeUpToTheRetirementDate)
{
    // Each entry gives the retirement date, whether it limits the rows, and the number of rows
    // expected. The date itself still counts: the 10th leaves the 8th, 9th and 10th, while a date
    // before the period leaves none.
    const std::tuple<QDate, bool, int> cases[] = {
        {QDate(), true, 7},
        {QDate(2014, 9, 10), false, 7},
        {QDate(2014, 9, 10), true, 3},
        {QDate(2014, 9, 1), true, 0},
        {QDate(1999, 12, 31), true, 7}, // dates before 2000 are no retirement
    };
    for (const auto &[retired, option, count] : cases) {
        Fixture f;
        f.employee.retired = retired;
        f.range.onlyValidRetirement = option;
        const QList<DayRow> rows = f.run(kFullDay);
        EXPECT_EQ(rows.size(), count) << retired.toString().toStdString() << " " << option;
        // The case with no rows is valid, and first() must not be called on an empty list.
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.first().day, kMonday);
            EXPECT_EQ(rows.first()[bp::fecha], "2014-09-08");
        }
    }
}

TEST(PeriodCore, GroupingGivesOrdinalsAndWorkingDays)
{
    QList<PeriodPunch> punches;
    // Two nights in a row, each closed on the following morning, in order of date and time.
    for (const auto &[day, time] : {std::pair{0, "22:00:00"}, {1, "06:00:00"}, {1, "22:00:00"}, {2, "06:00:00"}}) {
        PeriodPunch p;
        p.person = "00000001";
        p.date = kMonday.addDays(day);
        p.time = time;
        p.type = "03";
        punches.append(p);
    }
    // Only Tuesday is rostered, so the flag has to follow the working day: Wednesday's 06:00 punch
    // carries it because it closes Tuesday's night, while Tuesday's 06:00 punch, which closes
    // Monday's, is not part of that shift.
    const RosterSet roster({rosterDay(1, "22:00", "06:00", "08:00", "03")});
    // Writes its results into the punches themselves, which is why the list is read again below.
    groupPunches(punches, roster, schedules(), {kMonday, kMonday.addDays(6), false});
    const QList<int> ordinals = {punches[0].ordinal, punches[1].ordinal, punches[2].ordinal, punches[3].ordinal};
    // Ordinals start again at 1 with each working day, not at midnight. The extra parentheses keep
    // the commas in the braces from being read as separate macro arguments.
    EXPECT_EQ(ordinals, (QList<int>{1, 2, 1, 2}));
    EXPECT_EQ(punches[1].workDay, kMonday);
    EXPECT_EQ(punches[3].workDay, kMonday.addDays(1));
    EXPECT_EQ(punches[0].rosterFlag, "");
    EXPECT_EQ(punches[2].rosterFlag, "S");
    EXPECT_EQ(punches[3].rosterFlag, "S");
}

} // namespace

TEST(PeriodCore, RowsAreSentAsTheTextsOfTheirStatementValues)
{
    Fixture f;
    f.employee.name = QStringLiteral("NÚÑEZ O'BRIEN, JOSÉ");
    // Gives row 1 a roster code to look for, while row 0 stays without roster values.
    f.roster = {rosterDay(1, "08:00", "17:00", "08:00", "01")};
    const QList<DayRow> rows = f.run(kFullDay);
    ASSERT_EQ(rows.size(), 7);
    const RowTexts texts = dayRowTexts(rows);
    ASSERT_EQ(texts.rows(), rows.size());
    // The rows can become texts directly or by way of statement values; both ways must agree in
    // every cell, so a change to one needs the same change in the other.
    EXPECT_EQ(texts.toValues(), RowTexts::fromValues(bp::ColumnCount, dayRowParams(rows)).toValues());
    // Cells lie row after row in one flat sequence, so row 1 begins at ColumnCount. The texts are
    // UTF-8, and the name comes back with its accents and its apostrophe unchanged.
    const auto sent = [&](int row, bp::Column c) { return QString::fromUtf8(texts.text(row * bp::ColumnCount + c)); };
    EXPECT_EQ(sent(0, bp::fecha), "2014-09-08");
    EXPECT_EQ(sent(0, bp::nombre), "NÚÑEZ O'BRIEN, JOSÉ");
    EXPECT_EQ(sent(0, bp::sueldot), "1500.0000");
    EXPECT_EQ(sent(0, bp::comseguro), "0");
    EXPECT_EQ(sent(1, bp::codesc1), "ESC01");
    EXPECT_EQ(sent(0, bp::tft), " ") << "an empty text is sent as a blank";
}
