/*
 * Checks, without a database, the functions that classify the rows of the punch table, the ones
 * that build leave rows and notes, and the helpers that gather dates into blocks. The kind of a
 * row is read from the texts in hora, atiempo and estado, so writers and readers must agree on the
 * same marks. The writer test closes that loop by handing two built rows back to the readers. The
 * tests share one constant employee and no other state, so their order does not matter.
 */
#include "LeaveBlocks.h"
#include "LeaveRows.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// The name has 35 characters, more than the 30 kept in nombre, so the writer test sees a real cut.
const LeaveEmployee kEmployee{"00000001", QStringLiteral("PEREZ GOMEZ, JUAN CARLOS DE LA CRUZ"), "12345678", "EMP01",
                              "GRU01", "01"};

TEST(LeaveRows, ReadersClassifyTheRowsOfThePunchTable)
{
    struct Case {
        const char *hora, *atiempo, *estado;
        bool leave, vacation, dayPermission, hourPermission, realPunch;
    };
    // A hora of xx, in either case and with or without trailing blanks, makes a leave day, and
    // estado V then splits vacation from day permission. A clock time with a filled atiempo is an
    // hour permission even when estado is P. The empty row must match no reader.
    const Case cases[] = {
        {"08:00:00", "", "", false, false, false, false, true},
        {"xx", "", "V", true, true, false, false, false},
        {"xx      ", "", "V", true, true, false, false, false}, // as the punch review writes it
        {"XX", "", "P", true, false, true, false, false},
        {"xx", "", "D", true, false, true, false, false},
        {"08:00", "10:30", "P", false, false, false, true, false},
        {"08:00:00", "10:30", "P", false, false, false, true, false},
        {"", "", "", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isLeaveDay(c.hora), c.leave) << c.hora;
        EXPECT_EQ(isVacationDay(c.hora, c.estado), c.vacation) << c.hora << " " << c.estado;
        EXPECT_EQ(isDayPermission(c.hora, c.estado), c.dayPermission) << c.hora << " " << c.estado;
        EXPECT_EQ(isHourPermission(c.hora, c.atiempo), c.hourPermission) << c.hora << " " << c.atiempo;
        // A clock time alone is not enough for a punch: 08:00:00 with an empty atiempo counts, the
        // same hora with 10:30 does not.
        EXPECT_EQ(isRealPunch(c.hora, c.atiempo), c.realPunch) << c.hora << " " << c.atiempo;
    }
    // Only XX annuls; the OK that vacation rows carry in control, and an empty control, leave the
    // row in force.
    EXPECT_TRUE(isAnnulled("XX"));
    EXPECT_FALSE(isAnnulled("OK"));
    EXPECT_FALSE(isAnnulled(""));
}

TEST(LeaveRows, WritersBuildTheirRows)
{
    // Both end dates are included, so 8 to 10 September gives three rows and permission[1] is the
    // 9th.
    const QList<AsisteRow> permission = dayPermissionRows(kEmployee, "P", QDate(2014, 9, 8), QDate(2014, 9, 10));
    ASSERT_EQ(permission.size(), 3);
    EXPECT_EQ(permission[0].fecha, QDate(2014, 9, 8));
    EXPECT_EQ(permission[2].fecha, QDate(2014, 9, 10));
    const AsisteRow &p = permission[1];
    EXPECT_EQ(p.hora, "xx");
    EXPECT_EQ(p.estado, "P");
    EXPECT_EQ(p.nombre, kEmployee.name.left(30));
    EXPECT_EQ(p.codsoc, "12345678");
    EXPECT_EQ(p.tipo, "01");
    EXPECT_EQ(p.aempresa, "EMP01");
    // Day permissions leave control and cmodif empty, while vacation rows carry OK and S there.
    EXPECT_TRUE(p.control.isEmpty());
    EXPECT_TRUE(p.cmodif.isEmpty());
    EXPECT_EQ(p.tordenac, 0);

    const QList<AsisteRow> vacation = vacationRows(kEmployee, QDate(2014, 9, 1), QDate(2014, 9, 15));
    ASSERT_EQ(vacation.size(), 15);
    EXPECT_EQ(vacation[0].estado, "V");
    EXPECT_EQ(vacation[0].control, "OK");
    EXPECT_EQ(vacation[0].cmodif, "S");
    // An end date before the start gives no rows; the dates are not swapped.
    EXPECT_TRUE(dayPermissionRows(kEmployee, "P", QDate(2014, 9, 2), QDate(2014, 9, 1)).isEmpty());

    const AsisteRow hour = hourPermissionRow(kEmployee, QDate(2014, 9, 8), "H", "08:00:00", "10:30:00");
    // The seconds are cut from both times: 08:00:00 becomes 08:00, which fits the five characters
    // of atiempo.
    EXPECT_EQ(hour.hora, "08:00");
    EXPECT_EQ(hour.atiempo, "10:30");
    EXPECT_EQ(hour.control, "OK");
    EXPECT_TRUE(isHourPermission(hour.hora, hour.atiempo));

    const AsisteRow review = reviewLeaveRow(kEmployee, QDate(2014, 9, 8), "D");
    // This writer pads xx to the eight characters of hora, and the reader must still see a leave
    // day.
    EXPECT_EQ(review.hora, "xx      ");
    EXPECT_TRUE(review.tipo.isEmpty());
    EXPECT_EQ(review.cmodif, "S");
    EXPECT_TRUE(isLeaveDay(review.hora));

    const IncidenciaRow dayNote = dayPermissionNote(kEmployee, QDate(2014, 9, 8), " 00000077 ", "ADMIN");
    EXPECT_EQ(dayNote.hora, "xx");
    EXPECT_TRUE(dayNote.horaf.isEmpty());
    // The blanks around the text are trimmed before it is stored.
    EXPECT_EQ(dayNote.descripcio, "00000077");
    EXPECT_EQ(dayNote.operador, "ADMIN");
    const IncidenciaRow vacationN = vacationNote(kEmployee, QDate(2014, 9, 1), QString(70, QChar('a')));
    EXPECT_EQ(vacationN.tipo, "X");
    // A vacation note puts xx in horaf, where a day permission note has it in hora and leaves
    // horaf empty.
    EXPECT_EQ(vacationN.horaf, "xx");
    EXPECT_EQ(vacationN.descripcio.size(), 60);
    EXPECT_TRUE(vacationN.operador.isEmpty());
    const IncidenciaRow hourN = hourPermissionNote(kEmployee, QDate(2014, 9, 8), "H", "Jefe", "ADMIN");
    EXPECT_EQ(hourN.tipo, "H");
    // One blank, not an empty string; the comparison tells them apart.
    EXPECT_EQ(hourN.estado, " ");
}

