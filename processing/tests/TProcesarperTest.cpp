/*
 * Tests the period-processing form and, for failures while loading, also Tprocesoespecial, against
 * the people and punches of the shared fixture. Most tests build a form directly, set the week and
 * call mProcesar; others go through the registered openers, as a menu would, to see whether a form
 * is shown at all. The flag lprocesando ties the run together: it is set while mProcesar works,
 * makes a second run or a closing give a notice instead, and must be false again afterwards. The
 * run handles events while it repaints, which is what lets the tests reach it halfway.
 */
#include "FormScreenshot.h"
#include "OpenRegistered.h"
#include "PeriodFixture.h"
#include "ProcessingForms.h"
#include "ShownForms.h"
#include "TProcesarper.h"
#include "dialogs/FormLife.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

#include <gmock/gmock.h>

using namespace velmor;

namespace {

class TProcesarperTest : public test::PeriodFixture {
protected:
    // Replaces the form's opening period, the last 30 days up to today, with the fixture's week of
    // seven days.
    void period(TProcesarper &form)
    {
        form.oFechai->setDate(QDate(2014, 9, 8));
        form.oFechaf->setDate(QDate(2014, 9, 14));
    }
};

TEST_F(TProcesarperTest, ShowsTheSelectionListsAndProcessesTheChosenGroup)
{
    TProcesarper form("Velmor 1.0");
    EXPECT_EQ(form.oFechaf->date(), QDate::currentDate());
    EXPECT_EQ(form.oFechai->date(), QDate::currentDate().addDays(-30));
    ASSERT_FALSE(endedWhileBuilt(form));
    ASSERT_EQ(form.oEmpresa->count(), 3);
    EXPECT_EQ(form.oEmpresa->itemText(0), "Todos");
    EXPECT_EQ(form.oEmpresa->itemText(1), "Empresa Uno SAC   EMP01");
    EXPECT_EQ(form.oGrupo->itemText(2), "Planta   GRU02");
    EXPECT_EQ(form.oOpcional->count(), 2);

    period(form);
    form.oGrupo->setCurrentIndex(2);
    form.mProcesar();
    EXPECT_FALSE(form.lprocesando);
    // Index 2 is Planta, to which only Luis belongs: seven rows for him and none for Ana.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000002'").toInt(), 7);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000001'").toInt(), 0);

    form.oRvig->setChecked(true);
    form.oGrupo->setCurrentIndex(0);
    form.mProcesar();
    // Luis had seven rows from the first run and now has five, so a run with this choice also
    // takes stored days away and does not merely add or update.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000002'").toInt(), 5);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata WHERE codigo = '00000001'").toInt(), 7);
    // A normal run is silent in this form: it ends without any box.
    EXPECT_EQ(boxes.boxes().size(), 0);
}

TEST_F(TProcesarperTest, ASecondRunOrClosingIsRefusedWhileOneIsGoing)
{
    TProcesarper form("Velmor 1.0");
    ASSERT_FALSE(endedWhileBuilt(form));
    period(form);
    // Both arrive while the run repaints its progress.
    QMetaObject::invokeMethod(&form, "mProcesar", Qt::QueuedConnection);
    QMetaObject::invokeMethod(&form, "mSalir", Qt::QueuedConnection);
    form.mProcesar();
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, "Velmor 1.0");
    EXPECT_EQ(boxes.boxes()[0].text, "Data en Proceso ");
    EXPECT_EQ(boxes.boxes()[1].title, "Aviso");
    EXPECT_EQ(boxes.boxes()[1].text, "Data en Proceso Por favor espere un momento");
    // Two people by seven days: the refused second call neither stopped the first run nor cleared
    // its work.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 14); // the first run went on
    EXPECT_FALSE(form.lprocesando);
}

