// The checks of the leave forms on stored rows: the hour-permission rules (punch pairs,
// length, overlaps), the vacation and day-permission checks, the hour sums and the
// grouping of the vacation listing.

#include "LeaveChecks.h"
#include "VacationListing.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Leaves `estado` and `atiempo` unset, which is what sets a real punch apart from the leave rows
// built below.
AsisteRow punch(const QDate &day, const QString &time)
{
    AsisteRow r;
    r.fecha = day;
    r.hora = time;
    r.tipo = QStringLiteral("01");
    return r;
}

// A whole day of leave carries "xx" where a punch has its time, and the concept in `estado`.
AsisteRow leaveDay(const QDate &day, const QString &conceptName)
{
    AsisteRow r = punch(day, QStringLiteral("xx"));
    r.estado = conceptName;
    return r;
}

// An hour permission keeps its start in `hora` and its end in `atiempo`.
AsisteRow hourPermission(const QDate &day, const QString &start, const QString &end)
{
    AsisteRow r = punch(day, start);
    r.atiempo = end;
    r.estado = QStringLiteral("P");
    return r;
}

const QDate kDay(2014, 3, 10);

TEST(HourPermissionRules, PunchPairsLengthAndOverlapsDecide)
{
    const QList<AsisteRow> twoPunches = {punch(kDay, "08:00:00"), punch(kDay, "17:00:00")};
    const QList<AsisteRow> fourPunches = {punch(kDay, "08:00:00"), punch(kDay, "12:00:00"), punch(kDay, "14:00:00"),
                                          punch(kDay, "18:00:00")};
    // The earlier permission that the overlap cases are measured against.
    const QList<HourPermission> nineToTen = {{kDay, "09:00", "10:00", "P"}};
    struct Case {
        const char *what;
        QList<AsisteRow> day;
        QList<HourPermission> earlier;
        QString start, end;
        QString refusal; // empty: accepted
    };
    // The cases sit on the edges of the rules. Permissions that merely touch at 10:00 or 09:00 do
    // not cross; exactly twelve hours pass and 12:01 does not; a start equal to a punch counts as
    // inside the pair.
    const Case cases[] = {
        {"inside the day's pair", twoPunches, {}, "10:00:00", "11:00:00", "Ya hubo marcaciones para la hora inicial"},
        {"after the last punch", twoPunches, {}, "17:30:00", "18:00:00", ""},
        {"in the lunch gap", fourPunches, {}, "12:30:00", "13:30:00", ""},
        {"end inside the afternoon", fourPunches, {}, "12:30:00", "14:30:00", "Ya hubo marcaciones para la hora final"},
        {"start on a punch", twoPunches, {}, "08:00:00", "08:30:00", "Ya hubo marcaciones para la hora inicial"},
        {"crosses the start", {}, nineToTen, "09:30:00", "10:30:00",
         "Se cruza la hora inicial con un permiso dado con anterioridad"},
        {"crosses the end", {}, nineToTen, "08:30:00", "09:30:00",
         "Se cruza la hora final con un permiso dado con anterioridad"},
        {"covers it", {}, nineToTen, "08:00:00", "11:00:00", "Hay cruce de permisos"},
        {"starts where it ends", {}, nineToTen, "10:00:00", "11:00:00", ""},
        {"ends where it starts", {}, nineToTen, "08:00:00", "09:00:00", ""},
        {"twelve hours", {}, {}, "08:00:00", "20:00:00", ""},
        {"a minute more", {}, {}, "08:00:00", "20:01:00", "El lapso debe ser menor a 12 horas"},
        {"reversed", {}, {}, "10:00:00", "09:00:00", "La hora inicial debe ser menor que la hora final"},
        {"a vacation day", {leaveDay(kDay, "V")}, {}, "20:00:00", "21:00:00",
         "Ese dia es una vacacion, no se puede guardar el permiso"},
        {"a day permission", {leaveDay(kDay, "M")}, {}, "20:00:00", "21:00:00", "Existe un permiso por dia en esa fecha"},
    };
    for (const Case &c : cases) {
        QString refusal;
        // `refused` decides, not the text: a day without punches returns a text and yet lets the
        // cases with an empty day go on.
        const PunchCheck punches = checkHourPermissionDay(c.day, c.start, c.end);
        if (punches.refused)
            refusal = punches.text;
        // The first refusal stands, so a case expects the message of the earliest check that
        // fails: punches, then fields, then overlaps.
        if (refusal.isEmpty())
            refusal = hourPermissionFieldError(c.start, c.end, "P", "JEFE");
        if (refusal.isEmpty())
            refusal = overlapText(c.earlier, c.start, c.end);
        EXPECT_EQ(refusal, c.refusal) << c.what;
    }
    EXPECT_EQ(checkHourPermissionDay({}, "08:00:00", "09:00:00").text, "Aun no hay marcaciones ese dia");
    QList<AsisteRow> seven;
    // Punches from 06:00 to 12:00. The request at 20:00 lies after the last one, a place that is
    // accepted on a day with two punches, but here the day is refused.
    for (int i = 0; i < 7; ++i)
        seven.append(punch(kDay, QStringLiteral("%1:00:00").arg(6 + i, 2, 10, QLatin1Char('0'))));
    EXPECT_TRUE(checkHourPermissionDay(seven, "20:00:00", "21:00:00").refused);
    EXPECT_EQ(hourPermissionFieldError("08:00:00", "09:00:00", "", "JEFE"), "Debe seleccionar un concepto");
    EXPECT_EQ(hourPermissionFieldError("08:00:00", "09:00:00", "P", " "), "Debe Indicar la persona la cual lo Autoriza");
}

