// The review of a processed day against its lessons: the mark slots, the assignment of the
// marks, the junctions of back-to-back lessons and each lesson's statuses and minutes; and
// the totals of the all-teacher summary.

#include "LessonReview.h"
#include "TeacherReports.h"

#include <gtest/gtest.h>

using namespace velmor::school;

namespace {

// Checks the review calculations on plain "HH:mm" texts, without a database or a form. The helpers
// for half a lesson, tolerance and lateness come first, then the slot a mark falls into, then the
// review of a whole day, and last the totals and report lines built from reviewed days. A day
// holds up to three lessons as start and end pairs, with empty texts for lessons that do not
// exist. The review returns one flat list of texts, read through the offsets in element plus the
// lesson index 0 to 2.
TEST(LessonReviewHelpers, HalfLessonToleranceAndLateness)
{
    EXPECT_EQ(FCHORAM("08:00", "10:00"), "01:00");
    EXPECT_EQ(FCHORAM("08:00", "09:59"), "00:60") << "half of 119 minutes rounds to 60";
    EXPECT_EQ(FCHORAM("08:00", "08:45"), "00:23");
    EXPECT_EQ(FCTOLE("08:00", "00:60", 0), "09:00");
    EXPECT_EQ(FCTOLE("08:00", "00:15", 1), "07:45");
    EXPECT_EQ(FCALCTARDE("08:00", "08:20"), "00:20");
    EXPECT_EQ(FCALCTARDE("10:00", "09:00"), "      ");
    EXPECT_EQ(FCALCTARDE("10:00", "10:00"), "      ");
}

// Each lesson owns two slots, odd for the entry and even for the exit, and its midpoint divides
// them. For 08:00 to 10:00 the midpoint is 09:00, so 08:59 is slot 1 and 09:00 is already slot 2;
// in the second lesson of two, 11:59 is slot 3 and 12:00 is slot 4. An empty mark and "00:00" both
// mean no mark and give 0.
TEST(FMARCACION, SlotsOfOneTwoAndThreeLessons)
{
    const LessonTimes one = {"08:00", "10:00", "", "", "", ""};
    const LessonTimes two = {"08:00", "10:00", "11:00", "13:00", "", ""};
    const LessonTimes three = {"08:00", "09:00", "09:00", "10:00", "10:00", "11:00"};
    struct Case {
        const LessonTimes *times;
        const char *mark;
        int slot;
    } cases[] = {
        {&one, "08:59", 1},   {&one, "09:00", 2},   {&one, "", 0},        {&one, "00:00", 0},
        {&two, "08:59", 1},   {&two, "09:00", 2},   {&two, "11:59", 3},   {&two, "12:00", 4},
        {&three, "08:29", 1}, {&three, "08:30", 2}, {&three, "09:30", 4}, {&three, "10:30", 6},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FMARCACION(*c.times, c.mark), c.slot) << c.mark;
}

// One day and its expected review. Entries left out of the arrays are null pointers, which
// fromLatin1 turns into null strings that compare equal to empty ones, so {} expects every element
// to be empty.
struct ReviewCase {
    const char *name;
    Marks marks;
    LessonTimes times;
    std::array<const char *, 6> assigned;
    std::array<const char *, 3> status, tard, fh, ah, absent;
};

class FREVISARMARCASCases : public ::testing::TestWithParam<ReviewCase> {};

// Compares the assigned marks first and then the five values of each lesson, all three lessons
// included, so a value written for a lesson that does not exist also fails.
TEST_P(FREVISARMARCASCases, GivesTheExpectedElements)
{
    const ReviewCase &c = GetParam();
    const Review r = FREVISARMARCAS(c.marks, c.times);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r[i], QString::fromLatin1(c.assigned[i])) << "mark element " << i + 1;
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(r[element::status + n], QString::fromLatin1(c.status[n])) << "status of lesson " << n + 1;
        EXPECT_EQ(r[element::tard + n], QString::fromLatin1(c.tard[n])) << "lateness of lesson " << n + 1;
        EXPECT_EQ(r[element::fh + n], QString::fromLatin1(c.fh[n])) << "F/H of lesson " << n + 1;
        EXPECT_EQ(r[element::ah + n], QString::fromLatin1(c.ah[n])) << "A/H of lesson " << n + 1;
        EXPECT_EQ(r[element::absent + n], QString::fromLatin1(c.absent[n])) << "absence of lesson " << n + 1;
    }
    // These two elements belong to none of the groups checked above and have to stay empty.
    EXPECT_TRUE(r[15].isEmpty() && r[16].isEmpty());
}

