// The rules of the teaching schedule and of the school catalogues without a window: the slot
// check, the slot text, the order of a day, the cycle code and the pick list's rows.

#include "SchoolCatalogues.h"
#include "TFrmBusquedasP.h"
#include "TeachingSchedule.h"

#include <gtest/gtest.h>

using namespace velmor::school;

namespace {

// School, cycle and section are the same for each lesson, so the tests that use this vary just the
// times and, where needed, the subject.
Slot lesson(const char *start, const char *end, const char *materia = "MAT01")
{
    return {start, end, materia, "ESC01", "ESC0101", "SEC01"};
}

TEST(HoraCorrecta2, RefusesBadAndOverlappingSlotsAndAcceptsTouchingOnes)
{
    // The two lessons meet at 09:30, and the empty third slot must not count as a lesson. A slot
    // is taken as running from its start up to but not including its end, which is why 11:00-12:00
    // is accepted while 10:00-12:00 is refused.
    const QList<Slot> day = {lesson("08:00", "09:30"), lesson("09:30", "11:00"), Slot{}};
    struct Case {
        const char *start, *end;
        bool accepted;
        const char *why;
    } cases[] = {
        {"11:00", "12:00", true, "touching the end of the last lesson"},
        {"07:00", "08:00", true, "touching the start of the first lesson"},
        {"09:00", "10:00", false, "across the junction of two lessons"},
        {"08:30", "09:00", false, "nested inside a lesson"},
        {"07:30", "12:00", false, "covering both lessons"},
        {"08:00", "11:00", false, "covering both lessons exactly"},
        {"08:00", "09:30", false, "equal to a lesson"},
        {"10:00", "12:00", false, "starting inside a lesson"},
        {"12:00", "12:00", false, "start equal to end"},
        {"13:00", "12:00", false, "start after end"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(horaCorrecta2(c.start, c.end, day), c.accepted) << c.why;
    // The same 08:00-11:00 is refused above, so it is the other lessons that decide and not the
    // length of the slot.
    EXPECT_TRUE(horaCorrecta2("08:00", "11:00", {})) << "a day without other lessons";
}

TEST(SlotText, HoldsTimesAndCodesAndReadsBack)
{
    const Slot s = lesson("08:00", "09:30");
    // The two times stand together without a separator, five characters each; a dash comes before
    // each of the four codes.
    EXPECT_EQ(slotText(s), "08:0009:30-MAT01-ESC01-ESC0101-SEC01");
    EXPECT_EQ(parseSlot(slotText(s)), s);
    // An empty slot is written as one space, not as an empty string, and reads back as empty. The
    // form's grid cells show the same single space.
    EXPECT_EQ(slotText(Slot{}), " ");
    EXPECT_TRUE(parseSlot(" ").isEmpty());
    // A new lesson carries 00:00 times and a run of ten equal letters for each code that is still
    // to be filled in.
    EXPECT_EQ(slotText(newLesson()), "00:0000:00-mmmmmmmmmm-eeeeeeeeee-cccccccccc-ssssssssss");
    // Placeholders become empty codes before storing, while a code that was filled in, ESC01 here,
    // is kept.
    const Slot stored = parseSlot("07:0008:00-mmmmmmmmmm-ESC01-cccccccccc-ssssssssss").withoutPlaceholders();
    EXPECT_EQ(stored.materia, "");
    EXPECT_EQ(stored.escuela, "ESC01");
    EXPECT_EQ(stored.ciclo, "");
    EXPECT_EQ(stored.seccion, "");
}

TEST(DaySlots, TotalAndOrder)
{
    DaySlots day{};
    day[0] = lesson("10:00", "12:00", "B");
    day[1] = lesson("08:00", "09:30", "A");
    day[2] = lesson("07:00", "08:00", "C");
    // 2:00 + 1:30 + 1:00 = 04:30; the unused slots add nothing.
    EXPECT_EQ(dayTotal(day), "04:30");
    EXPECT_EQ(dayTotal(DaySlots{}), "") << "an empty day has an empty total";
    // The order follows the start time, so C, A, B. Empty slots go to the end, although an empty
    // start would come before "07:00" in a plain text comparison.
    const DaySlots ordered = orderedSlots(day);
    EXPECT_EQ(ordered[0].start, "07:00");
    EXPECT_EQ(ordered[1].start, "08:00");
    EXPECT_EQ(ordered[2].start, "10:00");
    EXPECT_TRUE(ordered[3].isEmpty());
    // Ordering a day that is already in order must change nothing.
    EXPECT_EQ(orderedSlots(ordered), ordered);
    EXPECT_TRUE(estaOrdenado({"07:0008:00", "08:0009:30"}));
    EXPECT_FALSE(estaOrdenado({"08:0009:30", "07:0008:00"}));
}

TEST(WeekFromStored, PutsEachRowOnItsWeekdayAndLeavesTheOthersEmpty)
{
    StoredDay tuesday;
    tuesday.cdia = "MAR";
    tuesday.lessonSlots[0] = lesson("08:00", "10:00");
    tuesday.lessonSlots[1] = lesson("10:00", "12:00");
    // The first index is the weekday counted from Monday as 0, the second the slot, so the second
    // Tuesday lesson is at [1][1].
    const auto week = weekFromStored({tuesday});
    EXPECT_TRUE(week[0][0].isEmpty());
    EXPECT_EQ(week[1][1].start, "10:00");
    EXPECT_TRUE(week[1][2].isEmpty());
    // Day names match whatever their case: "dom" here and "MAR" above. An unknown name gives -1,
    // which must be checked before it is used as an index.
    EXPECT_EQ(weekdayIndex("dom"), 6);
    EXPECT_EQ(weekdayIndex("xyz"), -1);
}

TEST(CycleCode, ComposedFromSchoolAndNumber)
{
    EXPECT_EQ(cycleCode("ESC01", "12"), "ESC0112");
    EXPECT_EQ(cycleDescription("12", "Ingenieria"), "Ciclo 12 Ingenieria");
    // ESCUELA and 01 would make nine characters; the cut at seven drops the number completely. A
    // school code of five characters leaves exactly the two places the number needs.
    EXPECT_EQ(cycleCode("ESCUELA", "01"), "ESCUELA") << "at most seven characters";
    // The code is split by position, five characters for the school and the rest for the number,
    // so it reads back correctly when the school code has five characters.
    EXPECT_EQ(cycleSchoolPart("ESC0103"), "ESC01");
    EXPECT_EQ(cycleNumberPart("ESC0103"), "03");
    // The short code is padded with blanks so that the description starts at the eighth character.
    EXPECT_EQ(schoolItem("E1", "Letras"), "E1     Letras");
    EXPECT_EQ(cycleNumbers().size(), 12);
    EXPECT_EQ(cycleNumbers().first(), "01");
    EXPECT_EQ(cycleNumbers().last(), "12");
    // Case and surrounding blanks are ignored on both sides: "a1" finds "A1 ". An empty code
    // counts as not listed.
    EXPECT_TRUE(codeListed("a1", {"B2", "A1 "}));
    EXPECT_FALSE(codeListed("", {"A1"}));
    EXPECT_EQ(normalisedCode(" a1 "), "A1");
}

TEST(PickList, WidthsAndTheCyclesOfTheLastSchool)
{
    EXPECT_EQ(pickListWidths("materia"), (QList<int>{100, 380}));
    EXPECT_EQ(pickListWidths("CICLO"), (QList<int>{100, 350}));
    EXPECT_EQ(pickListWidths("SECCION"), (QList<int>{100, 250}));
    // An unknown keyword gives no widths at all rather than default ones.
    EXPECT_TRUE(pickListWidths("OTRA").isEmpty());
    const QList<QStringList> cycles = {{"ESC0101", "Ciclo 01"}, {"ESC0112", "Ciclo 12"}, {"ESC0201", "Ciclo 01"}};
    // The rows are matched by the start of their code, ignoring case: ESC0101 and ESC0112 belong
    // to esc01. An empty school, as in the next check, leaves the list whole.
    EXPECT_EQ(pickListRows("CICLO", cycles, "esc01").size(), 2);
    EXPECT_EQ(pickListRows("CICLO", cycles, "").size(), 3);
    EXPECT_EQ(pickListRows("MATERIA", cycles, "ESC01").size(), 3) << "only cycles are narrowed";
}

} // namespace
