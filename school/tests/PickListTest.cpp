// The pick list of the school catalogues: the rows shown, the choice handed back and the
// cancel and close paths.

#include "FormScreenshot.h"
#include "RecordingMessages.h"
#include "TFrmBusquedasP.h"
#include "app/ProgramVariables.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTableView>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::school;

namespace {

// Each test works on the process-wide globals() that the pick list reads and writes, so the whole
// set is copied before a test and put back after it. Without that, a keyword or school set here
// would leak into later tests.
class PickList : public ::testing::Test {
protected:
    void SetUp() override { saved = globals(); }
    void TearDown() override { globals() = saved; }
    // Sets the four globals a pick list works with, so it must run before the TFrmBusquedasP is
    // built. CBUSQUEDAS starts as "antes" to tell an output left alone from one that was cleared.
    static void offer(const char *keyword, const QList<QStringList> &rows, const QString &school = {})
    {
        globals().CTTABLA = QString::fromLatin1(keyword);
        globals().ACONSULTAP = rows;
        globals().CESCUELA = school;
        globals().CBUSQUEDAS = QStringLiteral("antes");
    }
    static QStringList shownCodes(const TFrmBusquedasP &pick)
    {
        QStringList out;
        for (int r = 0; r < pick.rowCount(); ++r)
            out.append(pick.grid()->model()->index(r, 0).data().toString());
        return out;
    }
    ProgramVariables saved;
    test::RecordingMessages boxes;
};

// Both lists are out of order on purpose: a test that expects the first row shown to be ESC0101 or
// ESC01 fails if the rows keep the order in which they were offered.
const QList<QStringList> kCycles = {{"ESC0201", "Ciclo 01 LETRAS"}, {"ESC0112", "Ciclo 12 INGENIERIA"},
                                    {"ESC0101", "Ciclo 01 INGENIERIA"}};
const QList<QStringList> kSchools = {{"ESC02", "LETRAS"}, {"ESC01", "INGENIERIA"}};

TEST_F(PickList, TheCyclesOfTheLastChosenSchoolSortedByDescription)
{
    // The school is given in lower case and still matches the codes beginning with ESC01; ESC0201
    // drops out.
    offer("ciclo", kCycles, "esc01");
    TFrmBusquedasP pick;
    EXPECT_EQ(shownCodes(pick), (QStringList{"ESC0101", "ESC0112"}));
    EXPECT_EQ(pick.width(), 100 + 350 + 95);
    EXPECT_THAT(velmor::test::saveScreenshot(pick, QStringLiteral("TFrmBusquedasP")), testing::IsEmpty());
}

TEST_F(PickList, EnterOnASchoolHandsBackTheRowAndTheSchool)
{
    offer("ESCUELA", kSchools);
    TFrmBusquedasP pick;
    ASSERT_EQ(shownCodes(pick), (QStringList{"ESC01", "ESC02"}));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so no event loop is needed. No row was
    // selected by the test, so Enter takes the first one shown, ESC01, although it was offered
    // second.
    QApplication::sendEvent(pick.grid(), &enter);
    EXPECT_EQ(globals().CBUSQUEDAS, "ESC01-INGENIERIA");
    EXPECT_EQ(globals().CESCUELA, "ESC01");
    EXPECT_EQ(pick.result(), QDialog::Accepted);
}

TEST_F(PickList, SalirLeavesTheOutputAndCancelarClearsIt)
{
    // ESC09 is in none of the offered rows, so finding it afterwards proves that mSalir wrote
    // nothing.
    offer("ESCUELA", kSchools, "ESC09");
    {
        TFrmBusquedasP pick;
        pick.mSalir();
        EXPECT_EQ(globals().CBUSQUEDAS, "antes");
        EXPECT_EQ(globals().CESCUELA, "ESC09");
    }
    {
        TFrmBusquedasP pick;
        pick.mCancelar();
        EXPECT_EQ(globals().CBUSQUEDAS, "");
        EXPECT_EQ(globals().CESCUELA, "");
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(PickList, AnEmptyListFailsSoftlyAndAnEmptyKeywordIsRefused)
{
    offer("MATERIA", {});
    {
        TFrmBusquedasP pick;
        EXPECT_EQ(pick.rowCount(), 0);
        // With no row to take, the choice ends in a message and an empty output instead of the
        // earlier "antes".
        pick.mAgregar();
        EXPECT_TRUE(boxes.has("Error al momento de seleccionar"));
        EXPECT_EQ(globals().CBUSQUEDAS, "");
    }
    boxes.clear();
    offer("", kSchools);
    TFrmBusquedasP pick;
    EXPECT_TRUE(pick.refused());
    // A refused list has to return from exec() at once; nothing in this test would close the
    // dialog if it waited for input.
    EXPECT_EQ(pick.exec(), QDialog::Rejected);
    EXPECT_TRUE(boxes.has("Error al Ingresar a Busqueda Avanzada"));
}

} // namespace
