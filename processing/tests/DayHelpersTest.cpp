/*
 * Pins the text-based time helpers used on day rows to fixed inputs and results. Times travel as
 * strings, so the cases put blanks, the markers xx and **:** and times with or without seconds
 * next to ordinary values. The last test ties the column constants to the column names, on which
 * index-based access to a row rests.
 */
#include "DayHelpers.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

TEST(DayHelpers, LastPunchEvenCountAndWorkedTimeForm)
{
    EXPECT_EQ(FCALCULUMARCA({"08:00", "12:00", "", "00:00"}), "12:00");
    EXPECT_EQ(FCALCULUMARCA({"xx"}), "00:00");
    EXPECT_EQ(FCALCULUMARCA({}), "00:00");
    QStringList seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen << QStringLiteral("%1:00").arg(i + 1, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(FCALCULUMARCA(seventeen), "16:00"); // only the first sixteen count

    EXPECT_TRUE(MARCAPAR({}));
    // The unreadable xx is not counted, which leaves two times and an even count.
    EXPECT_TRUE(MARCAPAR({"08:00", "12:00", "xx"}));
    EXPECT_FALSE(MARCAPAR({"08:00", "12:00", "13:00"}));

    EXPECT_EQ(FPHORA("xx"), "00:00:00");
    EXPECT_EQ(FPHORA(" xx   "), "00:00:00");
    EXPECT_EQ(FPHORA("08:10"), "08:10:00");
    EXPECT_EQ(FPHORA("08:10:30"), "08:10:30");
    EXPECT_EQ(FPHORA(""), "");
}

TEST(DayHelpers, DuplicatesAreDroppedAndTheRestMovedUp)
{
    DayRow row;
    row.v.fill(QString());
    // A leftover in the last column shows that the slots after the kept punches are cleared.
    row[bp::marca20] = "23:00";
    // The second 12:00 goes although 13:00 comes after the first, so duplicates need not be
    // neighbours; xx and XX both stay because case counts.
    limpiarDuplicadas({"08:00", "08:00", "", "12:00", "xx", "XX", "13:00", "12:00"}, row);
    EXPECT_EQ(row[bp::marca1], "08:00");
    EXPECT_EQ(row[bp::marca2], "12:00");
    EXPECT_EQ(row[bp::marca3], "xx");
    EXPECT_EQ(row[bp::marca4], "XX");
    EXPECT_EQ(row[bp::marca5], "13:00");
    EXPECT_EQ(row[bp::marca6], "");
    EXPECT_EQ(row[bp::marca20], "");
}

TEST(DayHelpers, KeptSumsOfTimes)
{
    EXPECT_EQ(SUMARH({"01:30", "02:45"}), "04:15");
    // A single **:** makes the whole sum **:**.
    EXPECT_EQ(SUMARH({"01:30", "**:**"}), "**:**");
    EXPECT_EQ(FTIEMPO2("08:00", "17:30", true), "09:30");
    EXPECT_EQ(FTIEMPO2("22:00", "06:00", false), "08:00");
    EXPECT_EQ(CALDIFHORA({"08:00"}), "00:00");
    // Pairs are summed: 08:00 to 12:00 and 13:00 to 17:00 give 4 + 4 hours.
    EXPECT_EQ(CALDIFHORA({"08:00:00", "12:00:00", "13:00:00", "17:00:00"}), "08:00");
    EXPECT_EQ(CALDIFHORA({"22:00:00", "06:00:00"}), "08:00");
    EXPECT_EQ(CALDIFHORA({"08:00:00", "12:00"}), "**:**");
}

TEST(DayHelpers, BpdataColumnsInTableOrder)
{
    const QStringList &c = bpdataColumns();
    ASSERT_EQ(c.size(), 145);
    EXPECT_EQ(c[bp::codigo], "codigo");
    EXPECT_EQ(c[bp::marca20], "marca20");
    // Positions count from zero; a column inserted or removed further forward shifts them and
    // fails here.
    EXPECT_EQ(c.indexOf("observaci"), 76);
    EXPECT_EQ(c.indexOf("ing4"), 89);
    EXPECT_EQ(c.indexOf("comseguro"), 135);
    EXPECT_EQ(c.last(), "tipotrab");
    EXPECT_EQ(bp::ing(4), bp::ing4);
    EXPECT_EQ(bp::sala(3), bp::sala3);
    EXPECT_EQ(bp::codcic(8), bp::codcic8);
}

} // namespace
