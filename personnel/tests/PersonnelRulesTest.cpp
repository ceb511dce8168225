// The rules of the personnel records that need no database: codes, photo text, combo
// codes, memberships, list dates and the revision reports' week totals.

#include "EmployeeRecord.h"
#include "PersonnelStore.h"
#include "RevisionTotals.h"
#include "StaffListModel.h"
#include "StaffReports.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

TEST(EmployeeCodes, PaddingAndTheNextCode)
{
    // Codes have eight digits. Spaces around the number are dropped before the zeros are added, so
    // " 7 " does not keep its blanks, and a code of full length stays as it is.
    EXPECT_EQ(padEmployeeCode("42"), "00000042");
    EXPECT_EQ(padEmployeeCode(" 7 "), "00000007");
    EXPECT_EQ(padEmployeeCode("12345678"), "12345678");
    // No highest code means an empty table, and numbering then starts at 00000000. A highest code
    // of 0 is a different case and gives 00000001.
    EXPECT_EQ(nextEmployeeCode(std::nullopt), "00000000");
    EXPECT_EQ(nextEmployeeCode(41), "00000042");
    EXPECT_EQ(nextEmployeeCode(0), "00000001");
}

TEST(EmployeePhoto, TextLimitAndDecoding)
{
    // Each byte becomes two upper-case hex digits after "0x", so 2 bytes make 6 characters.
    EXPECT_EQ(photoText(QByteArray("\x01\xab", 2)), "0x01AB");
    // The two characters of "0x" are taken off and the rest halved, which gives the largest photo
    // whose text is exactly as long as the limit. One more character must no longer fit.
    const QByteArray atLimit = photoText(QByteArray((kPhotoTextLimit - 2) / 2, 'x'));
    EXPECT_EQ(atLimit.size(), kPhotoTextLimit);
    EXPECT_TRUE(photoTextFits(atLimit));
    EXPECT_FALSE(photoTextFits(atLimit + "0"));
    EXPECT_EQ(decodePhoto("0x01AB"), QByteArray("\x01\xab", 2));
    // Only the shown part of a very long text is decoded.
    const QByteArray huge = "0x" + QByteArray(kPhotoShownLimit + 100, 'A');
    // The limit counts hex digits, and two digits make a byte, so the decoded part has half as
    // many bytes. The 100 extra digits are left out.
    EXPECT_EQ(decodePhoto(huge).size(), kPhotoShownLimit / 2);
}

TEST(EmployeeCombos, CodesOfTheChosenItems)
{
    EXPECT_EQ(catalogueComboCode("EMPRESA UNO          EMP01"), "EMP01");
    // The code is not simply the last word of the item, or "No Definido" would give "Definido".
    EXPECT_EQ(catalogueComboCode("No Definido"), "");
    EXPECT_EQ(scheduleComboCode("01      08:00   NORMAL    SA_DO"), "01");
    // An undefined schedule gives two blanks, while an undefined catalogue item gives an empty
    // text. Code that tests for "nothing chosen" has to tell the two apart.
    EXPECT_EQ(scheduleComboCode("No Definido"), "  ");
    // N is written out as NORMAL and followed by the last field. V becomes VARIADO and that field
    // is left out, even though it is given as "SA" in the second example.
    EXPECT_EQ(scheduleItemText({"01", "08:00", "N", "SA_DO"}), "01      08:00   NORMAL    SA_DO");
    EXPECT_EQ(scheduleItemText({"02", "07:00", "V", "SA"}), "02      07:00   VARIADO");
    const QStringList entries = {"UNO   EMP01", "DOS   EMP02"};
    EXPECT_EQ(catalogueIndex(entries, "EMP02"), 1);
    // An unknown code gives -1, so a caller has to test for it before using the result as a
    // position.
    EXPECT_EQ(catalogueIndex(entries, "EMP09"), -1);
}