TEST(VacationRules, PunchesRefuseAndPermissionsAreReplaced)
{
    const QList<AsisteRow> rows = {leaveDay(QDate(2014, 3, 4), "P"), hourPermission(QDate(2014, 3, 5), "09:00", "10:00"),
                                   leaveDay(QDate(2014, 3, 6), "V"), punch(QDate(2014, 3, 7), "08:00:00")};
    // With no days of its own, the four rows split into the punch of the 7th, the other vacation
    // on the 6th, and the permissions of the 4th and 5th. The first permission is the whole day of
    // the 4th, so the hour flag stays false.
    const VacationCheck fresh = checkVacation(rows, {});
    EXPECT_EQ(fresh.punches.size(), 1);
    EXPECT_EQ(fresh.otherLeave.size(), 1);
    EXPECT_EQ(fresh.permissions.size(), 2);
    EXPECT_FALSE(fresh.firstIsHourPermission);
    // The middle two rows alone: the hour permission of the 5th now comes first, and the 6th is
    // passed as a day of the vacation being changed.
    const VacationCheck changed = checkVacation(rows.mid(1, 2), {QDate(2014, 3, 6)});
    EXPECT_TRUE(changed.otherLeave.isEmpty()); // its own days are no conflict
    EXPECT_TRUE(changed.firstIsHourPermission);

    // Lengths other than 15 and 30, an empty one included, give no value.
    EXPECT_EQ(vacationLength("15"), std::optional<int>(15));
    EXPECT_EQ(vacationLength("30"), std::optional<int>(30));
    EXPECT_EQ(vacationLength(""), std::nullopt);
    EXPECT_EQ(vacationLength("20"), std::nullopt);

    // A vacation from 20 December runs into January; the block holds all of it.
    QList<AsisteRow> december;
    // Fifteen days counted from 20 December: twelve to the 31st and three in January.
    for (const QDate &d : daysFrom(QDate(2014, 12, 20), 15))
        december.append(leaveDay(d, "V"));
    december.append(leaveDay(QDate(2015, 1, 6), "V")); // a day after a gap is another vacation
    const QList<QDate> block = vacationBlock(december, QDate(2014, 12, 20));
    ASSERT_EQ(block.size(), 15);
    EXPECT_EQ(block.last(), QDate(2015, 1, 3));
}

