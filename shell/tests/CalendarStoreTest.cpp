/*
 * Checks CalendarStore against a real database: holidays, concepts, schedules and the roster are
 * loaded from a few prepared rows and compared with what those rows should give. A failed query
 * must give no value and one "stop" box. The last test reads the roster in two ways and requires
 * equal results, down to the difference between null and empty text. The tables are shared, so a
 * test that renames or alters one puts it back at its end.
 */
#include "DatabaseSuite.h"
#include "SchemaTables.h"
#include "db/TModulo.h"
#include "time/CalendarStore.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

class CalendarStoreTest : public test::DatabaseSuite<CalendarStoreTest> {
public:
    static constexpr const char *kPrefix = "calendar";

    static void prepareDatabase(test::TestDatabase &database)
    {
        test::TestDatabase *db = &database;
        for (const char *table : {"feriado", "gconceptos", "horario", "tareos"})
            test::createTable(*db, table);
        // The holiday of the 29th lies one day past the range asked for below, so it shows whether
        // the end of the range is respected.
        db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-07-28','Fiestas Patrias'),('2014-07-29','Fiestas'),"
                 "('2014-12-25','Navidad')");
        // V goes in before D on purpose: finding D first later proves that the load sorts by code.
        db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N'),('D','Descanso Medico','DM','D',' ')");
        // Schedule 01 has a plain day with a break. Schedule 02 has hours under Monday only, 22:00
        // to 06:00, so the weekday decides whether it crosses midnight.
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso3, salida3, thorario, corteds, lunes,"
                 " lunes1, hordom, descanso) VALUES ('01','08:00','12:00','13:00','17:00','N','05:00','','','',' DO_'),"
                 "('02','22:00','06:00','','','V','12:00','22:00','06:00','00:00','')");
        // Three rows fall in September, two for the first person and one for the second; the
        // October row must be left out of a September roster.
        db->exec("INSERT INTO tareos (codperson, fecha, ing1, sal1, horario, codcic1, tft) VALUES"
                 " ('00000001','2014-09-08','22:00','06:00','02','CIC0001','00:10'),"
                 " ('00000001','2014-09-09','','','01','',' '),"
                 " ('00000002','2014-09-08','08:00','17:00','01','',' '),"
                 " ('00000001','2014-10-01','08:00','17:00','01','',' ')");
    }
};

TEST_F(CalendarStoreTest, LoadsTheLookupTablesOfARun)
{
    TModulo modulo;
    CalendarStore store(modulo);

    // The last day of the range is a holiday itself, so finding it shows that the end is included.
    const auto holidays = store.holidays(QDate(2014, 7, 1), QDate(2014, 7, 28));
    ASSERT_TRUE(holidays.has_value());
    EXPECT_EQ(holidays->holidays().size(), 1); // only those of the range
    EXPECT_EQ(FFERIADO(*holidays, QDate(2014, 7, 28)).name, "Fiestas Patrias");
    EXPECT_FALSE(FFERIADO(*holidays, QDate(2014, 7, 29)).found);

    const auto concepts = store.concepts();
    ASSERT_TRUE(concepts.has_value());
    ASSERT_EQ(concepts->all().size(), 2);
    EXPECT_EQ(concepts->all()[0].code, "D"); // code order
    EXPECT_EQ(VTIP(*concepts, "V"), "VAC");

    const auto schedules = store.schedules();
    ASSERT_TRUE(schedules.has_value());
    const Schedule *day = schedules->find("01");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->salida3, "17:00");
    EXPECT_EQ(day->corteds, "05:00");
    // The value was inserted with a leading blank, hence the trim before comparing.
    EXPECT_EQ(day->descanso.trimmed(), "DO_");
    EXPECT_FALSE(day->crossesMidnight(QDate(2014, 9, 8)));
    const Schedule *varied = schedules->find("02");
    ASSERT_NE(varied, nullptr);
    EXPECT_TRUE(varied->crossesMidnight(QDate(2014, 9, 8)));   // Monday 22:00-06:00
    EXPECT_FALSE(varied->crossesMidnight(QDate(2014, 9, 9)));  // nothing on Tuesday
    // Sunday is at index 0 of the week's hours.
    EXPECT_EQ(varied->weekHours[0], "00:00");                  // hordom

    const auto roster = store.roster(QDate(2014, 9, 1), QDate(2014, 9, 30));
    ASSERT_TRUE(roster.has_value());
    EXPECT_EQ(roster->all().size(), 3);
    const RosterDay *night = roster->find("00000001", QDate(2014, 9, 8));
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(night->crossesMidnight());
    EXPECT_EQ(night->codcic[0], "CIC0001");
    EXPECT_EQ(night->tft, "00:10");
    EXPECT_EQ(roster->find("00000001", QDate(2014, 10, 1)), nullptr); // outside the range
    // The same range with a person given keeps that person's single row out of the three.
    const auto his = store.roster(QDate(2014, 9, 1), QDate(2014, 9, 30), "00000002");
    ASSERT_TRUE(his.has_value());
    EXPECT_EQ(his->all().size(), 1);
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(CalendarStoreTest, AFailedQueryGivesNoValue)
{
    // With its table renamed away the holiday query has to fail. The check that follows is an
    // EXPECT, so a failure there still lets the table get its name back.
    db->exec("RENAME TABLE feriado TO feriado_away");
    TModulo modulo;
    CalendarStore store(modulo);
    EXPECT_FALSE(store.holidays(QDate(2014, 1, 1), QDate(2014, 12, 31)).has_value());
    EXPECT_EQ(boxes.count("stop"), 1);
    db->exec("RENAME TABLE feriado_away TO feriado");
    // The same store object is asked again, which shows that one failure does not stop later
    // queries.
    EXPECT_TRUE(store.holidays(QDate(2014, 1, 1), QDate(2014, 12, 31)).has_value());
}

} // namespace

