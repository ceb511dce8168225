/*
 * Drives the two schema windows the way an operator does: each test builds a form, triggers its
 * toolbar actions and then reads its widgets, the recorded message boxes and the database. The
 * forms receive no database argument, so they depend on the connection file that the fixture puts
 * in the working folder. Answers to yes/no questions must be queued in the box recorder before the
 * action that asks them. Where a form guards against closing during work, the tests set its busy
 * flag by hand instead of starting long work.
 */
#include "SchemaForms.h"
#include "SchemaTestSupport.h"
#include "ShownForms.h"
#include "TIndexArchivos.h"
#include "factualizardatos.h"
#include "mainwindow/FormOpeners.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using namespace velmor;

namespace {

class SchemaFormsTest : public test::SchemaFixture {
protected:
    // Text and tool tip are joined with a bar, so one list comparison covers the wording, the
    // number and the order of the actions, as in " Salir |Salir".
    static QStringList toolTexts(QWidget *form)
    {
        QStringList out;
        for (QToolBar *bar : form->findChildren<QToolBar *>())
            for (QAction *a : bar->actions())
                out.append(a->text() + "|" + a->toolTip());
        return out;
    }
    // Takes the first label in the status bar. A form without a status bar or label gives an empty
    // text, which fails the comparison instead of crashing the test.
    static QString statusText(QWidget *form)
    {
        const auto *status = form->findChild<QStatusBar *>();
        const auto *label = status ? status->findChild<QLabel *>() : nullptr;
        return label ? label->text() : QString();
    }
};

} // namespace

TEST_F(SchemaFormsTest, RevisionFormShowsItsControls)
{
    factualizardatos form;
    EXPECT_EQ(toolTexts(&form), (QStringList{" Procesar |Procesar datos", " Salir |Salir"}));
    EXPECT_EQ(statusText(&form), "Proceso de Revision de la Estructura de Datos y Recuperacion");
    EXPECT_TRUE(form.mysql->isChecked());
    EXPECT_FALSE(form.sql->isEnabled());
    QStringList labels;
    for (QLabel *l : form.findChildren<QLabel *>())
        labels.append(l->text());
    EXPECT_TRUE(labels.contains("Generacion de Tablas"));
    EXPECT_TRUE(labels.contains("Revisando Archivo "));
    EXPECT_TRUE(labels.contains("Actualizando Data"));
}

TEST_F(SchemaFormsTest, RevisionFormThatCannotConnectIsNeverShown)
{
    // Without the connection file the form has no way to reach the database, which is the
    // condition this test needs before the opener runs.
    QFile::remove(kConnectionFileName);
    registerSchemaForms();
    EXPECT_EQ(test::timesShownByOpener(QStringLiteral("factualizardatos")), 0);
    EXPECT_TRUE(boxes.has("Error al Conectar con la Base de Datos"));
    // The list of openers outlives the test, so it is emptied here to keep the registrations out
    // of later tests.
    formOpeners().clear();
}

TEST_F(SchemaFormsTest, ProcesarCreatesAnEmptyDatabaseAndSalirCloses)
{
    factualizardatos form;
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.isVisible());
    boxes.answer(false); // no migration
    form.procesar->trigger();
    EXPECT_EQ(form.nProceso, 0);
    EXPECT_EQ(tables().size(), 39);
    EXPECT_EQ(form.barTablas->value(), form.barTablas->maximum());
    EXPECT_TRUE(form.lastReport().emptyDatabase);
    EXPECT_TRUE(boxes.has("Proceso de Creación Finalizado"));

    form.salir->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SchemaFormsTest, RevisionFormRefusesToCloseWhileWorking)
{
    factualizardatos form;
    form.show();
    QApplication::processEvents();
    // Pretends that work is running, so the refusal can be tested without timing a real run.
    form.nProceso = 1;
    form.salir->trigger();
    EXPECT_TRUE(form.isVisible());
    form.close();
    EXPECT_TRUE(form.isVisible());
    // One box came from the Salir action and one from close(): both ways out are guarded.
    EXPECT_EQ(boxes.count("info"), 2);
    EXPECT_TRUE(boxes.has("Hay procesos ejecutandose "));
    form.nProceso = 0;
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SchemaFormsTest, OnlyMysqlCanBeProcessed)
{
    factualizardatos form;
    form.show();
    QApplication::processEvents();
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so exclusivity has
    // to go first.
    form.mysql->setAutoExclusive(false);
    form.mysql->setChecked(false);
    form.procesar->trigger();
    EXPECT_TRUE(boxes.has("Esta opcion aun no esta Disponible"));
    EXPECT_TRUE(tables().isEmpty());
}

TEST_F(SchemaFormsTest, EntryPointOpensTheFormWithTheCaption)
{
    QString caption;
    // runSchemaUpgrade blocks in a modal loop, so the timer is queued beforehand and fires inside
    // that loop to read the caption and close the form.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<factualizardatos *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        form->mSalir();
    });
    EXPECT_EQ(runSchemaUpgrade(nullptr, "Velmor Duv - 4.0.0.13  - Generacion de Tablas de Datos "), QDialog::Accepted);
    EXPECT_EQ(caption, "Velmor Duv - 4.0.0.13  - Generacion de Tablas de Datos ");
}

TEST_F(SchemaFormsTest, ReorganisationFormWarnsRunsAndCloses)
{
    for (const schema::TableSpec &t : schema::schemaTables())
        db->exec(createTableStatement(t, schema::Shape::Current));
    // Device '7' is the row to watch: the reorganisation must pad it to '007'.
    db->exec("INSERT INTO fmarcas (codperson, fecha, hora, device) VALUES ('00000001', '2024-03-01', '08:00', '7')");

    TIndexArchivos form;
    EXPECT_TRUE(boxes.has("Se recomienda que otros usuarios no accedan a la Base de Datos "));
    EXPECT_EQ(form.windowTitle(), "Reorganizacion del Sistema Indexado de Archivos");
    EXPECT_EQ(toolTexts(&form), (QStringList{" Procesar |Procesar los datos", " Salir |Salir"}));
    EXPECT_EQ(statusText(&form), "Reorganizacion de Archivos");
    EXPECT_EQ(form.estado->text(), "Proceso no iniciado");
    form.show();
    QApplication::processEvents();

    boxes.answer(false); // no optimisation
    form.procesar->trigger();
    EXPECT_FALSE(form.lProceso);
    EXPECT_EQ(form.estado->text(), "Proceso Finalizado");
    EXPECT_EQ(form.progreso->value(), 100);
    EXPECT_EQ(db->scalar("SELECT device FROM fmarcas").toString(), "007");

    form.lProceso = true;
    form.salir->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(boxes.has("Trabajo en Proceso "));
    form.lProceso = false;
    form.salir->trigger();
    EXPECT_FALSE(form.isVisible());
}