TEST(DayPermissionRules, SpanAuthoriserConceptAndRepeatedDays)
{
    // The limit is on the distance between the dates: 1 to 31 March covers 31 days but lies 30
    // apart and passes, while 1 April lies 31 apart and is refused.
    EXPECT_FALSE(checkNewDayPermission(QDate(2014, 3, 1), QDate(2014, 3, 31), "00000002", "P"));
    EXPECT_FALSE(checkNewDayPermission(QDate(2014, 3, 1), QDate(2014, 3, 1), "00000002", "P"));
    EXPECT_EQ(checkNewDayPermission(QDate(2014, 3, 1), QDate(2014, 4, 1), "00000002", "P")->text,
              "El permiso maximo de dias permitido es de 30 dias");
    EXPECT_EQ(checkNewDayPermission(QDate(2014, 3, 2), QDate(2014, 3, 1), "00000002", "P")->text,
              "La Fecha de inicio debe ser menor que la Fecha de termino");
    // An authoriser of blanks counts as missing.
    EXPECT_EQ(checkNewDayPermission(QDate(2014, 3, 1), QDate(2014, 3, 2), " ", "P")->field, Refusal::Field::Authoriser);
    EXPECT_EQ(checkNewDayPermission(QDate(2014, 3, 1), QDate(2014, 3, 2), "00000002", "")->field,
              Refusal::Field::Concept);

    AsisteRow review = leaveDay(QDate(2014, 3, 3), "M");
    // The padded "xx" must still be recognised as a day of leave, or the 3rd would be missing from
    // the repeated dates below.
    review.hora = QStringLiteral("xx      "); // as the punch review writes it
    const QList<AsisteRow> rows = {review, leaveDay(QDate(2014, 3, 4), "V"), punch(QDate(2014, 3, 5), "08:00:00")};
    EXPECT_EQ(repeatedDates(rows, QDate(2014, 3, 1), QDate(2014, 3, 31)),
              (QList<QDate>{QDate(2014, 3, 3), QDate(2014, 3, 4)}));
    // Dates passed as the last argument belong to the block being changed and are not reported as
    // repeated.
    EXPECT_EQ(repeatedDates(rows, QDate(2014, 3, 1), QDate(2014, 3, 31), {QDate(2014, 3, 3)}),
              (QList<QDate>{QDate(2014, 3, 4)}));
}

TEST(HourSums, PermissionHoursAndCompensation)
{
    // 1:30, 12:00 and 0:45 add up to 14:15. An end of 27:00 runs past midnight, and the third
    // permission counts in full although it lies within the second.
    const QList<HourPermission> permissions = {{kDay, "09:00", "10:30", "P"}, {kDay, "15:00", "27:00", "P"},
                                               {kDay, "16:00", "16:45", "P"}};
    EXPECT_EQ(permissionHours(permissions), "14:15:00");
    EXPECT_EQ(hoursText(0, true), "00:00:00");
    // Hours are not wrapped at 24, and false leaves the seconds off.
    EXPECT_EQ(hoursText(125 * 3600 + 60, false), "125:01");

    QHash<QString, ScheduleHours> schedules;
    ScheduleHours varied;
    varied.kind = "V";
    // The same eight hours on every weekday, so the scheduled total depends only on which days
    // count.
    for (QString &h : varied.dayHours)
        h = "08:00";
    schedules.insert("01", varied);
    const QDate monday(2014, 3, 10), tuesday(2014, 3, 11), wednesday(2014, 3, 12), friday(2014, 3, 14);
    const QList<AsisteRow> rows = {
        punch(monday, "08:00:00"), punch(monday, "12:00:00"), punch(monday, "13:00:00"), punch(monday, "17:30:00"),
        punch(monday, "18:00:00"),                             // unpaired: nothing
        punch(tuesday, "08:00:00"), punch(tuesday, "10:00:00"), // a holiday: worked, not scheduled
        leaveDay(wednesday, "V"),                               // a vacation day: not scheduled
        punch(friday, "09:00:00"), punch(friday, "10:00:00")};
    const Compensation c = compensation(rows, {tuesday}, schedules);
    // Monday 4:00 and 4:30, the holiday 2:00 and Friday 1:00: 11:30 hours, or 41400 seconds. The
    // fifth punch of Monday has no partner and adds nothing.
    EXPECT_EQ(c.worked, (4 * 60 + 4 * 60 + 30 + 2 * 60 + 60) * 60);
    EXPECT_EQ(c.scheduled, 2 * 8 * 3600); // Monday and Friday
}

TEST(VacationListingLines, OneLinePerEmployeeSpanningAllHisDays)
{
    QList<VacationDay> days;
    // The gap from the 6th to the 19th does not split the line: the span runs from 3 to 22 March
    // while the count stays at six.
    for (int d : {3, 4, 5, 20, 21, 22})
        days.append({"00000001", "ANA", "11111111", QDate(2014, 3, d)});
    days.append({"00000002", "LUIS", "22222222", QDate(2014, 3, 10)});
    NoProgress progress;
    const QList<QVariantList> lines = vacationLines(days, progress);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], (QVariantList{"00000001", "ANA", "11111111", "Desde el 03/03/2014 Hasta el 22/03/2014", "   6",
                                      QString()}));
    EXPECT_EQ(lines[1].at(3), QVariant("Desde el 10/03/2014 Hasta el 10/03/2014"));
    EXPECT_EQ(lines[1].at(4), QVariant("   1"));
    EXPECT_TRUE(vacationLines({}, progress).isEmpty());
}

} // namespace
