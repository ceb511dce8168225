#include "time/TimeText.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

struct SecondsCase {
    const char *time;
    const char *reference;
    int seconds;
};

TEST(TimeText, FsegReadsTimesAndMovesEarlierOnesToTheNextDay)
{
    const SecondsCase cases[] = {
        {"07:00", "22:00", 111600},    // earlier than the reference: next day
        {"00:00", "22:00", 0},         // no time never moves
        {"00:00:00", "22:00", 0},
        {"22:00", "07:00", 79200},
        {"08:30", "08:30", 30600},
        {"8:30", "", 30600},           // written without the leading zero
        {" 08:30 ", "08:00", 30600},   // blanks around
        {"07:00:30", "07:00", 25230},  // seconds count
        {"06:59:59", "07:00", 111599},
        {"", "08:00", 0},
        {"**:**", "08:00", 0},
        {"xx", "08:00", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FSEG(c.time, c.reference), c.seconds) << c.time << " / " << c.reference;
}

TEST(TimeText, FtimeWritesHoursAndMinutes)
{
    const std::pair<int, const char *> cases[] = {
        {3660, "01:01"}, {-1, "**:**"}, {0, "00:00"}, {86399, "23:59"}, {111600, "31:00"}, {360000, "100:00"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(FTIME(seconds), text) << seconds;
}

struct WorkedCase {
    QStringList punches;
    QList<bool> flags;
    const char *worked;
    const char *what;
};

TEST(TimeText, FcalculahorasAddsThePairsWithTheNextDayRules)
{
    const WorkedCase cases[] = {
        {{"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, {}, "08:00", "two pairs"},
        {{"08:00:00", "12:00:00", "13:00:00", ""}, {}, "**:**", "fourth punch missing"},
        {{"08:00:00", "12:00:00", "13:00:00"}, {}, "**:**", "odd number of punches"},
        {{"22:00", "06:00"}, {}, "08:00", "night shift over midnight"},
        {{"22:00", "02:00", "02:30", "06:00"}, {}, "07:30", "night shift with a break after midnight"},
        {{"08:00:00", "00:00:00", "00:00:00", "17:00:00"}, {}, "09:00", "lone second-pair entry closes the first"},
        {{"08:00:00", "00:00:00", "13:00:00", "17:00:00"}, {}, "**:**", "only the first exit missing"},
        {{}, {}, "00:00", "no punches"},
        {{"08:00", "20:00"}, {true}, "12:00", "later exit, next-day flag set"},
        {{"08:00", "20:00"}, {false}, "36:00", "later exit, next-day flag cleared"},
        {{"08:00", "20:00", "21:00"}, {false}, "**:**", "flag cleared but a third punch follows"},
        // The sixth punch is later than the first but comes after the ninth hour of the
        // day: it lies on the next day, after the fifth punch past midnight.
        {{"01:00", "09:00", "10:00", "23:00", "00:30", "01:30"}, {}, "22:00", "sixth punch on the next day"},
        {{"08:00:00", "12:00:00", "13:00:00", "17:00:00", "18:00:00", "20:00:00", "", "", "", "", "", "", "", "",
          "", "", "", "", "21:00:00", "22:00:00"},
         {},
         "11:00",
         "the tenth pair counts"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FCALCULAHORAS(c.punches, c.flags), c.worked) << c.what;
}

// A "00:00" that closes a pair after a later start is midnight at the end of the day; as a
// start, in an empty pair, or as the empty break of a one-pair day it stays no time, and an
// empty field stays empty.
TEST(TimeText, AScheduledDayEndsAtMidnight)
{
    struct Case {
        QStringList times;
        QStringList ends;
        const char *hours;
    };
    const Case cases[] = {
        {{"16:00", "00:00", "00:00", "00:00"}, {"16:00", "24:00", "00:00", "00:00"}, "08:00"},
        {{"18:00", "21:00", "21:30", "00:00"}, {"18:00", "21:00", "21:30", "24:00"}, "05:30"},
        {{"22:00", "00:00", "01:00", "06:00"}, {"22:00", "24:00", "01:00", "06:00"}, "07:00"},
        {{"23:00", "00:00", "", ""}, {"23:00", "24:00", "", ""}, "01:00"},
        {{"00:00", "00:00", "00:00", "08:00"}, {"00:00", "00:00", "00:00", "08:00"}, "08:00"},
        {{"00:00", "08:00", "00:00", "00:00"}, {"00:00", "08:00", "00:00", "00:00"}, "08:00"},
        {{"22:00", "00:00", "00:00", "06:00"}, {"22:00", "00:00", "00:00", "06:00"}, "08:00"},
        {{"14:00", "18:00", "00:00", "00:00", "20:00", "00:00"},
         {"14:00", "18:00", "00:00", "00:00", "20:00", "24:00"},
         "08:00"},
        {{"08:00", "12:00", "13:00", "17:00"}, {"08:00", "12:00", "13:00", "17:00"}, "08:00"},
        {{"", "", "", ""}, {"", "", "", ""}, "00:00"},
        {{"08:00", "", "", ""}, {"08:00", "", "", ""}, "**:**"}, // an empty field closes nothing
        // Back from a break at midnight.
        {{"18:00", "23:00", "00:00", "02:00"}, {"18:00", "23:00", "24:00", "02:00"}, "07:00"},
        {{"18:00", "23:00", "00:00", "02:00", "00:00", "00:00"},
         {"18:00", "23:00", "24:00", "02:00", "00:00", "00:00"},
         "07:00"},
        // An older roster row: the break left blank, the day closed at midnight.
        {{"16:00", "", "", "00:00"}, {"16:00", "", "", "24:00"}, "08:00"},
        {{"16:00", "24:00", "00:00", "00:00"}, {"16:00", "24:00", "00:00", "00:00"}, "08:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.times.join(' ').toStdString());
        EXPECT_EQ(scheduledDayTimes(c.times), c.ends);
        EXPECT_EQ(scheduledDayHours(c.times), c.hours);
    }
}

// A punch beside a scheduled midnight end is on the same clock: one made after midnight
// counts past 24 hours, so lateness and early leave come out of FCALCTARD.
TEST(TimeText, PunchesBesideAMidnightEnd)
{
    struct Case {
        const char *punch, *scheduled;
        bool nextDay;
        const char *beside, *early, *stay;
    };
    const Case cases[] = {
        {"23:50", "24:00", false, "23:50", "00:10", "00:00"},
        {"00:10", "24:00", true, "24:10", "00:00", "00:10"},
        {"00:10", "06:00", true, "00:10", "05:50", "00:00"}, // another end: the clock as it is
        {"", "24:00", true, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.punch) + " / " + c.scheduled);
        const QString beside = punchBesideSchedule(c.punch, c.scheduled, c.nextDay);
        EXPECT_EQ(beside, c.beside);
        EXPECT_EQ(FCALCTARD(beside, c.scheduled), c.early);
        EXPECT_EQ(FCALCTARD(c.scheduled, beside), c.stay);
    }
}

TEST(TimeText, SumsAndDifferencesOfTimes)
{
    EXPECT_EQ(FSUMHORAS({"08:00", "12:00", "13:00", "17:00"}), "08:00");
    EXPECT_EQ(FSUMHORAS({"08:00", "12:00", "13:00", ""}), "04:00"); // a pair without end is left out
    EXPECT_EQ(FSUMHORAS({"08:00", "12:00", "13:00", "17:00", "18:00", "19:30", "20:00", "20:15"}), "09:45");
    EXPECT_EQ(FSUMHORAS({"10:00", "09:00"}), "-01:00");
    EXPECT_EQ(FSUMHORAS({}), "00:00");
    EXPECT_EQ(FSUMAHORA("08:30", "01:45"), "10:15");
    EXPECT_EQ(FSUMAHORA("23:00", "02:00"), "25:00");
    EXPECT_EQ(FRESHORAS("08:30", "01:45"), "06:45");
    EXPECT_EQ(FRESHORAS("08:30"), "08:30");
    EXPECT_EQ(FRESHORAS("01:00", "02:30"), "-01:30");
}

TEST(TimeText, FcalctardGivesTheLateness)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"08:00", "08:17", "00:17"},
        {"08:00", "07:55", "00:00"},
        {"08:00", "08:00", "00:00"},
        {"", "08:17", ""},
        {"08:00", "", ""},
        {"08:00", "**:**", "**:**"},
        {"", "**:**", ""},
        {"08:00", "10:05:30", "02:05"}, // seconds are not counted
        {"08:00", "xx", "00:00"},
    };
    for (const auto &[expected, actual, lateness] : cases)
        EXPECT_EQ(FCALCTARD(expected, actual), lateness) << expected << " / " << actual;
}

TEST(TimeText, MinutesWrittenAsHours)
{
    const std::pair<double, const char *> hours[] = {
        {605, "10:05"}, {65, "01:05"}, {0, "00:00"}, {7385, "123:05"}, {59.6, "01:00"}, {90.4, "01:30"},
    };
    for (const auto &[minutes, text] : hours)
        EXPECT_EQ(FCTMINUTO(minutes), text) << minutes;
    EXPECT_EQ(FCMINUTO(65), "01:05");
    EXPECT_EQ(FCMINUTO(1439), "23:59");
    EXPECT_EQ(FCMINUTO(6005), "00:05"); // hours modulo 100
}

TEST(TimeText, FcalhCountsMinutesAcrossDates)
{
    const QDate d(2014, 9, 9);
    EXPECT_EQ(FCALH("08:30", "08:00", d, d), 30);
    EXPECT_EQ(FCALH("06:00", "22:00", d, d.addDays(1)), 1440 + 360 - 1320);
    EXPECT_FALSE(FCALH("06:00", "22:00", d, d.addDays(-1)).has_value());
}

TEST(TimeText, FprochorTellsAShiftThatCrossesMidnight)
{
    const std::tuple<const char *, const char *, const char *, const char *, bool> cases[] = {
        {"22:00", "06:00", "", "", true},
        {"08:00", "12:00", "13:00", "17:00", false},
        {"20:00", "23:00", "00:00", "02:00", true},  // the third exit decides when set
        {"14:00", "23:00", "00:00", "", false},
        {"08:00", "08:00", "", "", false},
        {"00:00", "00:00", "", "", false},
    };
    for (const auto &[e1, x1, e3, x3, crosses] : cases)
        EXPECT_EQ(FPROCHOR(e1, x1, e3, x3), crosses) << e1 << " " << x1 << " " << e3 << " " << x3;
}

// The punch grouping spans two dates for a shift that ends at midnight too, however the
// midnight is written.
TEST(TimeText, AShiftEndingAtMidnightSpansTwoDates)
{
    const std::tuple<const char *, const char *, const char *, const char *, bool> cases[] = {
        {"22:00", "06:00", "", "", true},
        {"08:00", "12:00", "13:00", "17:00", false},
        {"16:00", "00:00", "00:00", "00:00", true},
        {"18:00", "21:00", "21:30", "00:00", true},
        {"16:00", "24:00", "00:00", "00:00", true},
        {"18:00", "21:00", "21:30", "24:00", true},
        {"16:00", "", "", "00:00", true},
        {"18:00", "23:00", "00:00", "02:00", true},
        {"00:00", "08:00", "00:00", "00:00", false},
        {"00:00", "00:00", "00:00", "08:00", false},
        {"", "", "", "", false},
    };
    for (const auto &[e1, x1, e3, x3, crosses] : cases)
        EXPECT_EQ(dayCrossesMidnight(e1, x1, e3, x3), crosses) << e1 << " " << x1 << " " << e3 << " " << x3;
}

// A punch stored in the minute 00:00 after the day's first one is the midnight that ends
// the day; with or without the next-day flags of the review it counts as such.
TEST(TimeText, APunchAtMidnightIsAPunch)
{
    const WorkedCase cases[] = {
        {{"16:00:00", "00:00:30"}, {}, "08:00", "a shift out at midnight"},
        {{"16:00", "00:00"}, {false}, "08:00", "the same, dated the next day"},
        {{"22:00:00", "00:00:00", "01:00:00", "06:00:00"}, {}, "07:00", "a pair closed at midnight"},
        {{"22:00", "00:00", "01:00", "06:00"}, {false, false, false}, "07:00", "the same, dated the next day"},
        {{"18:00:00", "23:00:00", "00:00:00", "02:00:00"}, {}, "07:00", "back from a break at midnight"},
        {{"00:00:10", "08:00:00"}, {}, "08:00", "the first punch at midnight starts the day"},
        {{"08:00:00", "", "", ""}, {}, "**:**", "empty fields stay empty"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FCALCULAHORAS(punchesOfDay(c.punches), c.flags), c.worked) << c.what;
    EXPECT_EQ(punchesOfDay({"16:00:00", "00:00:30", "", "xx"}),
              QStringList({"16:00:00", "24:00:30", "", "xx"}));
}

TEST(TimeText, FcalculanoctGivesTheNightTime)
{
    struct Case {
        const char *first, *night, *worked, *second, *third, *state, *result;
    };
    const Case cases[] = {
        {"21:00", "22:00", "06:00", "23:00", "", "", "05:00"},
        {"21:00", "22:00", "06:00", "21:30", "21:45", "", "05:15"}, // second punch before the night start
        {"23:00", "22:00", "07:00", "23:30", "", "", "07:00"},      // never more than the worked time
        {"23:00", "22:00", "09:00", "23:30", "", "", "   "},        // more than nine hours
        {"20:00", "22:00", "01:00", "23:00", "", "", "   "},        // nothing at night
        {"21:00", "22:00", "00:00", "23:00", "", "", "   "},        // no worked time
        {"21:00", "22:00", "06:00", "23:00", "", "V", "   "},       // vacation
        {"21:00", "22:00", "06:00", "23:00", "", "D", "   "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FCALCULANOCT(c.first, c.night, c.worked, c.second, c.third, c.state), c.result)
            << c.first << " " << c.worked << " " << c.second << " " << c.state;
}

TEST(TimeText, TextValueReadsLeadingDigits)
{
    EXPECT_EQ(textValue(u"08"), 8);
    EXPECT_EQ(textValue(u" 7"), 7);
    EXPECT_EQ(textValue(u"3x"), 3);
    EXPECT_EQ(textValue(u"**"), 0);
    EXPECT_EQ(textValue(u""), 0);
    EXPECT_EQ(CTODOW(3), 2);
}

} // namespace
