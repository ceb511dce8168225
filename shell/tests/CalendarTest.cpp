/*
 * Checks the Spanish calendar helpers against fixed dates, texts and rows. Several tests are
 * tables of input and expected value walked by one loop, with the input streamed into the failure
 * message so a failing row can be told from the others. The holiday and concept lookups are built
 * twice: from rows given in memory, and from work tables that FCARGADATA has to write before
 * fromWorkTable() can read them.
 */
#include "TestWorkDir.h"
#include "time/Calendar.h"
#include "time/Concepts.h"
#include "time/Holidays.h"
#include "worktables/WorkTables.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

TEST(Calendar, SpanishDayAndMonthNames)
{
    // Sunday 7 to Saturday 13 September 2014 takes in each weekday once. The names carry no
    // accents (Miercoles, Sabado), and a null date gives an empty text.
    const std::pair<QDate, const char *> days[] = {
        {QDate(2014, 9, 7), "Domingo"},  {QDate(2014, 9, 8), "Lunes"},   {QDate(2014, 9, 9), "Martes"},
        {QDate(2014, 9, 10), "Miercoles"}, {QDate(2014, 9, 11), "Jueves"}, {QDate(2014, 9, 12), "Viernes"},
        {QDate(2014, 9, 13), "Sabado"},  {QDate(), ""},
    };
    for (const auto &[date, name] : days)
        EXPECT_EQ(FDIASEM(date), name) << date.toString().toStdString();

    // Without a second argument the whole date is written: a two-digit day and the month in
    // capitals. September is spelled SETIEMBRE, so a change to SEPTIEMBRE would break this text.
    EXPECT_EQ(FFECHA(QDate(2014, 9, 9)), "09 DE SETIEMBRE DE 2014");
    EXPECT_EQ(FFECHA(QDate(2020, 1, 31)), "31 DE ENERO DE 2020");
    // The argument "1" gives the month name alone. Another value such as "2" gives an empty text,
    // not the full date.
    EXPECT_EQ(FFECHA(QDate(2014, 9, 9), QStringLiteral("1")), "SETIEMBRE");
    EXPECT_EQ(FFECHA(QDate(2014, 12, 9), QStringLiteral("1")), "DICIEMBRE");
    EXPECT_EQ(FFECHA(QDate(2014, 9, 9), QStringLiteral("2")), "");
    EXPECT_EQ(FFECHA(QDate()), "");
}

TEST(Calendar, FidescansoReadsTheRestDayTokens)
{
    const QDate sunday(2014, 9, 7), monday(2014, 9, 8), saturday(2014, 9, 13);
    // A token is two letters closed by an underscore, so " DO_SA_" holds Sunday and Saturday but
    // not Monday. Case does not matter, position in the list does not matter, and an empty list
    // has no rest day.
    const std::tuple<QDate, const char *, bool> cases[] = {
        {sunday, " DO_SA_", true},
        {saturday, " DO_SA_", true},
        {monday, " DO_SA_", false},
        {monday, " LU_", true},
        {sunday, " do_", true},
        {sunday, "", false},
        {saturday, " DO_SA", false}, // a last token without its underscore is not read
        {sunday, " LU_MA_MI_JU_VI_SA_DO_", true},
    };
    for (const auto &[date, list, rest] : cases)
        EXPECT_EQ(FIDESCANSO(date, list), rest) << FDIASEM(date).toStdString() << " in '" << list << "'";
}