TEST(EmployeeMembership, WhatASaveWrites)
{
    struct Case {
        bool stored, oldTriple, newTriple;
        MembershipChange expected;
    };
    // The old triple decides first: if it is not there, the save inserts, even when the new triple
    // already exists. With the old one present, the new one decides between Move and Keep.
    for (const Case c : {Case{false, false, false, MembershipChange::Insert},
                         Case{true, false, false, MembershipChange::Insert},
                         Case{true, false, true, MembershipChange::Insert},
                         Case{true, true, false, MembershipChange::Move},
                         Case{true, true, true, MembershipChange::Keep}})
        EXPECT_EQ(membershipChange(c.stored, c.oldTriple, c.newTriple), c.expected)
            << c.stored << c.oldTriple << c.newTriple;
}

TEST(StaffListDates, DayAndMonthName)
{
    // The list shows no year and no zero before the day, so 1980-03-05 becomes "5 de Marzo".
    EXPECT_EQ(listDateText(QDate(1980, 3, 5)), "5 de Marzo");
    EXPECT_EQ(listDateText(QDate(2001, 9, 30)), "30 de Setiembre");
    EXPECT_EQ(listDateText(QDate(2001, 12, 1)), "1 de Diciembre");
    // A missing date gives an empty text, not a made-up day.
    EXPECT_EQ(listDateText(QVariant()), "");
}

TEST(RevisionList, ObservationColours)
{
    EXPECT_EQ(observationColour(""), ObservationColour::Plain);
    EXPECT_EQ(observationColour("DESCANSO"), ObservationColour::Blue);
    // A leading blank, lower case and the abbreviation still count as a rest day, so the
    // observation is not compared letter for letter as it was stored.
    EXPECT_EQ(observationColour(" desc."), ObservationColour::Blue);
    EXPECT_EQ(observationColour("FALTA"), ObservationColour::Red);
}

TEST(RevisionRules, CodesChooseTheRule)
{
    struct Case {
        const char *code;
        bool known;
        RevisionRule rule;
    };
    // The codes are matched whatever their case. MPERR005 looks like its neighbours but belongs to
    // no rule, so the number alone does not make a code known.
    for (const Case c : {Case{"MPERR001", true, RevisionRule::A}, Case{"mperr002", true, RevisionRule::A},
                         Case{"MPERR003", true, RevisionRule::A}, Case{"MPERRE01", true, RevisionRule::B},
                         Case{"MPERR004", true, RevisionRule::C}, Case{"MPERR005", false, RevisionRule::A}}) {
        RevisionRule rule = RevisionRule::A;
        EXPECT_EQ(revisionRuleOf(c.code, &rule), c.known) << c.code;
        // For an unknown code only the return value has a meaning, so the rule is not compared.
        if (c.known) {
            EXPECT_EQ(rule, c.rule) << c.code;
        }
    }
}

// A revision day with the columns the rules read.
struct Day {
    const char *dia;
    // The defaults describe a full working day of eight hours without lateness, so a test names
    // only what differs. The values are given by position, so the order of these members is part
    // of how the tests below are written.
    QString tardanza = "00:00", horalab = "08:00", horas = "08:00", horasextra = "00:00";
    QString descanso = "N", feriado = "N";
};

class RevisionTotalsTest : public ::testing::Test {
protected:
    const QStringList &columns = PersonnelStore::revisionColumns();
    QVariantList row(const Day &d) const
    {
        QVariantList r(kRevisionColumns, QString());
        // The name must be one of the columns: indexOf gives -1 for any other, which is not a
        // valid position in the row.
        auto set = [&](const char *name, const QString &v) { r[columns.indexOf(QLatin1String(name))] = v; };
        set("dia", QString::fromLatin1(d.dia));
        set("tardanza", d.tardanza);
        set("horalab", d.horalab);
        set("horas", d.horas);
        set("horasextra", d.horasextra);
        set("descanso", d.descanso);
        set("feriado", d.feriado);
        set("marca20", "");
        return r;
    }
    QList<QVariantList> rows(const QList<Day> &days) const
    {
        QList<QVariantList> out;
        for (const Day &d : days)
            out.append(row(d));
        // Adds the working fields that the totals are written to. They start as copies of marca20,
        // which row() leaves empty, so a field without a total reads as empty here.
        return withWorkFields(out, columns);
    }
    // Positions count from 1, so 137 reads index 136. A position past the end gives an empty text,
    // because value() returns an empty variant there.
    static QString at(const QVariantList &r, int position) { return r.value(position - 1).toString(); }
};

