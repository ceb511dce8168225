/*
 * Checks how FPROCASISTE assigns punches to shift days, numbers them and applies the roster. The
 * first test runs a table of cases on punch lists in memory, against one shared roster and
 * schedule set. The second writes the same kind of data to work tables, runs the overload that
 * reads them, and reads the results back from the punch table.
 */
#include "TestWorkDir.h"
#include "dbase/DbfTable.h"
#include "time/ShiftDays.h"
#include "worktables/WorkTables.h"

#include <gtest/gtest.h>

using namespace velmor;

// gtest finds this by argument-dependent lookup and prints readable text when a QString comparison
// fails.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The weekday matters: the varied schedule is looked up by day of the week, and the day offsets in
// the cases count from here.
const QDate kMonday(2014, 9, 8);

// Fills the first and third entry and exit pairs; the second keeps its default.
Schedule schedule(const char *code, const char *thorario, const char *in1, const char *out1, const char *in3,
                  const char *out3, const char *cut)
{
    Schedule s;
    s.code = code;
    s.thorario = thorario;
    s.ingreso1 = in1;
    s.salida1 = out1;
    s.ingreso3 = in3;
    s.salida3 = out3;
    s.corteds = cut;
    return s;
}

// Schedule 01 is a split day with its cut at 05:00, 02 a night that ends the next morning with its
// cut at 12:00, and 03 takes its hours from the weekday.
ScheduleSet schedules()
{
    Schedule varied = schedule("03", "V", "", "", "", "", "10:00");
    varied.week[1] = {"22:00", "06:00", "", "", "", ""}; // Monday nights
    varied.week[3] = {"08:00", "17:00", "", "", "", ""}; // Wednesday days
    return ScheduleSet({schedule("01", "N", "08:00", "12:00", "13:00", "17:00", "05:00"),
                        schedule("02", "N", "22:00", "06:00", "", "", "12:00"), varied});
}

// One rostered day: Tuesday on schedule 02 for employee 00000001. A Tuesday evening punch typed 01
// therefore comes out as 02 with the flag "S".
RosterSet roster()
{
    RosterDay night;
    night.person = "00000001";
    night.date = kMonday.addDays(1);
    night.horario = "02";
    night.ing[0] = "22:00";
    night.sal[0] = "06:00";
    return RosterSet({night});
}

struct Punch {
    int day; // days after the Monday
    const char *time;
    const char *type;
    const char *person = "00000001";
};

// The three expected lists run parallel to punches, one entry for each punch in the same order.
struct Case {
    const char *what;
    int lastDay; // the period runs from the Monday to this day
    QList<Punch> punches;
    QList<int> ordinals;
    QStringList types; // after the run
    QStringList flags;
};

// Punches start with ordinal 0 and an empty flag. A punch the run passes over keeps both, which
// sets it apart from a handled one, whose flag is a blank or "S".
QList<ShiftPunch> toPunches(const QList<Punch> &list)
{
    QList<ShiftPunch> out;
    for (const Punch &p : list)
        out.append({p.person, kMonday.addDays(p.day), p.time, p.type, QString(), 0});
    return out;
}

