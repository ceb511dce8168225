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
        db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-07-28','Fiestas Patrias'),('2014-07-29','Fiestas'),"
                 "('2014-12-25','Navidad')");
        db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N'),('D','Descanso Medico','DM','D',' ')");
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso3, salida3, thorario, corteds, lunes,"
                 " lunes1, hordom, descanso) VALUES ('01','08:00','12:00','13:00','17:00','N','05:00','','','',' DO_'),"
                 "('02','22:00','06:00','','','V','12:00','22:00','06:00','00:00','')");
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
    EXPECT_EQ(day->descanso.trimmed(), "DO_");
    EXPECT_FALSE(day->crossesMidnight(QDate(2014, 9, 8)));
    const Schedule *varied = schedules->find("02");
    ASSERT_NE(varied, nullptr);
    EXPECT_TRUE(varied->crossesMidnight(QDate(2014, 9, 8)));   // Monday 22:00-06:00
    EXPECT_FALSE(varied->crossesMidnight(QDate(2014, 9, 9)));  // nothing on Tuesday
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
    const auto his = store.roster(QDate(2014, 9, 1), QDate(2014, 9, 30), "00000002");
    ASSERT_TRUE(his.has_value());
    EXPECT_EQ(his->all().size(), 1);
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(CalendarStoreTest, AFailedQueryGivesNoValue)
{
    db->exec("RENAME TABLE feriado TO feriado_away");
    TModulo modulo;
    CalendarStore store(modulo);
    EXPECT_FALSE(store.holidays(QDate(2014, 1, 1), QDate(2014, 12, 31)).has_value());
    EXPECT_EQ(boxes.count("stop"), 1);
    db->exec("RENAME TABLE feriado_away TO feriado");
    EXPECT_TRUE(store.holidays(QDate(2014, 1, 1), QDate(2014, 12, 31)).has_value());
}

} // namespace