// The form keeps its size while a run shows its stages and after it; it opens with room for them.
TEST_F(TProcesarperTest, TheFormKeepsItsShapeWhileItRuns)
{
    registerProcessingForms();
    std::string opened;
    std::vector<std::string> seen;
    const bool shown = test::openRegistered<QDialog>(QStringLiteral("TProcesarper"), [&](QDialog &dialog) {
        auto *processing = qobject_cast<TProcesarper *>(&dialog);
        // A failed ASSERT leaves only this lambda, not the test; the row and sample counts after
        // it catch a run that never took place.
        ASSERT_NE(processing, nullptr);
        TProcesarper &form = *processing;
        period(form);
        EXPECT_THAT(test::saveScreenshot(form, QStringLiteral("TProcesarper")), testing::IsEmpty());
        // Text such as 640x480 lets a failed comparison print both sizes in readable form.
        const auto size = [&form] { return QStringLiteral("%1x%2").arg(form.width()).arg(form.height()).toStdString(); };
        opened = size();
        QTimer watch; // runs while the run repaints its progress
        // Interval zero fires on each pass of the event loop, so a sample is taken whenever the
        // run lets events through.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Counts only moments when a stage text is on display, since that text is what could
            // push the form wider or taller.
            if (form.lprocesando && !form.oEstado->text().isEmpty())
                seen.push_back(size());
        });
        watch.start();
        // The real toolbar button is pressed, so the action's connection to the run is tested too.
        QWidget *button = form.oToolBar->widgetForAction(form.oToolBar->actions().first());
        ASSERT_EQ(form.oToolBar->actions().first()->text(), " Procesar ");
        const QPoint at = button->rect().center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // A press reports the left button as held and a release reports none, as Qt does
            // itself; the button would not take the pair as a click otherwise.
            QMouseEvent e(t, QPointF(at), QPointF(button->mapToGlobal(at)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // Delivered at once, not queued: the release returns only when the run it starts has
            // ended, so the timer can be stopped right after the loop.
            QApplication::sendEvent(button, &e);
        }
        watch.stop();
        // Lets a pending layout change take effect before the last size is read.
        QApplication::processEvents();
        seen.push_back(size());
    });
    formOpeners().clear();
    ASSERT_TRUE(shown);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bpdata").toInt(), 14);
    // The last sample is always added, so more than one proves that the form was also measured
    // during the run.
    ASSERT_GT(seen.size(), 1);
    EXPECT_THAT(seen, testing::Each(opened));
}

TEST_F(TProcesarperTest, NoEmployeesIsShown)
{
    TProcesarper form("Velmor 1.0");
    ASSERT_FALSE(endedWhileBuilt(form));
    period(form);
    form.oEmpresa->setCurrentIndex(2); // a company without employees
    form.mProcesar();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "No hay personal seleccionado ");
    EXPECT_EQ(boxes.boxes()[0].title, "Velmor 1.0");
    // The early end for an empty selection must not leave the form marked as busy, or it could
    // neither run again nor close.
    EXPECT_FALSE(form.lprocesando);
}

TEST_F(TProcesarperTest, AFormThatCannotLoadSaysSoAndIsNeverShown)
{
    registerProcessingForms();
    struct Case {
        const char *form;
        const char *table; // renamed away; none: no connection file
        const char *text;
    };
    // Each form is tried without a connection and without one of its tables, because the two
    // failures have different messages.
    const Case cases[] = {
        {"TProcesarper", nullptr, "Error al Conectar con la Base de Datos"},
        {"TProcesarper", "gpempres", "Error al cargar combo empresa"},
        {"Tprocesoespecial", nullptr, "Error al Conectar con la Base de Datos"},
        {"Tprocesoespecial", "personal", "Error al cargar el personal "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " / " + (c.table ? c.table : "sin conexion"));
        boxes.clear();
        // The table is only renamed, so its rows come back untouched for the next case.
        if (c.table)
            db->exec(QStringLiteral("RENAME TABLE %1 TO %1_aparte").arg(QLatin1String(c.table)));
        else
            db->writeConnectionFileToNoDatabase();
        EXPECT_EQ(test::timesShownByOpener(QString::fromLatin1(c.form)), 0);
        EXPECT_TRUE(boxes.has(QString::fromLatin1(c.text)));
        if (c.table)
            db->exec(QStringLiteral("RENAME TABLE %1_aparte TO %1").arg(QLatin1String(c.table)));
        else
            db->writeConnectionFile();
        // The same opener works once the cause is gone: a failed attempt leaves nothing behind
        // that blocks the next one.
        EXPECT_EQ(test::timesShownByOpener(QString::fromLatin1(c.form)), 1);
    }
    formOpeners().clear();
}

} // namespace
