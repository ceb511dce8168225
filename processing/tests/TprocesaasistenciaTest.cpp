/*
 * Runs the attendance form over the week of 8 to 14 September 2014 and checks the day records it
 * leaves in the work table bpasiste. A test sets the dates, and if wanted a document number, on
 * the form and calls mProcesar; only then does it read the table through record or records. The
 * asserts on mProcesar stop a test early, because the later checks would otherwise read a table
 * that was not built.
 */
#include "FormScreenshot.h"
#include "PeriodFixture.h"
#include "Tprocesaasistencia.h"
#include "worktables/RowFields.h"
#include "worktables/WorkTables.h"

#include <QApplication>
#include <QDir>

using namespace velmor;

namespace {

class TprocesaasistenciaTest : public test::PeriodFixture {
protected:
    // One row together with the lookup that finds its fields by name. Text is trimmed so that
    // expected values can be written without padding.
    struct Record {
        RowFields fields;
        QVariantList row;
        QString text(const char *name) const { return fields.text(row, name).trimmed(); }
        double number(const char *name) const { return fields.number(row, name); }
    };

    // Returns the first row whose trimmed code and start day both match. A missing table also
    // fails the test, so an expected absence of a record cannot pass merely because nothing was
    // built.
    std::optional<Record> record(const QString &person, const QDate &day)
    {
        const auto table = readWorkTable("bpasiste");
        EXPECT_TRUE(table.has_value());
        if (!table)
            return std::nullopt;
        const RowFields f(table->names);
        for (const QVariantList &r : table->rows)
            if (f.text(r, "codperson").trimmed() == person && f.date(r, "fechain") == day)
                return Record{f, r};
        return std::nullopt;
    }

    // An unreadable table gives -1, which keeps it apart from an empty one, 0.
    int records() const
    {
        const auto table = readWorkTable("bpasiste");
        return table ? int(table->rows.size()) : -1;
    }
};

TEST_F(TprocesaasistenciaTest, BuildsTheDayRecordsWithLatenessOvertimeAndPay)
{
    // Ana works late on Saturday.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo, equipo) VALUES"
             " ('00000001','2014-09-13','08:00:00','01','2'), ('00000001','2014-09-13','12:00:00','01','2'),"
             " ('00000001','2014-09-13','13:00:00','01','2'), ('00000001','2014-09-13','20:30:00','01','2')");
    Tprocesaasistencia form;
    form.dFechai = QDate(2014, 9, 8);
    form.dFechaf = QDate(2014, 9, 14);
    ASSERT_TRUE(form.mProcesar());
    EXPECT_TRUE(boxes.boxes().isEmpty());

    const auto monday = record("00000001", QDate(2014, 9, 8));
    ASSERT_TRUE(monday.has_value());
    EXPECT_EQ(monday->text("dia"), "Lun");
    EXPECT_EQ(monday->text("marca1"), "08:05");
    EXPECT_EQ(monday->text("marca4"), "17:00");
    // From 08:05 to 17:00 is 8:55, and less a one-hour break 07:55: five minutes short of the
    // scheduled 08:00, the same five that bptardanza reports.
    EXPECT_EQ(monday->text("chorastrab"), "07:55");
    EXPECT_EQ(monday->text("horasdia"), "08:00");
    EXPECT_EQ(monday->text("tardanza"), "S");
    EXPECT_EQ(monday->text("bptardanza"), "00:05");
    EXPECT_EQ(monday->text("chorasextr"), "00:00");

    const auto saturday = record("00000001", QDate(2014, 9, 13));
    ASSERT_TRUE(saturday.has_value());
    // Saturday's punches give 4:00 and 7:30, together 11:30. The 3:30 above eight hours is split
    // into 2:00 at the first rate and 1:30 at the second.
    EXPECT_EQ(saturday->text("bphoraext1"), "02:00");
    EXPECT_EQ(saturday->text("bphoraext2"), "01:30");
    EXPECT_EQ(saturday->text("zfnumero"), "2");
    // Day rate 1500 / 30 = 50, hour rate 6.25.
    EXPECT_NEAR(saturday->number("sueldohora"), 6.25, 0.001);
    // 15.625 for the first band; the second gives 12.656.
    EXPECT_NEAR(saturday->number("valhoraex1"), 2 * 6.25 * 1.25, 0.001);
    EXPECT_NEAR(saturday->number("valhoraex2"), 1.5 * 6.25 * 1.35, 0.001);

    // Luis's holiday night: its morning punch closes the day before, and every hour is
    // paid double.
    const auto holiday = record("00000002", QDate(2014, 9, 12));
    ASSERT_TRUE(holiday.has_value());
    EXPECT_EQ(holiday->text("marca2"), "06:00");
    // The record is found under the 12th, the day the night starts, though it ends on the 13th.
    EXPECT_EQ(holiday->fields.value(holiday->row, "fechafin").toDate(), QDate(2014, 9, 13));
    EXPECT_TRUE(holiday->fields.value(holiday->row, "bplferiado").toBool());
    EXPECT_TRUE(holiday->fields.value(holiday->row, "lmarca2").toBool()); // on the next day
    EXPECT_EQ(holiday->text("bphoraext3"), "08:00");
    EXPECT_EQ(holiday->text("observacio"), "Feriado Regional");
    EXPECT_NEAR(holiday->number("valhoraex3"), 8 * 5 * 2.0, 0.001);
    // A night on a working day: eight scheduled hours (22:00-06:00), no overtime.
    const auto night = record("00000002", QDate(2014, 9, 8));
    ASSERT_TRUE(night.has_value());
    EXPECT_EQ(night->text("horasdia"), "08:00");
    EXPECT_EQ(night->text("chorasextr"), "00:00");
    // The first day's morning punch of the night before the period is not read.
    EXPECT_FALSE(record("00000002", QDate(2014, 9, 7)).has_value());
}

TEST_F(TprocesaasistenciaTest, TheSelectionChoosesTheStaff)
{
    Tprocesaasistencia form;
    form.dFechai = QDate(2014, 9, 8);
    form.dFechaf = QDate(2014, 9, 14);
    form.cDni = "22222222";
    ASSERT_TRUE(form.mProcesar());
    EXPECT_EQ(records(), 6); // Luis's six nights
    // The first test finds Ana on this same day, so her absence here comes from the selection.
    EXPECT_FALSE(record("00000001", QDate(2014, 9, 8)).has_value());
}

TEST_F(TprocesaasistenciaTest, Screenshot)
{
    Tprocesaasistencia form;
    EXPECT_THAT(velmor::test::saveScreenshot(form, QStringLiteral("Tprocesaasistencia")), testing::IsEmpty());
}

} // namespace