const LessonTimes kOne = {"08:00", "10:00", "", "", "", ""};
// The first lesson ends when the second starts. No punch is expected at 10:00, so the review fills
// both the exit and the next entry with "(10:00)", in brackets to tell it from a real mark.
const LessonTimes kBackToBack = {"08:00", "10:00", "10:00", "12:00", "", ""};
// With a gap between the lessons nothing is filled in, so marks for the first lesson alone leave
// the second one absent.
const LessonTimes kApart = {"08:00", "10:00", "14:00", "16:00", "", ""};
const LessonTimes kThreeJoined = {"08:00", "09:00", "09:00", "10:00", "10:00", "11:00"};

// Up to 15 minutes late counts as lateness: 08:15 gives " T" and 00:15. At 08:20 the 20 minutes
// move to F/H and the lateness is empty; leaving at 09:40 adds 20 minutes of A/H, and the status
// is "AH". A lone 09:30 lies past the midpoint, so it is an exit without an entry, "O/E", 30
// minutes early. Of 09:10 and 10:05 the later one becomes the exit. Marks that all fall after the
// last lesson are not assigned, and each lesson counts as absent for its full length.
INSTANTIATE_TEST_SUITE_P(
    Days, FREVISARMARCASCases,
    ::testing::Values(
        ReviewCase{"late", {"08:05", "10:02"}, kOne, {"08:05", "10:02"}, {" T"}, {"00:05"}, {""}, {""}, {""}},
        ReviewCase{"tolerance", {"08:15", "10:00"}, kOne, {"08:15", "10:00"}, {" T"}, {"00:15"}, {""}, {""}, {""}},
        ReviewCase{"beyond tolerance and early", {"08:20", "09:40"}, kOne, {"08:20", "09:40"}, {"AH"}, {""}, {"00:20"},
                   {"00:20"}, {""}},
        ReviewCase{"exit only", {"09:30"}, kOne, {"", "09:30"}, {"O/E"}, {""}, {""}, {"00:30"}, {""}},
        ReviewCase{"entry only", {"08:05"}, kOne, {"08:05", ""}, {"O/S"}, {"00:05"}, {""}, {""}, {""}},
        ReviewCase{"no marks", {}, kOne, {}, {" F"}, {""}, {""}, {""}, {"02:00"}},
        ReviewCase{"last mark extends the exit", {"07:58", "09:10", "10:05"}, kOne, {"07:58", "10:05"}, {""}, {""},
                   {""}, {""}, {""}},
        ReviewCase{"back to back", {"07:58", "12:01"}, kBackToBack, {"07:58", "(10:00)", "(10:00)", "12:01"},
                   {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}},
        ReviewCase{"after the last lesson", {"12:30", "13:00"}, kBackToBack, {}, {" F", " F"}, {"", ""}, {"", ""},
                   {"", ""}, {"02:00", "02:00"}},
        ReviewCase{"after three lessons", {"11:30"}, kThreeJoined, {}, {" F", " F", " F"}, {"", "", ""}, {"", "", ""},
                   {"", "", ""}, {"01:00", "01:00", "01:00"}},
        ReviewCase{"absent lesson", {"07:55", "10:05"}, kApart, {"07:55", "10:05"}, {"", " F"}, {"", ""}, {"", ""},
                   {"", ""}, {"", "02:00"}},
        ReviewCase{"three joined lessons", {"07:55", "11:05"}, kThreeJoined,
                   {"07:55", "(09:00)", "(09:00)", "(10:00)", "(10:00)", "11:05"}, {"", "", ""}, {"", "", ""},
                   {"", "", ""}, {"", "", ""}, {"", "", ""}},
        ReviewCase{"second lesson late", {"07:59", "10:01", "14:30", "16:00"}, kApart,
                   {"07:59", "10:01", "14:30", "16:00"}, {"", "FH"}, {"", ""}, {"", "00:30"}, {"", ""}, {"", ""}}),
    [](const ::testing::TestParamInfo<ReviewCase> &info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "back to
        // back" becomes "back_to_back". Two case names that differ only in such characters would
        // collide.
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// Durations come from the timetable and not from the marks: 07:55 to 10:05 still gives 02:00, and
// the absent second lesson counts in the day's 04:00.
TEST(FREVISARMARCAS, DurationsOfTheLessonsAndTheDay)
{
    const Review r = FREVISARMARCAS({"07:55", "10:05"}, kApart);
    EXPECT_EQ(r[element::duration], "02:00");
    EXPECT_EQ(r[element::duration + 1], "02:00");
    EXPECT_EQ(r[element::duration + 2], "");
    EXPECT_EQ(r[element::dayTotal], "04:00");
}

// Builds a day as the reports receive it, splitting the flat times into starts and ends: for
// kApart, i = 1 takes t[2] = 14:00 and t[3] = 16:00. Each day gets the same date, a Monday to
// match "Lun".
ReviewDay day(const Marks &marks, const LessonTimes &t)
{
    ReviewDay d;
    d.dia = "Lun";
    d.fecha = QDate(2026, 3, 2);
    for (int i = 0; i < 6; ++i)
        d.marks[i] = marks[i];
    for (int i = 0; i < 3; ++i) {
        d.ing[i] = t[2 * i];
        d.sal[i] = t[2 * i + 1];
    }
    return d;
}

// The first day gives 20 minutes of F/H and 20 of A/H, the second 5 of lateness, the third an
// absence of 120. The programmed time is 120 + 120 + 240 = 480. In the row, 5 + 20 + 20 gives
// 00:45, the absence raises it to 02:45, and 480 - 165 = 315 minutes leaves 05:15.
TEST(TeacherSummary, SumsTheReviewedDays)
{
    const QList<ReviewDay> days = {day({"08:20", "09:40"}, kOne), day({"08:05", "10:00"}, kOne),
                                   day({"07:55", "10:05"}, kApart)};
    const TeacherTotals t = mjaltotales(days);
    EXPECT_EQ(t.lateLessons, 1) << "a lateness moved to F/H is not counted";
    EXPECT_EQ(t.absentLessons, 1);
    EXPECT_EQ(t.tardanza, 5);
    EXPECT_EQ(t.fh, 20);
    EXPECT_EQ(t.ah, 20);
    EXPECT_EQ(t.faltas, 120);
    EXPECT_EQ(t.programmed, 480);
    const StaffRow teacher{"00000001", "ANA", "12345678", "E0001", "", ""};
    EXPECT_EQ(summaryRow(teacher, t), (QVariantList{"00000001", "12345678", "ANA", 1, 1, "00:05", "00:20", "00:20",
                                                    "00:45", "02:00", "02:45", "08:00", "05:15"}));
}

// Without days the seventh entry is blank while the other time columns show "00:00", so code that
// reads the row has to accept both forms.
TEST(TeacherSummary, ATeacherWithoutDaysGetsZerosAndAnEmptyEarlyLeave)
{
    const StaffRow teacher{"00000002", "LUIS", "87654321", "E0001", "", ""};
    EXPECT_EQ(summaryRow(teacher, mjaltotales({})), (QVariantList{"00000002", "87654321", "LUIS", 0, 0, "00:00", "",
                                                                 "00:00", "00:00", "00:00", "00:00", "00:00", "00:00"}));
}

TEST(TeacherReports, AttendanceLinesAndPunchLines)
{
    const QList<ReviewDay> days = {day({"08:20", "09:40"}, kOne), day({}, {"", "", "", "", "", ""})};
    // Stands in for the lookup of names and gives the same subject, school and cycle whatever it
    // is asked.
    const AttendanceData data = attendanceData(days, [](const QString &, int) {
        return std::array<QString, 3>{"Matematica", "Ingenieria", "03"};
    });
    ASSERT_EQ(data.lines.size(), 1) << "a day without lessons prints nothing";
    // Lateness and absence are empty in the review and print as "--:--", so the columns stay
    // filled.
    EXPECT_EQ(data.lines[0], (QVariantList{"02/03/2026", "Matematica", "08:00", "10:00", "08:20", "09:40", "AH", "--:--",
                                           "00:20", "00:20", "--:--", "Lun", "Ingenieria", "03"}));
    // Of the 02:00 programmed, 20 minutes at each end are lost, which leaves 01:20. The day
    // without lessons adds nothing.
    EXPECT_EQ(data.totals, (QVariantList{"02:00", "01:20", 0, 0, 0, "00:00", "00:20", "00:20", "00:00"}));

    // Punches of one date share a line, separated by three spaces. Seconds are dropped and the
    // place is cut to 12 characters, so "PUERTA PRINCIPAL" becomes "PUERTA PRINC"; an empty place
    // still leaves the space after the time.
    const QList<PunchRow> punches = {{QDate(2026, 3, 2), "08:01:10", "PUERTA PRINCIPAL"},
                                     {QDate(2026, 3, 2), "12:00:00", "COMEDOR"},
                                     {QDate(2026, 3, 3), "07:59:00", ""}};
    const auto lines = punchLines(punches);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].at(1), "02/03/2026");
    EXPECT_EQ(lines[0].at(2), "08:01 PUERTA PRINC   12:00 COMEDOR");
    EXPECT_EQ(lines[1].at(2), "07:59 ");
}

} // namespace