TEST_F(RevisionTotalsTest, TheColumnsAndWorkingFields)
{
    EXPECT_EQ(columns.size(), kRevisionColumns);
    EXPECT_EQ(columns.first(), "codigo");
    EXPECT_EQ(columns.last(), "comseguro");
    QVariantList r(kRevisionColumns, QString());
    // Only marca20 is filled, so a "19:00" in the last field can have come from nowhere else.
    r[columns.indexOf("marca20")] = "19:00";
    const auto extended = withWorkFields({r}, columns);
    ASSERT_EQ(extended.first().size(), kRevisionColumns + kRevisionWorkFields);
    EXPECT_EQ(extended.first().last(), "19:00");
}

TEST_F(RevisionTotalsTest, RuleAWeeksCloseOnSundayAndTheLastRowCarriesTheGrandTotals)
{
    // Friday to Sunday close the first week: 00:10 + 00:05 + 00:00 late is 00:15, 08:00 + 08:00
    // due is 16:00, and 08:00 + 08:00 + 02:00 worked is 18:00. Monday is a week of its own with
    // 00:20. The grand totals are then 00:15 + 00:20 = 00:35 late and 18:00 + 08:00 = 26:00
    // worked.
    auto r = rows({{"VIE", "00:10"}, {"SAB", "00:05"}, {"DOM", "00:00", "", "02:00"}, {"LUN", "00:20"}});
    r[2][columns.indexOf("descanso")] = "S";
    applyRevisionTotals(r, columns, RevisionRule::A);
    EXPECT_EQ(at(r[0], 137), "1");
    EXPECT_EQ(at(r[2], 137), "1");
    // The week number goes up on the day after Sunday, so Sunday itself still belongs to the week
    // it closes.
    EXPECT_EQ(at(r[3], 137), "2");
    // The rest day's horalab is emptied and adds nothing.
    EXPECT_EQ(r[2][columns.indexOf("horalab")].toString(), "");
    EXPECT_EQ(at(r[2], 138), "00:15");
    EXPECT_EQ(at(r[2], 139), "16:00");
    EXPECT_EQ(at(r[2], 140), "18:00");
    EXPECT_EQ(at(r[0], 138), ""); // a plain day keeps the copies of marca20
    EXPECT_EQ(at(r[3], 138), "00:20");
    EXPECT_EQ(at(r[3], 145), "00:35"); // grand totals
    EXPECT_EQ(at(r[3], 147), "26:00");
}

TEST_F(RevisionTotalsTest, APeriodEndingOnSundayCountsThatWeekOnce)
{
    auto r = rows({{"SAB", "00:10"}, {"DOM", "00:05"}});
    applyRevisionTotals(r, columns, RevisionRule::A);
    EXPECT_EQ(at(r[1], 138), "00:15");
    // Here the Sunday is also the last row, so closing the week and closing the period meet.
    // Adding the week twice would give 00:30 instead of 00:15, and 32:00 due instead of 16:00.
    EXPECT_EQ(at(r[1], 145), "00:15");
    EXPECT_EQ(at(r[1], 146), "16:00");
}

