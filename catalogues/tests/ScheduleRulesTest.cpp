// The schedule rules: the rest-day text, the hours of a day in the list form and in the
// editor, the week of normal and varied schedules, and the columns the store writes.

#include "ConceptRules.h"
#include "ScheduleRules.h"

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::schedule;

namespace {

// Checks the schedule rules as plain functions, with literal tables of cases and no database. Days
// are numbered from Monday, 0, to Sunday, 6, while the rest-day text starts at Sunday. A schedule
// is one flat row of strings: emptyRow gives it its full width, setDay fills the columns of one
// day, and the tests set the remaining columns by name. The week tests give such rows to the
// editor, list and listing calculations, which differ in how they treat the break. The last tests
// check what is stored, and the letters that stand for concept motives and types.
constexpr int Mon = 0, Sat = 5, Sun = 6;

// The row must have its full width before a test assigns to a column, because indexing a
// QStringList does not make it grow.
QStringList emptyRow()
{
    QStringList r;
    for (int i = 0; i < RowSize; ++i)
        r << QString();
    return r;
}

// Writes as many values as it is given, so a list of four leaves the last two columns of the day
// as they were, which is empty for a fresh row.
void setDay(QStringList &row, int day, const QStringList &six)
{
    for (int n = 0; n < six.size(); ++n)
        row[dayValue(day, n)] = six.at(n);
}

TEST(RestDays, TextHoldsTheTokensFromSundayOn)
{
    // The flags start at Monday, so the last one is Sunday, yet its token comes first in the text.
    // A week without rest days is two blanks, not an empty text.
    struct Case {
        std::array<bool, kDays> rest;
        const char *text;
    };
    const Case cases[] = {
        {{}, "  "},
        {{false, false, false, false, false, false, true}, " DO_"},
        {{false, false, false, false, false, true, true}, " DO_SA_"},
        {{true, false, true, false, false, false, false}, " LU_MI_"},
        {{true, true, true, true, true, true, true}, " DO_LU_MA_MI_JU_VI_SA_"},
    };
    for (const Case &c : cases) {
        // Each case goes both ways, so the text alone must be enough to rebuild the seven flags.
        const QString text = FPONEDESCANSO(c.rest);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(restDaysOf(text), c.rest) << c.text;
    }
    // One leading blank and seven tokens of three characters make 22.
    EXPECT_EQ(FPONEDESCANSO({true, true, true, true, true, true, true}).size(), 22);
    // Asks for a single day of the text. An empty text has no rest day.
    EXPECT_TRUE(EXTRAEDESCANSO(" SA_", Sat));
    EXPECT_FALSE(EXTRAEDESCANSO(" SA_", Sun));
    EXPECT_FALSE(EXTRAEDESCANSO("", Mon));
}

TEST(DayHours, ThreePairsLessTheBreakAboveTheThreshold)
{
    struct Case {
        QStringList six;
        const char *threshold, *breakTime, *editor;
    };
    // The first case works 5 h and 4 h, and 9 h is above 06:00, so one hour comes off and 08:00
    // remains. With three pairs, 4 + 4 + 2 = 10 h less 00:45 gives 09:15. Blank values count like
    // an unused pair, and a day with nothing typed is 00:00, not an empty text.
    const Case cases[] = {
        {{"08:00", "13:00", "14:00", "18:00", "00:00", "00:00"}, "06:00", "01:00", "08:00"},
        {{"08:00", "13:00", "14:00", "18:00", "", ""}, "10:00", "01:00", "09:00"},
        {{"08:00", "13:00", "14:00", "18:00", "00:00", "00:00"}, "09:00", "01:00", "09:00"}, // not above
        {{"08:00", "12:00", "00:00", "00:00", "00:00", "00:00"}, "06:00", "01:00", "04:00"},
        {{"08:00", "12:00", "13:00", "17:00", "18:00", "20:00"}, "06:00", "00:45", "09:15"},
        {{"08:00", "12:00", "13:00", "17:00", "18:00", "20:00"}, "12:00", "00:45", "10:00"},
        {{"", "", "", "", "", ""}, "", "", "00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(editorDayHours(c.six, c.threshold, c.breakTime), QString::fromLatin1(c.editor))
            << c.six.join(' ').toStdString() << " / " << c.threshold;
}

TEST(DayHours, TheListFormWorksOutFourValues)
{
    struct Case {
        QStringList four;
        const char *threshold, *breakTime, *hours;
    };
    // With both middle values at zero the day is one span, so 08:00 to 17:00 is 9 h. When only the
    // second pair is blank, the first pair counts alone and gives 4 h.
    const Case cases[] = {
        {{"08:00", "13:00", "14:00", "18:00"}, "06:00", "01:00", "08:00"},
        {{"08:00", "13:00", "14:00", "18:00"}, "10:00", "01:00", "09:00"},
        // One pair typed as entry and last exit.
        {{"08:00", "00:00", "00:00", "17:00"}, "10:00", "01:00", "09:00"},
        {{"08:00", "12:00", "", ""}, "06:00", "01:00", "04:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listDayHours(c.four, c.threshold, c.breakTime), QString::fromLatin1(c.hours))
            << c.four.join(' ').toStdString();
}

// A day that crosses midnight counts to its end on the next day, the same in the editor
// (six values) and in the list form (four).
TEST(DayHours, ANightDayHasTheSameHoursInBothForms)
{
    struct Case {
        QStringList four;
        const char *threshold, *breakTime, *hours;
    };
    // An exit earlier than its entry belongs to the next day: 22:00 to 02:00 is 4 h and 03:00 to
    // 06:00 is 3 h, together 07:00. The value 00:00 has two readings: after an entry it can be
    // midnight, so 16:00 followed by zeros is 8 h, while a pair with zero on both sides adds
    // nothing. The threshold applies as on a day shift, which turns those 8 h into 07:00 when it
    // is 06:00.
    const Case cases[] = {
        {{"22:00", "00:00", "00:00", "06:00"}, "10:00", "01:00", "08:00"},
        {{"22:00", "02:00", "03:00", "06:00"}, "10:00", "01:00", "07:00"},
        {{"20:00", "23:00", "23:30", "05:30"}, "08:00", "01:00", "08:00"}, // 9 h less the break
        // A shift or a break that ends at midnight.
        {{"16:00", "00:00", "00:00", "00:00"}, "10:00", "01:00", "08:00"},
        {{"16:00", "00:00", "00:00", "00:00"}, "06:00", "01:00", "07:00"},
        {{"18:00", "21:00", "21:30", "00:00"}, "10:00", "01:00", "05:30"},
        {{"22:00", "00:00", "01:00", "06:00"}, "10:00", "01:00", "07:00"},
        {{"23:00", "00:00", "00:00", "00:00"}, "10:00", "01:00", "01:00"},
        {{"00:00", "00:00", "00:00", "08:00"}, "10:00", "01:00", "08:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.four.join(' ').toStdString());
        EXPECT_EQ(listDayHours(c.four, c.threshold, c.breakTime), QString::fromLatin1(c.hours));
        // The added zero pair is an unused third pair and must not change the result of the four
        // values.
        EXPECT_EQ(editorDayHours(c.four + QStringList{"00:00", "00:00"}, c.threshold, c.breakTime),
                  QString::fromLatin1(c.hours));
    }
    // A night in the extra pair.
    EXPECT_EQ(editorDayHours({"14:00", "18:00", "00:00", "00:00", "22:00", "02:00"}, "10:00", "01:00"), "08:00");
    // The last pair ends at midnight and counts 4 h, which with the 4 h of the first pair makes
    // 08:00.
    EXPECT_EQ(editorDayHours({"14:00", "18:00", "00:00", "00:00", "20:00", "00:00"}, "10:00", "01:00"), "08:00");
}

TEST(Week, GeneratedWeekOfANewScheduleHasFortyHours)
{
    QStringList row = emptyRow();
    row[Type] = "Normal";
    row[Descanso] = FPONEDESCANSO({false, false, false, false, false, true, true});
    // Horactref is the threshold and Cierredia the break. Each day is above one hour, but a break
    // of zero takes nothing off, so five days of 8 h stay 40:00.
    row[Horactref] = "01:00";
    row[Cierredia] = "00:00";
    for (int d = 0; d < 5; ++d)
        setDay(row, d, {"08:00", "12:00", "13:00", "17:00", "00:00", "00:00"});
    const WeekHours w = editorWeek(row);
    for (int d = 0; d < 5; ++d)
        EXPECT_EQ(w.days[d], "08:00") << d;
    EXPECT_EQ(w.days[Sat], "00:00");
    EXPECT_EQ(w.days[Sun], "00:00");
    EXPECT_EQ(w.total, "40:00");
    // Once Saturday is no longer a rest day its 4 h count, and 40 becomes 44.
    row[Descanso] = FPONEDESCANSO({false, false, false, false, false, false, true});
    setDay(row, Sat, {"08:00", "12:00", "00:00", "00:00", "00:00", "00:00"});
    EXPECT_EQ(editorWeek(row).total, "44:00");
    // The total is given in minutes, and an hour of one digit is padded with a blank, not with a
    // zero.
    EXPECT_EQ(editorTotalText(8 * 60), " 8:00");
}

TEST(Week, AVariedScheduleShowsItsSevenWeekdays)
{
    QStringList row = emptyRow();
    row[Type] = "Variado";
    row[Descanso] = " DO_";
    row[Horactref] = "06:00";
    row[Cierredia] = "01:00";
    // Monday has 9 h, above the threshold of 06:00, and falls to 08:00, while Wednesday has 4 h
    // and keeps them. Sunday has hours typed but is a rest day, so it counts as 00:00.
    const QStringList days[kDays] = {{"08:00", "13:00", "14:00", "18:00"}, {"07:00", "12:00", "13:00", "16:00"},
                                     {"08:00", "12:00", "00:00", "00:00"}, {"09:00", "13:00", "14:00", "19:00"},
                                     {"08:00", "13:00", "14:00", "17:00"}, {"08:00", "12:00", "00:00", "00:00"},
                                     {"08:00", "12:00", "00:00", "00:00"}};
    for (int d = 0; d < kDays; ++d)
        setDay(row, d, days[d]);
    const WeekHours w = listWeek(row);
    const char *expected[kDays] = {"08:00", "07:00", "04:00", "08:00", "07:00", "04:00", "00:00"};
    for (int d = 0; d < kDays; ++d) {
        // The typed values of a rest day are still returned, although its hours are zero.
        EXPECT_EQ(dayFour(row, d), days[d]) << d;
        EXPECT_EQ(w.days[d], QString::fromLatin1(expected[d])) << d;
    }
    // 8 + 7 + 4 + 8 + 7 + 4 makes 38. Without the break the same six days give 9 + 8 + 4 + 9 + 8 +
    // 4 = 42, and Sunday is left out of both.
    EXPECT_EQ(w.total, "38:00");
    // The listing counts the days without the break.
    EXPECT_EQ(listingWeekTotal(row), "42:00");
}

TEST(Week, ANormalScheduleGivesEveryWorkingDayTheGeneralHours)
{
    QStringList row = emptyRow();
    row[Type] = "Normal";
    row[Descanso] = " DO_SA_";
    // The day columns stay empty here, so the hours can only come from these general ones.
    row[Ingreso1] = "08:00";
    row[Salida1] = "13:00";
    row[Ingreso3] = "14:00";
    row[Salida3] = "18:00";
    row[Horactref] = "06:00";
    row[Cierredia] = "01:00";
    const WeekHours w = listWeek(row);
    // The 9 h are above the threshold of 06:00, yet the list takes no break off a normal schedule.
    for (int d = 0; d < 5; ++d)
        EXPECT_EQ(w.days[d], "09:00") << d;
    EXPECT_EQ(w.total, "45:00");
    // The middle pair adds one hour to each of the five days in the listing, so 5 x 10 = 50.
    row[Ingreso2] = "19:00";
    row[Salida2] = "20:00";
    EXPECT_EQ(listingWeekTotal(row), "50:00");
}

TEST(ScheduleColumns, EveryWrittenColumnHasItsValue)
{
    QStringList row = emptyRow();
    row[Code] = "a1"; // written as the editor hands it: a new code in capitals, an edited one as stored
    row[Type] = "Variado";
    row[Descanso] = " DO_";
    row[Tipojornad] = "1";
    row[Horactref] = "05:00";
    // The day totals are handed over apart from the row, and hordom below takes its value from
    // them.
    std::array<QString, kDays> totals;
    totals.fill("08:00");
    const QStringList columns = writtenColumns();
    const QVariantList values = writtenValues(row, totals);
    // The 42 are six values for each of seven days. The two lists are matched by position, so they
    // must have the same length before a value is looked up by name.
    ASSERT_EQ(columns.size(), 12 + 42 + 7 + 7);
    ASSERT_EQ(values.size(), columns.size());
    auto valueOf = [&](const char *c) { return values.at(columns.indexOf(QString::fromLatin1(c))).toString(); };
    EXPECT_EQ(valueOf("codhorario"), "a1");
    // The type is stored as a letter, and thornoc, which the row does not set, is written as 0.
    EXPECT_EQ(valueOf("thorario"), "V");
    EXPECT_EQ(valueOf("descanso"), " DO_");
    EXPECT_EQ(valueOf("hordom"), "08:00");
    EXPECT_EQ(valueOf("tipojornad"), "1");
    EXPECT_EQ(valueOf("thornoc"), "0");
    EXPECT_EQ(valueOf("horactref"), "05:00");
    EXPECT_TRUE(columns.contains("domingo5"));
    // The search ignores case and outer blanks, so a1 is found as A1. An empty code is never
    // found.
    EXPECT_TRUE(codeInRows(rowsToVariant({row}), " A1 "));
    EXPECT_FALSE(codeInRows(rowsToVariant({row}), ""));
}

TEST(ConceptLetters, MotivesAndTypesBothWays)
{
    EXPECT_EQ(concepts::motiveItems().size(), 10);
    struct Case {
        const char *item, *letter;
    };
    for (const Case c : {Case{"POR VERIFICAR----", "S"}, Case{"RECUPERACIÓN", "R"}, Case{"PERMISO C/PAGO", "P"},
                         Case{"VACACIONES", "V"}, Case{"LICENCIA S/PAGO", "L"}}) {
        // The accented text is UTF-8 in the source, and reading it as Latin-1 would not match.
        EXPECT_EQ(concepts::motiveLetter(QString::fromUtf8(c.item)), c.letter);
        EXPECT_EQ(concepts::motiveItem(c.letter), QString::fromUtf8(c.item));
    }
    EXPECT_EQ(concepts::motiveItem("Z"), "");
    EXPECT_EQ(concepts::typeItem("P"), "REMUNERABLE");
    EXPECT_EQ(concepts::typeItem("S"), "NO REMUNERABLE");
    // An unknown type letter falls back to the non-remunerable text, which goes back to S and not
    // to the letter it came from. An unknown motive letter gives an empty text instead.
    EXPECT_EQ(concepts::typeItem("X"), "NO REMUNERABLE");
    EXPECT_EQ(concepts::typeLetter("REMUNERABLE"), "P");
    EXPECT_EQ(concepts::typeLetter("NO REMUNERABLE"), "S");
}

} // namespace