TEST(Calendar, EndOfMonth)
{
    // February shows the leap year rule: 29 days in 2024, 28 in 2023. A date already at the end of
    // its month comes back unchanged, and a null date stays invalid.
    EXPECT_EQ(EOM(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(EOM(QDate(2023, 2, 1)), QDate(2023, 2, 28));
    EXPECT_EQ(EOM(QDate(2024, 12, 31)), QDate(2024, 12, 31));
    EXPECT_FALSE(EOM(QDate()).isValid());
}

TEST(Calendar, DateTextFollowsTheGivenFormatAndEpoch)
{
    const DateSettings program = DateSettings::program();
    EXPECT_EQ(formatDate(QDate(2014, 9, 9), program), "09/09/2014");
    // In these formats mm is the month, unlike Qt's own format strings, where mm means minutes and
    // MM the month.
    EXPECT_EQ(formatDate(QDate(2014, 9, 9), {QStringLiteral("yyyy-mm-dd"), 1950}), "2014-09-09");
    EXPECT_EQ(formatDate(QDate(2014, 9, 9), {QStringLiteral("dd/mm/yy"), 1950}), "09/09/14");
    EXPECT_EQ(formatDate(QDate(), program), "");

    // A two-digit year becomes the first year from the epoch on that ends in those digits: with
    // 1950, 51 is 1951 and 49 is 2049; with 1970, 70 is 1970 but 69 is 2069. Four-digit years
    // stand as written. An impossible day such as 31/02 gives a null date and does not roll over
    // into March.
    const std::tuple<const char *, int, QDate> cases[] = {
        {"09/09/2014", 1950, QDate(2014, 9, 9)},
        {"09/09/14", 1950, QDate(2014, 9, 9)},
        {"09/09/51", 1950, QDate(1951, 9, 9)},
        {"01/01/49", 1950, QDate(2049, 1, 1)},
        {"01/01/69", 1970, QDate(2069, 1, 1)},
        {"01/01/70", 1970, QDate(1970, 1, 1)},
        {"1/2/2020", 1950, QDate(2020, 2, 1)},
        {"31/02/2020", 1950, QDate()},
        {"abc", 1950, QDate()},
        {"", 1950, QDate()},
    };
    for (const auto &[text, epoch, date] : cases)
        EXPECT_EQ(parseDate(text, DateSettings::withEpoch(epoch)), date) << text << " epoch " << epoch;
    EXPECT_EQ(sqlDate(QDate(2014, 9, 9)), "2014-09-09");
}

TEST(Calendar, HolidaysAndConceptsAreLookedUpInMemory)
{
    // A row's date may be a QDate or ISO text. The two rows for 28 July check that a later
    // duplicate does not replace the first.
    const HolidayCalendar calendar = HolidayCalendar::fromRows(
        {{QDate(2014, 7, 28), "Fiestas Patrias"}, {QStringLiteral("2014-12-25"), "Navidad"}, {QDate(2014, 7, 28), "otra"}});
    EXPECT_TRUE(FFERIADO(calendar, QDate(2014, 7, 28)).found);
    EXPECT_EQ(FFERIADO(calendar, QDate(2014, 7, 28)).name, "Fiestas Patrias"); // the first row of a date
    EXPECT_EQ(FFERIADO(calendar, QDate(2014, 12, 25)).name, "Navidad");
    const HolidayLookup none = FFERIADO(calendar, QDate(2014, 7, 27));
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.name.isEmpty());

    // The last row has only three of the five values and a blank code. It loads, yet asking for a
    // blank code must still find nothing.
    const ConceptList concepts = ConceptList::fromRows(
        {{"V", "Vacaciones", "VAC", "D", "N"}, {"D", "Descanso Medico", "DM", "D", "S"}, {" ", "Blanco", "BL"}});
    // Codes match without regard to case or trailing blanks, so "v " finds V. An unknown code
    // gives an empty abbreviation.
    const std::pair<const char *, const char *> codes[] = {
        {"V", "VAC"}, {"V ", "VAC"}, {"D", "DM"}, {"", ""}, {" ", ""}, {"X", ""}, {"v", "VAC"}, {"v ", "VAC"},
    };
    for (const auto &[code, abbreviation] : codes)
        EXPECT_EQ(VTIP(concepts, code), abbreviation) << "'" << code << "'";
}

TEST(Calendar, LookupTablesLoadOnceFromTheirWorkTables)
{
    test::TestWorkDir dir;
    ASSERT_TRUE(FCARGADATA({{QDate(2014, 7, 28), "Fiestas Patrias", "S"}}, "FERIADO", "fferiado"));
    ASSERT_TRUE(FCARGADATA({{"V", "Vacaciones", "VAC", "D", " "}, {"P", "Permiso", "PER", "H", "S"}}, "GCONCEPTOS",
                           "conceptos"));
    // Called without a name, fromWorkTable() has to find the table written above.
    const auto calendar = HolidayCalendar::fromWorkTable();
    ASSERT_TRUE(calendar.has_value());
    EXPECT_EQ(FFERIADO(*calendar, QDate(2014, 7, 28)).name, "Fiestas Patrias");
    const auto concepts = ConceptList::fromWorkTable();
    ASSERT_TRUE(concepts.has_value());
    EXPECT_EQ(VTIP(*concepts, "P"), "PER");
    EXPECT_EQ(concepts->find("V")->description, "Vacaciones");

    QString error;
    // A table that cannot be opened gives an empty optional, and the error text names the file
    // with its .dbf extension.
    EXPECT_FALSE(HolidayCalendar::fromWorkTable(QStringLiteral("missing"), &error).has_value());
    EXPECT_TRUE(error.contains("missing.dbf")) << error.toStdString();
}

} // namespace