TEST_F(RevisionTotalsTest, WithoutASundayTheLastRowHoldsTheWeekAndTheGrandTotals)
{
    auto r = rows({{"LUN"}, {"MAR"}, {"MIE"}});
    for (auto &day : r)
        day[columns.indexOf("tar1")] = "00:01", day[columns.indexOf("tar3")] = "00:02";
    applyRevisionTotals(r, columns, RevisionRule::C);
    EXPECT_EQ(at(r[2], 138), "00:09");
    EXPECT_EQ(at(r[2], 139), "24:00");
    // Under this rule the grand totals start at position 141, not at 145 as under rule A. With a
    // single open week they equal the week's totals.
    EXPECT_EQ(at(r[2], 141), "00:09");
    EXPECT_EQ(at(r[2], 143), "24:00");
}

TEST_F(RevisionTotalsTest, RuleBCutsTheDayToItsSchedule)
{
    struct Case {
        const char *entrada, *salida;
        const char *m1, *m2, *m3, *m4;
        const char *first, *last;   // marca1 and the last punch's field afterwards
        const char *lastField;
        const char *tardanza, *horas;
    };
    // In the first case 07:50 counts from 08:00 and 18:30 up to 18:00, so 4 + 5 hours make 09:00.
    // In the second, 08:15 is 15 minutes late and 03:45 + 04:00 make 07:45. In the third, an exit
    // time of 00:00 sets no upper limit, so 19:00 stays and the day has 10:00. In the fourth there
    // are two punches, so the exit is cut in marca2.
    const Case cases[] = {
        {"08:00", "18:00", "07:50", "12:00", "13:00", "18:30", "08:00", "18:00", "marca4", "00:00", "09:00"},
        {"08:00", "18:00", "08:15", "12:00", "13:00", "17:00", "08:15", "17:00", "marca4", "00:15", "07:45"},
        {"08:00", "00:00", "07:30", "12:00", "13:00", "19:00", "08:00", "19:00", "marca4", "00:00", "10:00"},
        {"08:00", "17:00", "08:00", "17:30", "", "", "08:00", "17:00", "marca2", "00:00", "09:00"},
    };
    for (const Case &c : cases) {
        // The row is made as wide as withWorkFields would make it, because the rules run on
        // extended rows.
        QVariantList r(kRevisionColumns + kRevisionWorkFields, QString());
        auto set = [&](const char *name, const char *v) { r[columns.indexOf(QLatin1String(name))] = QString::fromLatin1(v); };
        set("entrada", c.entrada);
        set("salida", c.salida);
        set("marca1", c.m1);
        set("marca2", c.m2);
        set("marca3", c.m3);
        set("marca4", c.m4);
        cutDayToSchedule(r, columns);
        auto get = [&](const char *name) { return r[columns.indexOf(QLatin1String(name))].toString(); };
        EXPECT_EQ(get("marca1"), c.first) << c.m1 << " " << c.m4;
        EXPECT_EQ(get(c.lastField), c.last) << c.m1 << " " << c.m4;
        EXPECT_EQ(get("tardanza"), c.tardanza) << c.m1 << " " << c.m4;
        EXPECT_EQ(get("horas"), c.horas) << c.m1 << " " << c.m4;
    }
}

TEST_F(RevisionTotalsTest, RuleBWithoutALaterPunchEmptiesTheDay)
{
    QVariantList r(kRevisionColumns + kRevisionWorkFields, QString());
    r[columns.indexOf("entrada")] = "08:00";
    r[columns.indexOf("marca1")] = "08:05";
    // Filled beforehand so that the empty fields afterwards show that the rule cleared them. With
    // a single punch there is no stretch of time to measure, and the result is empty, not 00:00.
    r[columns.indexOf("tardanza")] = "00:05";
    r[columns.indexOf("horas")] = "01:00";
    cutDayToSchedule(r, columns);
    EXPECT_EQ(r[columns.indexOf("tardanza")].toString(), "");
    EXPECT_EQ(r[columns.indexOf("horas")].toString(), "");
}

} // namespace
