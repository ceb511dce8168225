// The rules of the shift programme's day grid and work table, and the matrix of its
// printed programme.

#include "ShiftProgramme.h"

#include "TestWorkDir.h"

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::programme;

namespace {

// Checks the shift programme in memory, from single keys to the printed matrix, with the schedules
// of this table. A typed or picked code gives a day its times and hours, a grid of days is applied
// to employees in a WorkProgramme, and that table can be reviewed, withdrawn from or saved to its
// file. The listing functions work on rows of their own. Days without a code are kept as rows
// throughout, which is why the row counts include them.
const QList<ScheduleTimes> kSchedules = {
    {"MT", "08:00", "12:00", "13:00", "17:00", {}},
    {"N", "22:00", "02:00", "03:00", "06:00", {}},
    {"ZZ", "00:00", "00:00", "00:00", "00:00", {}},
    {"T", "16:00", "00:00", "00:00", "00:00", {}}, // ends at midnight
    {"TB", "22:00", "00:00", "01:00", "06:00", {}}, // its break begins at midnight
};

// A day with only its date is also what must remain after a day is erased.
ProgrammeDay dayOf(const QDate &d)
{
    ProgrammeDay day;
    day.fecha = d;
    return day;
}

TEST(DayGrid, TypedKeysMakeTheCodeAndTheScheduleGivesTheTimes)
{
    struct Case {
        QString keys;
        const char *code, *ing, *horas;
    };
    // TB passes through T: the first key gives the times of T, from 16:00, and the second replaces
    // them with 22:00 and 2 + 5 = 7 h. M alone matches nothing and has no times until T follows.
    const Case cases[] = {
        {"MT", "MT", "08:00", "08:00"},
        {"mt", "mt", "08:00", "08:00"},  // codes match in capitals
        {"MTN", "N", "22:00", "07:00"},  // a third key starts a new code; the night shift
        {"T", "T", "16:00", "08:00"},
        {"TB", "TB", "22:00", "07:00"},
        {"XY", "XY", "", ""},             // no such schedule: times cleared, code kept
        {"M", "M", "", ""},
    };
    for (const Case &c : cases) {
        ProgrammeDay day = dayOf(QDate(2014, 8, 12));
        for (QChar k : c.keys)
            typeKey(day, k, kSchedules);
        EXPECT_EQ(day.code, c.code) << c.keys.toStdString();
        EXPECT_EQ(day.ing, c.ing) << c.keys.toStdString();
        EXPECT_EQ(day.horas, c.horas) << c.keys.toStdString();
    }
    // A schedule of zero hours leaves the day as it was: its code, times and hours.
    ProgrammeDay day = dayOf(QDate(2014, 8, 12));
    for (QChar k : QStringLiteral("MT"))
        typeKey(day, k, kSchedules);
    // The code is set directly because a typed Z matches no schedule and would clear the times.
    // The next Z completes ZZ, which has zero hours, so even the second letter is not taken.
    day.code = "Z";
    const ProgrammeDay before = day;
    typeKey(day, 'Z', kSchedules);
    EXPECT_EQ(day, before);
    EXPECT_EQ(day.code, "Z");
    EXPECT_EQ(day.ing, "08:00");
    EXPECT_EQ(day.horas, "08:00");
    // Erasing clears code, times and hours together and leaves the date.
    eraseKey(day);
    EXPECT_EQ(day, dayOf(QDate(2014, 8, 12)));
}

TEST(DayGrid, PickedSchedulesAndTypedTimes)
{
    ProgrammeDay day = dayOf(QDate(2014, 8, 12));
    EXPECT_TRUE(assign(day, kSchedules.first()));
    EXPECT_EQ(day.horas, "08:00");
    EXPECT_EQ(day.code, "MT");
    // An entry without an exit gives no hours, so the call returns false and the day keeps MT. The
    // next times give 4:30 + 3:30 = 8 h and are accepted.
    EXPECT_FALSE(assign(day, {kTypedTimes, "08:00", "", "", "", {}})); // no hours
    EXPECT_EQ(day.code, "MT");
    EXPECT_TRUE(assign(day, {kTypedTimes, "07:30", "12:00", "13:00", "16:30", {}}));
    EXPECT_EQ(day.code, "**");
    EXPECT_EQ(day.horas, "08:00");
    EXPECT_EQ(day.dia(), "Mar");
}

TEST(DayGrid, APeriodHoldsAtMostThirtyOneDays)
{
    const QDate start(2014, 8, 1);
    EXPECT_TRUE(periodAccepted(start, start));
    // Both ends count, so 30 days after the start is the thirty-first day and still fits. A single
    // day is also a period.
    EXPECT_TRUE(periodAccepted(start, start.addDays(30)));
    EXPECT_FALSE(periodAccepted(start, start.addDays(31)));
    EXPECT_FALSE(periodAccepted(start, start.addDays(-1)));
    EXPECT_EQ(emptyDays(start, start.addDays(30)).size(), 31);
}

TEST(WorkTable, AppliedToThreeEmployeesReviewedAndWithdrawn)
{
    const QDate start(2014, 8, 1);
    QList<ProgrammeDay> grid = emptyDays(start, start.addDays(2));
    assign(grid[0], kSchedules[0]);
    assign(grid[2], kSchedules[1]);
    WorkProgramme p;
    // The codes are given out of order, and the table returns them sorted.
    for (const char *code : {"00000003", "00000001", "00000002"})
        p.apply(code, grid);
    EXPECT_EQ(p.size(), 9);
    EXPECT_EQ(p.employees(), (QStringList{"00000001", "00000002", "00000003"}));
    EXPECT_EQ(p.day("00000002", start.addDays(2))->code, "N");
    EXPECT_EQ(p.day("00000002", start.addDays(1))->code, ""); // kept as an empty row
    EXPECT_EQ(p.programmeOf("00000001", emptyDays(start, start.addDays(3))).at(0).ing, "08:00");

    // An empty grid clears the employee's days.
    p.apply("00000003", emptyDays(start, start.addDays(2)));
    // Applying an empty grid overwrites the days and removes no rows, so the size stays at 9.
    EXPECT_FALSE(p.day("00000003", start)->worked());
    EXPECT_EQ(p.size(), 9);

    const QList<ProgrammeDay> review = p.review("00000001");
    ASSERT_EQ(review.size(), 3);
    EXPECT_EQ(review.at(0).code, "MT");
    EXPECT_TRUE(p.review("00000009").isEmpty());
    // Returns the number of rows removed, here the three days of one employee, and leaves 6.
    EXPECT_EQ(p.withdraw("00000001"), 3);
    EXPECT_EQ(p.size(), 6);
    EXPECT_FALSE(p.day("00000001", start));

    WorkProgramme single;
    single.apply("00000001", emptyDays(start, start));
    EXPECT_TRUE(single.review("00000001").isEmpty()); // a table of a single date
}

TEST(WorkTable, SurvivesInItsFile)
{
    // Gives the test its own directory, so it has to exist before the first look for the work
    // table.
    test::TestWorkDir dir;
    EXPECT_FALSE(workTableExists());
    const QDate start(2014, 8, 1);
    QList<ProgrammeDay> grid = emptyDays(start, start.addDays(30));
    assign(grid[5], kSchedules[0]);
    WorkProgramme p;
    p.apply("00000001", grid);
    p.apply("00000002", grid);
    QString why;
    // The file must be written and read back before the loaded table is used.
    ASSERT_TRUE(saveWorkTable(p, &why)) << why.toStdString();
    EXPECT_TRUE(workTableExists());
    const auto back = loadWorkTable(&why);
    ASSERT_TRUE(back) << why.toStdString();
    // 2 employees with 31 days each make 62, so the days without a schedule are saved too.
    EXPECT_EQ(back->size(), 62);
    EXPECT_EQ(*back->day("00000002", start.addDays(5)), *p.day("00000002", start.addDays(5)));
    EXPECT_EQ(*back->firstDate(), start);
    EXPECT_EQ(*back->lastDate(), start.addDays(30));
}

TEST(ProgrammeListing, OneRowPerEmployeeWithItsDaysAndTotal)
{
    const QDate start(2014, 8, 1);
    const QList<ListingRow> rows = {
        {"ANA", "00000001", start, "08:00", "12:00", "13:00", "17:00", "08:00", "MT"},
        {"ANA", "00000001", start.addDays(30), "08:00", "", "", "12:30", "04:30", "**"},
        {"ANA", "00000002", start.addDays(1), "22:00", "02:00", "03:00", "06:00", "07:00", "N"},
    };
    const QList<QStringList> m = listingMatrix(rows, start);
    ASSERT_EQ(m.size(), 2); // two employees of one name
    // Position 0 is the name, 1 the code, 2 to 32 the days counted from the start date, and 33 the
    // total.
    ASSERT_EQ(m.at(0).size(), 34);
    EXPECT_EQ(m.at(0).at(0), "ANA");
    EXPECT_EQ(m.at(0).at(1), "00000001");
    EXPECT_EQ(m.at(0).at(2), "08:00\n12:00\n13:00\n17:00");
    // On a day with a row, missing times print as 00:00, while a day without a row stays empty.
    EXPECT_EQ(m.at(0).at(32), "08:00\n00:00\n00:00\n12:30");
    EXPECT_EQ(m.at(0).at(3), "");
    // 8:00 and 4:30 make 12:30. A total below ten hours has no leading zero.
    EXPECT_EQ(m.at(0).at(33), "12:30");
    EXPECT_EQ(m.at(1).at(3), "22:00\n02:00\n03:00\n06:00");
    EXPECT_EQ(m.at(1).at(33), "7:00");
    EXPECT_EQ(listingFields().size(), 34);
    EXPECT_EQ(listingFields().last(), "JK");
    EXPECT_EQ(listingDayHeadings(start).first(), "01/08");
    EXPECT_EQ(listingDayHeadings(start).last(), "31/08");
    // Hours are not wrapped at a day or cut at two digits: 100:30 and 1:45 make 102:15.
    EXPECT_EQ(sumOfHours({"100:30", "01:45"}), "102:15");
}

} // namespace
