// The punch review's rebuild of an employee's days: grouping, scheduling and the review's
// own evaluation, with a case for each way it differs from the period processing.

#include "ReviewDays.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// 8 September 2014 is a Monday. The roster's free Wednesday (10th) and the holiday Friday (12th)
// are literal dates in tables(), so moving this constant alone would detach them from the weekdays
// the cases rely on.
const QDate kMonday(2014, 9, 8);
const ReviewEmployee kAna{"00000001", "11111111", "O'BRIEN PEREZ, ANA", "EMP01", "GRU01", "01"};

// The morning is the first pair and the afternoon the third, with the second pair left at "00:00"
// as unused: 4 + 4 = 8 scheduled hours. In a rebuilt row the afternoon moves up, so ingreso3
// "13:00" is read back as ing2, while a filled ingreso2 comes back as ing3.
Schedule officeHours()
{
    Schedule s;
    s.code = "01";
    s.ingreso1 = "08:00";
    s.salida1 = "12:00";
    s.ingreso2 = "00:00";
    s.salida2 = "00:00";
    s.ingreso3 = "13:00";
    s.salida3 = "17:00";
    s.descanso = " DO_";
    s.thorario = "N";
    s.corteds = "05:00";
    return s;
}

// The roster entry for Wednesday carries no times, and that is what makes it a programmed free day
// rather than a lesson day.
ReviewTables tables()
{
    ReviewTables t;
    Schedule split = officeHours();
    split.code = "02";
    split.ingreso2 = "18:00"; // a third pair the review does not count as scheduled
    split.salida2 = "20:00";
    t.schedules = ScheduleSet({officeHours(), split});
    t.holidays = HolidayCalendar({{QDate(2014, 9, 12), "FERIADO REGIONAL"}});
    t.concepts = ConceptList({{"V", "Vacaciones", "VAC", "D", "V"},
                              {"P", "Permiso", "PER", "H", "P"},
                              {"S", "Suspension", "SUS", "S", "S"}});
    RosterDay free;
    free.person = kAna.code;
    free.date = QDate(2014, 9, 10);
    t.roster = RosterSet({free});
    return t;
}

// The defaults give an active punch on schedule "01". A leave day is built with the time "xx" and
// a concept code, an annulled punch with the control "XX".
ReviewPunch punch(const QDate &day, const QString &time, const QString &conceptCode = {}, const QString &control = {})
{
    return {day, time, "01", conceptCode, control, {}, "EMP01", "GRU01"};
}

// A missing day is recorded as a failure without ending the test, and the default row returned
// then lets the caller's remaining expectations run.
DayRow dayOf(const QList<DayRow> &rows, const QDate &day)
{
    for (const DayRow &r : rows)
        if (r.day == day)
            return r;
    ADD_FAILURE() << "no row for " << day.toString().toStdString();
    return {};
}

// Both bounds are inclusive, so Monday plus six days gives seven rows whatever punches are passed.
QList<DayRow> week(const QList<ReviewPunch> &punches, const ReviewTables &t = tables())
{
    return rebuildReviewDays(punches, kAna, t, kMonday, kMonday.addDays(6));
}

TEST(ReviewDays, AnOfficeDayWithLatenessAndOvertime)
{
    // 08:05-12:00 is 3:55 and 13:00-17:30 is 4:30, together 8:25. Overtime is the excess over the
    // 8:00 scheduled, 0:25, so the five late minutes come off the half hour stayed; demora still
    // shows the full 0:30 past 17:00.
    const QList<DayRow> rows = week({punch(kMonday, "08:05:00"), punch(kMonday, "12:00:00"), punch(kMonday, "13:00:00"),
                                     punch(kMonday, "17:30:00")});
    ASSERT_EQ(rows.size(), 7);
    const DayRow d = rows.first();
    EXPECT_EQ(d[bp::dia], "Lun");
    EXPECT_EQ(d[bp::marca1], "08:05");
    EXPECT_EQ(d[bp::marca4], "17:30");
    EXPECT_EQ(d[bp::salida], "17:00");
    EXPECT_EQ(d[bp::horalab], "08:00");
    EXPECT_EQ(d[bp::ing2], "13:00");
    EXPECT_EQ(d[bp::horas], "08:25");
    EXPECT_EQ(d[bp::tardanza], "00:05");
    EXPECT_EQ(d[bp::tar1], "00:05");
    EXPECT_EQ(d[bp::tar2], "00:00");
    EXPECT_EQ(d[bp::demora], "00:30");
    EXPECT_EQ(d[bp::marcae], "17:30");
    EXPECT_EQ(d[bp::hed25], "00:25");
    EXPECT_EQ(d[bp::hed35], "00:00");
    EXPECT_EQ(d[bp::horasextra], "00:25");
    EXPECT_EQ(d[bp::laborado], "S");
    EXPECT_EQ(d[bp::remunerab], "S");
    EXPECT_TRUE(d[bp::observaci].isEmpty());
}