namespace {
// Every value of the days, a null text marked apart from an empty one.
QStringList flattened(const QList<RosterDay> &days)
{
    QStringList out;
    // QString compares a null text equal to an empty one, so without the marker a NULL read as ""
    // would pass unnoticed.
    const auto text = [&out](const QString &t) { out << (t.isNull() ? QStringLiteral("<null>") : t); };
    for (const RosterDay &d : days) {
        text(d.person);
        out << (d.date.isValid() ? d.date.toString(Qt::ISODate) : QStringLiteral("<no date>"));
        for (int i = 0; i < 8; ++i) {
            text(d.ing[i]);
            text(d.sal[i]);
            text(d.codesc[i]);
            text(d.codcic[i]);
            text(d.codmat[i]);
            text(d.codsec[i]);
        }
        for (const QString *t : {&d.horas, &d.horario, &d.estado, &d.tft, &d.tet})
            text(*t);
    }
    return out;
}
} // namespace

TEST_F(CalendarStoreTest, TheRosterReadRowByRowHoldsTheValuesOfItsRowsAsQuerySelectGivesThem)
{
    // An older table may hold NULLs; codes with accents, blanks and empty values.
    db->exec("CREATE TABLE tareos_kept LIKE tareos");
    // The copy keeps the original structure and rows, so the altered table can simply be dropped
    // afterwards.
    db->exec("INSERT INTO tareos_kept SELECT * FROM tareos");
    db->exec("ALTER TABLE tareos MODIFY ing2 CHAR(5) NULL, MODIFY codcic2 CHAR(7) NULL, MODIFY tet VARCHAR(5) NULL");
    TModulo modulo;
    // The first row puts NULL in the three columns just opened to it and an empty text in codcic1;
    // the second is nearly all empty, with a code that starts with a blank.
    ASSERT_TRUE(modulo.QueryDATA(
        "INSERT INTO tareos (codperson, fecha, ing1, sal1, ing2, horario, codesc1, codcic1, codcic2, codmat1, codsec1,"
        " tft, tet) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?),(?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {"0000000ñ", "2014-09-10", "08:00", "17:00", QVariant(), "01", QStringLiteral("ÁÉÍ"), "", QVariant(),
         QStringLiteral("Müñoz"), " 7", "", QVariant(), " 8", "2014-09-11", "", "", "", "", "", "", "", "", "", " ",
         QStringLiteral("€")}));
    CalendarStore store(modulo);
    const QDate first(2014, 9, 1), last(2014, 9, 30);
    const auto all = store.roster(first, last);
    // A blank sorts before the digits and Ñ after them, so this range takes " 8", both rows of
    // 00000001 and the one of 00000002, four in all, and leaves out 0000000ñ.
    const auto range = store.roster(first, last, QStringLiteral(" 8"), QStringLiteral("00000002"));
    ASSERT_TRUE(all && range);
    const QStringList columns = RosterDay::columns();
    const QString select = QStringLiteral("SELECT %1 FROM tareos WHERE fecha >= ? AND fecha <= ?%2 ORDER BY codperson, fecha");
    // The expected days are built from an ordinary select with the same columns, limits and order,
    // so any difference comes from the way the store reads its rows.
    const RosterSet allRows = RosterSet::fromRows(
        columns, modulo.QuerySELECT(select.arg(columns.join(", "), QString()), {"2014-09-01", "2014-09-30"}));
    const RosterSet rangeRows = RosterSet::fromRows(
        columns, modulo.QuerySELECT(select.arg(columns.join(", "), " AND codperson BETWEEN ? AND ?"),
                                    {"2014-09-01", "2014-09-30", " 8", "00000002"}));
    // Three prepared September rows and the two added here.
    EXPECT_EQ(all->all().size(), 5);
    EXPECT_EQ(flattened(all->all()), flattened(allRows.all()));
    EXPECT_EQ(range->all().size(), 4);
    EXPECT_EQ(flattened(range->all()), flattened(rangeRows.all()));
    // Stored with a small ñ and sought with a capital one: letter case must not hide the row.
    const RosterDay *accented = all->find(QStringLiteral("0000000Ñ"), QDate(2014, 9, 10));
    ASSERT_NE(accented, nullptr) << "found by the server's key";
    EXPECT_EQ(accented->codmat[0], QStringLiteral("Müñoz"));
    // ing2 was written as NULL and codcic1 as empty text, and each must come back as what it was.
    EXPECT_TRUE(accented->ing[1].isNull());
    EXPECT_FALSE(accented->codcic[0].isNull());
    EXPECT_EQ(boxes.count("stop"), 0);
    db->exec("DROP TABLE tareos");
    db->exec("RENAME TABLE tareos_kept TO tareos");
}
