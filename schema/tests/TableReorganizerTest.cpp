/*
 * Runs the table reorganisation on a newly created schema and checks both the result it returns
 * and the rows it leaves. The fixture creates the tables; a test then adds the rows it needs, sets
 * the answer for the message boxes and calls run(). The answer has to be set first, because the
 * question about optimising is asked during the run. Boxes and progress are recorded by the
 * fixture and examined afterwards.
 */
#include "SchemaTestSupport.h"
#include "TableReorganizer.h"

using namespace velmor;
using namespace velmor::schema;

namespace {

class TableReorganizerTest : public test::SchemaFixture {
protected:
    void SetUp() override
    {
        SchemaFixture::SetUp();
        // A skip raised in the base SetUp ends only that function, so it must be tested here
        // before the database is used.
        if (IsSkipped())
            return;
        for (const TableSpec &t : schemaTables())
            db->exec(createTableStatement(t, Shape::Current));
    }

    ReorganisationResult run()
    {
        // Each run has a new reorganizer, but the boxes and the bar belong to the fixture and
        // carry over between runs.
        TableReorganizer reorganizer(*modulo, tablesBar);
        return reorganizer.run();
    }
};

} // namespace

TEST_F(TableReorganizerTest, EveryEmployeeKeepsExactlyHisMainMembership)
{
    db->exec("INSERT INTO personal (codperson, gpempresa, gpgrupo, gpopcional) VALUES "
             "('00000001', 'E0001', 'G0001', 'O0001'), ('00000002', 'E0002', '', ''), "
             "('00000003', 'E0003', 'G0003', 'O0003')");
    // Only the first row equals its employee's main membership. The E0009 row, the G0002 row and
    // the row of 00000009, who is not in personal, are the three removals; 00000002 and 00000003
    // have no row yet and are the two additions.
    db->exec("INSERT INTO nivelpersonal (codperson, gpempresa, gpgrupo, gpopcion) VALUES "
             "('00000001', 'E0001', 'G0001', 'O0001'), ('00000001', 'E0009', 'G0009', 'O0009'), "
             "('00000001', 'E0001', 'G0002', 'O0001'), ('00000009', 'E0001', 'G0001', 'O0001')");
    boxes.answer(false);
    const ReorganisationResult result = run();

    EXPECT_TRUE(result.membershipsRebuilt);
    EXPECT_EQ(rows("SELECT codperson, gpempresa, gpgrupo, gpopcion FROM nivelpersonal ORDER BY codperson"),
              (QList<QVariantList>{{"00000001", "E0001", "G0001", "O0001"},
                                   {"00000002", "E0002", "XXXXX", "XXXXX"},
                                   {"00000003", "E0003", "G0003", "O0003"}}));
    EXPECT_EQ(result.membershipsAdded, 2);
    EXPECT_EQ(result.membershipsRemoved, 3);
}

TEST_F(TableReorganizerTest, TerminalNumbersArePaddedToThreeDigits)
{
    struct Case {
        const char *device;
        const char *padded;
    };
    // Four values change: 7, 12, the 7 with a leading blank, and A. The three-digit and the empty
    // one stay, hence the count of 4 below.
    const Case cases[] = {{"7", "007"}, {"12", "012"}, {"123", "123"}, {"", ""}, {" 7", "007"}, {"A", "00A"}};
    int hour = 0;
    // Each punch gets its own hour, 01:00 to 06:00, so ordering by hora returns the rows in the
    // order of the cases.
    for (const Case &c : cases)
        db->exec(QStringLiteral("INSERT INTO fmarcas (codperson, fecha, hora, device) VALUES ('00000001', "
                                "'2024-03-01', '%1', '%2')")
                     .arg(QStringLiteral("%1:00").arg(++hour, 2, 10, QLatin1Char('0')), QLatin1String(c.device)));
    boxes.answer(false);
    const ReorganisationResult result = run();
    EXPECT_TRUE(result.terminalsPadded);
    EXPECT_EQ(result.punchesPadded, 4);
    const auto devices = rows("SELECT device FROM fmarcas ORDER BY hora");
    ASSERT_EQ(devices.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(devices[i][0].toString(), QLatin1String(cases[i].padded)) << cases[i].device;
}

TEST_F(TableReorganizerTest, OptimisationRunsOnlyWhenTheOperatorWantsIt)
{
    boxes.answer(false);
    ReorganisationResult result = run();
    EXPECT_TRUE(result.optimisationAsked);
    EXPECT_FALSE(result.optimised);
    EXPECT_TRUE(boxes.has("Desea Optimizar los Archivos de Datos? - Quizas su servidor no lo permita. "));
    EXPECT_FALSE(boxes.has("Proceso Finalizado"));

    boxes.clear();
    boxes.answer(true);
    result = run();
    EXPECT_TRUE(result.optimised);
    EXPECT_TRUE(result.optimisationFailures.isEmpty());
    EXPECT_EQ(tablesBar.total, 39);
    EXPECT_EQ(tablesBar.last, 39);
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().last().text, "Proceso Finalizado");
    EXPECT_EQ(boxes.boxes().last().title, "Aviso");
}

TEST_F(TableReorganizerTest, TablesTheServerCannotOptimiseAreReportedOnce)
{
    // A view is listed beside the tables but cannot be optimised like one; a single such name is
    // enough to make the run count as not optimised.
    db->exec("CREATE VIEW vista_personal AS SELECT codperson FROM personal");
    boxes.answer(true);
    const ReorganisationResult result = run();
    EXPECT_FALSE(result.optimised);
    EXPECT_EQ(result.optimisationFailures, QStringList{"vista_personal"});
    EXPECT_EQ(boxes.count("stop"), 1);
    EXPECT_TRUE(boxes.has("No se pudo optimizar, vuelva a intentarlo mas tarde"));
    EXPECT_FALSE(boxes.has("Proceso Finalizado"));
}