TEST(ShiftDays, PunchesAreNumberedWithinTheirShiftDay)
{
    const QString S = QStringLiteral("S"), _ = QStringLiteral(" ");
    // In the night case, Monday 22:00 gets 1 and Tuesday 06:00 gets 2, as both belong to Monday's
    // shift; Tuesday 22:00 starts again at 1. In the case that opens with a closing night, 06:00
    // and 06:01 share ordinal 1 and the evening goes on with 2. With the unknown schedule 99, an
    // evening and the next morning each get 1, where schedule 02 would give 1 and 2.
    const Case cases[] = {
        {"day shifts",
         2,
         {{0, "08:00:00", "01"}, {0, "12:00:00", "01"}, {0, "13:00:00", "01"}, {0, "17:00:00", "01"},
          {2, "08:05:00", "01"}, {2, "17:00:00", "01"}},
         {1, 2, 3, 4, 1, 2},
         {"01", "01", "01", "01", "01", "01"},
         {_, _, _, _, _, _}},
        {"night shifts take the next morning",
         2,
         {{0, "22:00:00", "02"}, {1, "06:00:00", "02"}, {1, "22:00:00", "01"}, {2, "06:00:00", "01"}},
         {1, 2, 1, 2},
         {"02", "02", "02", "02"}, // Tuesday is rostered on schedule 02
         {_, _, S, S}},
        {"first day before the cut closes the previous night",
         2,
         {{0, "06:00:00", "02"}, {0, "06:01:00", "02"}, {0, "22:00:00", "02"}, {1, "06:00:00", "02"}},
         {1, 1, 2, 3},
         {"02", "02", "02", "02"},
         {_, _, _, _}},
        {"a next-day punch at the cut minute keeps the ordinal",
         0,
         {{0, "22:00:00", "02"}, {1, "06:00:00", "02"}, {1, "12:00:00", "02"}},
         {1, 2, 2},
         {"02", "02", "02"},
         {_, _, _}},
        {"punches before the period are passed over",
         0,
         {{-1, "08:00:00", "01"}, {0, "08:00:00", "01"}, {0, "17:00:00", "01"}},
         {0, 1, 2},
         {"01", "01", "01"},
         {"", _, _}},
        {"after the last day the run stops past the cut",
         0,
         {{0, "08:00:00", "01"}, {0, "17:00:00", "01"}, {1, "07:00:00", "01"}},
         {1, 2, 0},
         {"01", "01", "01"},
         {_, _, ""}},
        {"a night on the last day takes its morning",
         0,
         {{0, "22:00:00", "02"}, {1, "06:00:00", "02"}, {2, "06:00:00", "02"}},
         {1, 2, 0},
         {"02", "02", "02"},
         {_, _, ""}},
        {"another employee's punches are left alone",
         2,
         {{0, "08:00:00", "01"}, {0, "17:00:00", "01"}, {0, "08:00:00", "01", "00000002"}},
         {1, 2, 0},
         {"01", "01", "01"},
         {_, _, ""}},
        {"a varied schedule by weekday",
         2,
         {{0, "22:00:00", "03"}, {1, "06:00:00", "03"}, {2, "08:00:00", "03"}, {2, "17:00:00", "03"}},
         {1, 2, 1, 2},
         {"03", "03", "03", "03"},
         {_, _, _, _}},
        {"an unknown schedule is a day shift",
         3,
         {{2, "22:00:00", "99"}, {3, "06:00:00", "99"}},
         {1, 1},
         {"99", "99"},
         {_, _}},
    };
    for (const Case &c : cases) {
        QList<ShiftPunch> punches = toPunches(c.punches);
        // The run changes the list in place, so each case builds its own. Only punches of the
        // employee named last are numbered.
        FPROCASISTE(punches, roster(), schedules(), kMonday, kMonday.addDays(c.lastDay), QStringLiteral("00000001"));
        QList<int> ordinals;
        QStringList types, flags;
        for (const ShiftPunch &p : punches) {
            ordinals.append(p.ordinal);
            types.append(p.schedule);
            flags.append(p.rosterFlag);
        }
        EXPECT_EQ(ordinals, c.ordinals) << c.what;
        EXPECT_EQ(types, c.types) << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
    }
}

TEST(ShiftDays, WorkTablesAreReadOnceAndThePunchTableUpdated)
{
    test::TestWorkDir dir;
    const QStringList punchColumns = {"codpersona", "fecha", "hora", "tipo"};
    // The same first three punches as the night case above, now stored as rows; the third is typed
    // 01 on the rostered Tuesday.
    ASSERT_TRUE(FCARGADATA({{"00000001", kMonday, "22:00:00", "02"}, {"00000001", kMonday.addDays(1), "06:00:00", "02"},
                            {"00000001", kMonday.addDays(1), "22:00:00", "01"}},
                           "ASISTE", "tasiste", punchColumns));
    ASSERT_TRUE(FCARGADATA({{"00000001", kMonday.addDays(1), "22:00", "06:00", "02"}}, "TAREOS", "rtareo",
                           {"codperson", "fecha", "ing1", "sal1", "horario"}));
    ASSERT_TRUE(FCARGADATA({{"02", "22:00", "06:00", "N", "12:00"}}, "HORARIO", "rhorario",
                           {"codhorario", "ingreso1", "salida1", "thorario", "corteds"}));

    QString error;
    // This overload takes no lists: it finds punches, roster and schedules in the work tables,
    // which must be written first, and stores its results in tasiste.
    ASSERT_TRUE(FPROCASISTE(kMonday, kMonday.addDays(1), QStringLiteral("00000001"), {}, &error)) << error.toStdString();

    DbfTable t;
    ASSERT_TRUE(t.open(workTablePath("tasiste"), DbfTable::OpenMode::ReadOnly));
    const int ordinal = t.fieldIndex("tordenac"), type = t.fieldIndex("tipo"), flag = t.fieldIndex("tareo");
    // A row without a roster flag reads back from the table as an empty string, not as the single
    // blank of the in-memory test.
    const QList<std::tuple<int, QString, QString>> expected = {{1, "02", ""}, {2, "02", ""}, {1, "02", "S"}};
    // Fatal on purpose: the loop below indexes expected by record number, and that list has three
    // entries.
    ASSERT_EQ(t.recordCount(), 3u);
    for (quint32 r = 0; r < 3; ++r) {
        const QVariantList v = t.readRecord(r);
        EXPECT_EQ(v[ordinal].toInt(), std::get<0>(expected[int(r)])) << r;
        EXPECT_EQ(v[type].toString(), std::get<1>(expected[int(r)])) << r;
        EXPECT_EQ(v[flag].toString(), std::get<2>(expected[int(r)])) << r;
    }
    t.close();

    // Without the schedule table the run has to fail and name that table in its error.
    QFile::remove(workTablePath("rhorario"));
    EXPECT_FALSE(FPROCASISTE(kMonday, kMonday, QStringLiteral("00000001"), {}, &error));
    EXPECT_TRUE(error.contains("rhorario")) << error.toStdString();
}

} // namespace
