/*
 * Runs the store against real asiste and incidencia tables: rows made by the leave writers are
 * inserted, read back and sorted by kind with the readers. SetUp recreates both tables for each
 * test, so no test sees the rows of another. The primary key of person, date and hora decides
 * which rows may share a day. A refused leave row shows as a false result and one "stop" box.
 */
#include "LeaveRows.h"
#include "LeaveStore.h"
#include "DatabaseSuite.h"
#include "SchemaTables.h"
#include "db/TModulo.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// The apostrophe would end an SQL literal if it were not escaped. At 17 characters the name fits
// nombre, so it must come back whole.
const LeaveEmployee kEmployee{"00000001", QStringLiteral("O'BRIEN PEÑA, ANA"), "12345678", "EMP01", "GRU01", "01"};

class LeaveStoreTest : public test::DatabaseSuite<LeaveStoreTest> {
public:
    static constexpr const char *kPrefix = "leave";

protected:
    void SetUp() override
    {
        // The base must run first, since db is used below. A skip raised there only leaves the
        // base method, so it has to be tested again here before touching the database.
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        test::createTable(*db, "asiste", "MyISAM");
        test::createTable(*db, "incidencia", "MyISAM");
    }
};

TEST_F(LeaveStoreTest, LeaveRowsAreWrittenInOneStatementAndReadBack)
{
    TModulo modulo;
    LeaveStore store(modulo);
    ASSERT_TRUE(store.insertRows(vacationRows(kEmployee, QDate(2014, 9, 1), QDate(2014, 9, 15))));
    ASSERT_TRUE(store.insertRows({reviewLeaveRow(kEmployee, QDate(2014, 9, 16), "D")}));
    ASSERT_TRUE(store.insertRows({hourPermissionRow(kEmployee, QDate(2014, 9, 17), "H", "08:00", "10:00")}))
        << (boxes.boxes().isEmpty() ? std::string() : boxes.boxes().last().text.toStdString());
    // Three rows now share the 17th, because 08:00, 08:00:00 and 09:00:00 are different keys. The
    // 09:00:00 punch is annulled and must not be read back, which leaves 18 rows.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, control) VALUES ('00000001','2014-09-17','08:00:00',''),"
             " ('00000001','2014-09-17','09:00:00','XX')");

    const auto rows = store.rowsOf("00000001", QDate(2014, 9, 1), QDate(2014, 9, 30));
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 18); // 15 vacation days, one leave day, one hour permission, one punch
    int vacation = 0, permission = 0, hour = 0, punch = 0;
    for (const AsisteRow &r : *rows) {
        // Each reader's bool adds 0 or 1, so the four totals also show that no kind was taken for
        // another.
        vacation += isVacationDay(r.hora, r.estado);
        permission += isDayPermission(r.hora, r.estado);
        hour += isHourPermission(r.hora, r.atiempo);
        punch += isRealPunch(r.hora, r.atiempo);
    }
    EXPECT_EQ(vacation, 15);
    EXPECT_EQ(permission, 1);
    EXPECT_EQ(hour, 1);
    EXPECT_EQ(punch, 1);
    EXPECT_EQ(rows->first().nombre, kEmployee.name); // the apostrophe is kept
    EXPECT_EQ(boxes.count("stop"), 0);
}

TEST_F(LeaveStoreTest, TheKeyRefusesASecondLeaveRowOfADay)
{
    TModulo modulo;
    LeaveStore store(modulo);
    ASSERT_TRUE(store.insertRows(vacationRows(kEmployee, QDate(2014, 9, 1), QDate(2014, 9, 2))));
    // The 2nd already has a row with hora xx, so the new xx row hits the same key, and the stored
    // V must survive.
    EXPECT_FALSE(store.insertRows(dayPermissionRows(kEmployee, "P", QDate(2014, 9, 2), QDate(2014, 9, 3))));
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_EQ(db->scalar("SELECT estado FROM asiste WHERE fecha = '2014-09-02'").toString(), "V");
}

TEST_F(LeaveStoreTest, NotesOfADayAreSharedAndReplaced)
{
    TModulo modulo;
    LeaveStore store(modulo);
    const QDate day(2014, 9, 17);
    // An optional holding false is still true as a condition, so the whole value is compared.
    EXPECT_EQ(store.hasNote(kEmployee.code, day), std::optional<bool>(false));
    ASSERT_TRUE(store.insertNote(hourPermissionNote(kEmployee, day, "H", "Jefe de area", "ADMIN")));
    EXPECT_EQ(store.hasNote(kEmployee.code, day), std::optional<bool>(true));
    ASSERT_TRUE(store.replaceNoteText(kEmployee.code, day, "Gerente"));
    EXPECT_EQ(db->scalar("SELECT descripcio FROM incidencia WHERE fecha = '2014-09-17'").toString(), "Gerente");
    EXPECT_FALSE(store.insertNote(vacationNote(kEmployee, day, "otro"))); // one note per day
}

} // namespace