// A schedule 16:00-00:00 (as the editor stores it: the closing time "00:00") ends at
// midnight of its day: eight scheduled hours, and the last punch set against 24:00 also
// when it was made after midnight, in the minute 00:00 too.
TEST(ReviewDays, ADayThatEndsAtMidnight)
{
    Schedule evening = officeHours();
    evening.code = "M1";
    evening.ingreso1 = "16:00";
    // With the second pair already "00:00" from officeHours(), the first pair is the one in use.
    // Its "00:00" exit has to be read as 24:00, while the same text in the other pairs means no
    // time at all.
    evening.salida1 = evening.ingreso3 = evening.salida3 = "00:00";
    evening.corteds = "12:00";
    ReviewTables t = tables();
    t.schedules = ScheduleSet({evening});
    auto at = [](const QDate &day, const char *time) {
        ReviewPunch p = punch(day, QString::fromLatin1(time));
        // The punch's own code selects the schedule for its day. The employee's code "01" would
        // find nothing here, because this test's set holds M1 alone.
        p.schedule = "M1";
        return p;
    };
    struct Case {
        QList<ReviewPunch> punches;
        const char *horas, *horasextra, *hed25, *antes, *demora;
    };
    // Against 16:00-24:00, leaving at 23:50 gives 7:50 and ten minutes early. Leaving at 00:10
    // counts as 24:10, so 8:10 with ten minutes over. 00:00:30 is taken by its minute, 24:00,
    // which is exactly eight hours.
    const Case cases[] = {
        {{at(kMonday, "16:00:00"), at(kMonday, "23:50:00")}, "07:50", "00:00", "00:00", "00:10", "00:00"},
        {{at(kMonday, "16:00:00"), at(kMonday.addDays(1), "00:10:00")}, "08:10", "00:10", "00:10", "00:00", "00:10"},
        // Gone in the minute of midnight: a punch, the end of the day.
        {{at(kMonday, "16:00:00"), at(kMonday.addDays(1), "00:00:30")}, "08:00", "00:00", "00:00", "00:00", "00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.horas);
        // The exit dated Tuesday must be drawn back into Monday's row; left on its own date,
        // Monday would have an entry without an exit.
        const DayRow d = dayOf(week(c.punches, t), kMonday);
        EXPECT_EQ(d[bp::horalab].toStdString(), "08:00");
        EXPECT_EQ(d[bp::salida].toStdString(), "24:00");
        EXPECT_EQ(d[bp::sal1].toStdString(), "24:00");
        EXPECT_EQ(d[bp::horas].toStdString(), c.horas);
        EXPECT_EQ(d[bp::horasextra].toStdString(), c.horasextra);
        EXPECT_EQ(d[bp::hed25].toStdString(), c.hed25);
        EXPECT_EQ(d[bp::hed35].toStdString(), "00:00");
        EXPECT_EQ(d[bp::antes].toStdString(), c.antes);
        EXPECT_EQ(d[bp::demora].toStdString(), c.demora);
        EXPECT_EQ(d[bp::tardanza].toStdString(), "00:00");
    }
}

// One case per line of the differences from the period processing.
TEST(ReviewDays, TheReviewsOwnRules)
{
    const QDate tue = kMonday.addDays(1), wed = kMonday.addDays(2), thu = kMonday.addDays(3),
                fri = kMonday.addDays(4), sun = kMonday.addDays(6);
    struct Case {
        const char *what;
        QList<ReviewPunch> punches;
        QDate day;
        // Just the columns a case is about are listed. A null QString compares equal to an empty
        // one, so QString() and "" both mean a blank column.
        QList<std::pair<bp::Column, QString>> expected;
    };
    QList<ReviewPunch> ten;
    // Punches on the hour from 07:00 to 16:00 make five pairs of one hour, hence 05:00. The eighth
    // is 14:00, and the two that find no column still count in the hours.
    for (int i = 0; i < 10; ++i)
        ten.append(punch(kMonday, QStringLiteral("%1:00:00").arg(7 + i, 2, 10, QLatin1Char('0'))));
    // 08:00-17:00 is nine hours. Schedule "02" counts as eight, which leaves one hour of overtime;
    // if its 18:00-20:00 pair were counted as well, ten hours would be scheduled and none would be
    // over.
    ReviewPunch splitDay = punch(kMonday, "08:00:00");
    splitDay.schedule = "02";
    ReviewPunch splitOut = punch(kMonday, "17:00:00");
    splitOut.schedule = "02";
    // Code "99" is not in the tables, so the ten hours worked have no entry to be late against and
    // no scheduled hours to exceed.
    ReviewPunch noSchedule = punch(kMonday, "08:00:00");
    noSchedule.schedule = "99";
    ReviewPunch noScheduleOut = punch(kMonday, "18:00:00");
    noScheduleOut.schedule = "99";
    // Two sums to follow: 08:00-12:00 and 13:00-20:00 give eleven hours, three over, split as two
    // at the lower rate and one at the higher. Four hours on the Sunday go whole to hed100, with
    // no lateness.
    const Case cases[] = {
        {"ten punches placed and counted, eight kept", ten, kMonday,
         {{bp::marca8, "14:00"}, {bp::marca9, ""}, {bp::horas, "05:00"}}},
        {"an annulled first punch keeps the day's punches in the day",
         {punch(tue, "07:55:00", {}, "XX"), punch(tue, "08:00:00"), punch(tue, "17:00:00")}, tue,
         {{bp::marca1, "08:00"}, {bp::marca2, "17:00"}, {bp::horas, "09:00"}}},
        {"a normal schedule's hours are its first two pairs", {splitDay, splitOut}, kMonday,
         {{bp::horalab, "08:00"}, {bp::ing3, "18:00"}, {bp::horasextra, "01:00"}}},
        {"overtime above two hours at the higher rate",
         {punch(kMonday, "08:00:00"), punch(kMonday, "12:00:00"), punch(kMonday, "13:00:00"), punch(kMonday, "20:00:00")},
         kMonday, {{bp::hed25, "02:00"}, {bp::hed35, "01:00"}, {bp::horasextra, "03:00"}}},
        {"no overtime without a scheduled entry", {noSchedule, noScheduleOut}, kMonday,
         {{bp::horas, "10:00"}, {bp::hed25, QString()}, {bp::tardanza, QString()}}},
        {"a rostered free day", {}, wed, {{bp::observaci, " Desca. Prog."}, {bp::descanso, "S"}, {bp::falta, QString()}}},
        {"work on a rest day", {punch(sun, "09:00:00"), punch(sun, "13:00:00")}, sun,
         {{bp::observaci, " Descanso"}, {bp::hed100, "04:00"}, {bp::descanso, "S"}, {bp::laborado, "S"},
          {bp::horasextra, "04:00"}, {bp::tardanza, "00:00"}}},
        {"a holiday without work", {}, fri,
         {{bp::observaci, "Fer FERIADO REGIONAL"}, {bp::feriado, "S"}, {bp::descanso, "S"}, {bp::falta, QString()}}},
        {"an absence", {}, thu, {{bp::observaci, " Falta "}, {bp::falta, "S"}}},
        {"incomplete punches", {punch(thu, "08:00:00"), punch(thu, "12:00:00"), punch(thu, "13:00:00")}, thu,
         {{bp::horas, "**:**"}, {bp::observaci, ""}, {bp::falta, QString()}}},
        {"a vacation day flags by the conceptCode's motive", {punch(thu, "xx", "V")}, thu,
         {{bp::estado, "V"}, {bp::vacacion, "S"}, {bp::observaci, "VAC"}, {bp::remunerab, "S"}}},
        {"a suspension is not paid", {punch(thu, "xx", "S")}, thu, {{bp::suspension, "S"}, {bp::remunerab, "N"}}},
        {"texts are concatenated", {punch(fri, "xx", "P")}, fri,
         {{bp::observaci, "Fer FERIADO REGIONALPER"}, {bp::permiso, "S"}, {bp::feriado, "S"}}},
    };
    for (const Case &c : cases) {
        // Each case rebuilds the week from its own punches and fresh tables, so no case depends on
        // the order of the list.
        const DayRow d = dayOf(week(c.punches), c.day);
        for (const auto &[column, value] : c.expected)
            EXPECT_EQ(d[column], value) << c.what << ": " << bpdataColumns().at(column).toStdString();
    }
}

TEST(ReviewDays, EveryDateOfThePeriodOnceAndNothingOutsideIt)
{
    // A night punch on the day after the period belongs to no day of it.
    const QList<DayRow> rows = week({punch(kMonday, "08:00:00"), punch(kMonday, "17:00:00"),
                                     punch(kMonday.addDays(7), "08:00:00"), punch(kMonday.addDays(7), "17:00:00")});
    ASSERT_EQ(rows.size(), 7);
    // The rows come in date order with one per date, including the days that have no punches.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[i].day, kMonday.addDays(i));
    EXPECT_EQ(rows.last()[bp::empresa], "EMP01");
    EXPECT_EQ(rows.last()[bp::grupo], "GRU01");
    // Without any punch the opener's company and a blank group.
    const QList<DayRow> empty = week({});
    ASSERT_EQ(empty.size(), 7);
    EXPECT_EQ(empty.first()[bp::empresa], "EMP01");
    // The group stays blank although kAna carries "GRU01", whereas the company does come from her.
    EXPECT_EQ(empty.first()[bp::grupo], " ");
    EXPECT_EQ(empty.first()[bp::entrada], "08:00"); // the schedule of a day without punches
}

TEST(ReviewDays, FsumhoraAndTheRosterSchedule)
{
    // Blank entries are skipped and minutes carry: 1:30 + 0:45 = 2:15. A total of zero comes back
    // as two blanks, not as "00:00".
    EXPECT_EQ(FSUMHORA({" ", " ", "04:00"}), "04:00");
    EXPECT_EQ(FSUMHORA({"01:30", "00:45", ""}), "02:15");
    EXPECT_EQ(FSUMHORA({" ", "00:00"}), "  ");
    ReviewTables t = tables();
    // A roster day with times takes precedence over schedule "01", which is also in the tables.
    // The entry is the first pair's, the exit the last filled pair's, and the hours are the
    // roster's own 3:30 (1:30 + 2:00).
    RosterDay lesson;
    lesson.person = kAna.code;
    lesson.date = kMonday;
    lesson.ing[0] = "07:30";
    lesson.sal[0] = "09:00";
    lesson.ing[1] = "10:00";
    lesson.sal[1] = "12:00";
    lesson.horas = "03:30";
    lesson.codmat[0] = "MAT";
    t.roster = RosterSet({lesson});
    const DaySchedule s = FCHORARIO(t, kAna.code, kMonday, "01");
    EXPECT_TRUE(s.rostered);
    EXPECT_EQ(s.entrada, "07:30");
    EXPECT_EQ(s.salida, "12:00");
    EXPECT_EQ(s.horalab, "03:30");
    EXPECT_EQ(s.codmat[0], "MAT");
    Schedule morning = officeHours();
    morning.code = "03";
    morning.ingreso3 = morning.salida3 = "00:00";
    t.schedules = ScheduleSet({morning});
    // Tuesday is used because the roster covers just Monday, so the lookup falls through to the
    // schedule set.
    EXPECT_EQ(FCHORARIO(t, kAna.code, kMonday.addDays(1), "03").salida, "12:00"); // one pair: its own exit
    // An unknown code is no error: the result is a day that is not rostered and has blank times.
    EXPECT_FALSE(FCHORARIO(t, kAna.code, kMonday.addDays(1), "77").rostered);
    EXPECT_TRUE(FCHORARIO(t, kAna.code, kMonday.addDays(1), "77").entrada.isEmpty());
}

} // namespace