TEST(LeaveRows, ConceptFlags)
{
    // Several codes share a column, such as D and M. An unknown or empty code gives an empty name,
    // and a trailing blank is ignored, so "V " still finds vacacion.
    const std::pair<const char *, const char *> cases[] = {
        {"D", "descmedi"}, {"M", "descmedi"}, {"V", "vacacion"}, {"C", "comision"},   {"N", "natalidad"},
        {"G", "gestionesp"}, {"H", "permiso"}, {"O", "permiso"},  {"P", "permiso"},   {"R", "permiso"},
        {"L", "persingoc"}, {"S", "suspension"}, {"X", ""},      {"", ""},            {"V ", "vacacion"},
    };
    for (const auto &[code, column] : cases)
        EXPECT_EQ(conceptFlagColumn(code), column) << "'" << code << "'";
}

TEST(LeaveBlocks, DateListsAndConceptLookup)
{
    EXPECT_FALSE(FMINDATE({}).has_value());
    EXPECT_FALSE(FMAXDATE({}).has_value());
    QList<QDate> dates;
    ADDDATE(dates, QDate(2014, 9, 10));
    ADDDATE(dates, QDate(2014, 9, 8));
    // The 10th is already in the list, so this call adds nothing and the size stays 2.
    ADDDATE(dates, QDate(2014, 9, 10));
    EXPECT_EQ(dates.size(), 2);
    EXPECT_EQ(*FMINDATE(dates), QDate(2014, 9, 8));
    EXPECT_EQ(*FMAXDATE(dates), QDate(2014, 9, 10));

    const QList<QVariantList> concepts = {{"P", "Permiso"}, {"h", "Permiso por Horas"}};
    // The search ignores case but returns the code as the list has it: "H" finds the entry stored
    // as "h". The description comes first in the pair.
    EXPECT_EQ(FBUSCAARRAY(concepts, "p"), (QPair<QString, QString>("Permiso", "P")));
    EXPECT_EQ(FBUSCAARRAY(concepts, "H"), (QPair<QString, QString>("Permiso por Horas", "h")));
    EXPECT_EQ(FBUSCAARRAY(concepts, "Z"), (QPair<QString, QString>("", "")));
}

TEST(LeaveBlocks, BlocksAreRunsOfConsecutiveDaysOfOneConcept)
{
    const QDate d(2014, 9, 1);
    // 1-3 Permiso, (gap on the 4th), 5-6 Permiso, 7 Licencia.
    const QList<LeaveDay> days = {{d, "Permiso"},           {d.addDays(1), "Permiso"}, {d.addDays(2), "Permiso"},
                                  {d.addDays(4), "Permiso"}, {d.addDays(5), "Permiso"}, {d.addDays(6), "Licencia"}};
    // Sorting keeps the expectations independent of the order in which the dates come back.
    auto block = [&](int row) {
        QList<QDate> b = GetRangeDateFromPos(days, row);
        std::sort(b.begin(), b.end());
        return b;
    };
    // Row 1 lies inside its block, so the search must go both ways from it; row 0 must give the
    // same three days.
    EXPECT_EQ(block(1), (QList<QDate>{d, d.addDays(1), d.addDays(2)}));
    EXPECT_EQ(block(0), (QList<QDate>{d, d.addDays(1), d.addDays(2)}));
    EXPECT_EQ(block(3), (QList<QDate>{d.addDays(4), d.addDays(5)}));
    // The 7th follows the 6th directly, but its concept differs, so it forms a block of its own.
    EXPECT_EQ(block(5), (QList<QDate>{d.addDays(6)}));
    EXPECT_EQ(*FMINDATE(GetRangeDateFromPos(days, 2)), d);
    // Row 9 is past the six entries and gives an empty list.
    EXPECT_TRUE(GetRangeDateFromPos(days, 9).isEmpty());
}

} // namespace
