/*
 * Drives the connection form through its save and edit methods and compares its fields, the
 * recorded message boxes and the connection file it leaves behind. nOperacion tells the modes
 * apart: 1 when no settings exist yet, 0 when stored ones are shown, 2 while they are edited.
 * mGuardar asks for confirmation and writes the file, and a save that goes ahead also tries the
 * connection. One test needs a database server; the others work with files and a connection meant
 * to fail.
 */
#include "app/ProgramProfile.h"
#include "app/ProgramVariables.h"
#include "db/ConnectionFile.h"
#include "forms/TFrmConectaBD.h"
#include "FormScreenshot.h"
#include "RecordingMessages.h"
#include "dialogs/FormLife.h"
#include "mainwindow/FormOpeners.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace velmor;

namespace {
// Fills the text fields only. The kind and type in s are ignored because the form takes those from
// its radio buttons.
void type(TFrmConectaBD &form, const ConnectionSettings &s)
{
    form.baseDatos->setText(s.database);
    form.host->setText(s.host);
    form.usuario->setText(s.user);
    form.clave->setText(s.password);
    form.puerto->setText(s.port);
    form.tiempo->setText(s.timeout);
}

class ConnectionFormTest : public ::testing::Test {
protected:
    // Both settings are shared by the process. One test switches to another program kind, and a
    // leftover LMODIFICADO would make the check after saving pass without a save.
    void SetUp() override
    {
        setCurrentProgram(ProgramKind::Main);
        globals().LMODIFICADO = false;
    }
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
};
} // namespace

TEST_F(ConnectionFormTest, NewSettingsAreSavedAndTested)
{
    if (!test::serverConfigured())
        GTEST_SKIP() << "no test database server";
    test::TestDatabase db(QStringLiteral("form"));
    TFrmConectaBD form;
    form.show();
    EXPECT_EQ(form.nOperacion, 1);
    EXPECT_EQ(form.puerto->text(), "3306");
    EXPECT_EQ(form.tiempo->text(), "1000");
    EXPECT_TRUE(form.mysql->isChecked());
    EXPECT_TRUE(form.lan->isChecked());
    EXPECT_FALSE(form.sqlServer->isEnabled());
    EXPECT_EQ(form.host->maxLength(), 15);

    type(form, db.mysqlSettings());
    form.mGuardar();
    // The confirmation comes first and the outcome last. Other boxes may appear between them, so
    // only the two ends are compared.
    ASSERT_GE(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("¿Desea Guardar los Datos de Conexión?"));
    EXPECT_EQ(boxes.boxes()[0].title, "Confirme para Guardar");
    EXPECT_EQ(boxes.boxes().last().text, "Se guardo correctamente la configuracion, gracias");
    EXPECT_TRUE(globals().LMODIFICADO);
    EXPECT_FALSE(form.baseDatos->isEnabled());
    const auto saved = readConnectionFile(kConnectionFileName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->database, db.name());
    EXPECT_EQ(saved->kind, "mysql");
    EXPECT_EQ(saved->type, "lan");
}

TEST_F(ConnectionFormTest, AFailedTestKeepsTheSettingsAndClosesTheForm)
{
    setCurrentProgram(ProgramKind::Controller);
    TFrmConectaBD form;
    form.show();
    // Port 1 on the local machine stands for a server that does not answer. The choice of internet
    // is made separately below, as the helper does not set it.
    type(form, {"velmor", "127.0.0.1", "u", "p", "1", "", "1000", ""});
    form.internet->setChecked(true);
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Error al Conectar, Revise su Conexion"));
    EXPECT_EQ(boxes.boxes().last().text,
              "No se pudo guardar correctamente la configuracion\r\nRevise las conexiones puede haber algun parametro incorrecto");
    EXPECT_FALSE(form.isVisible());
    // The file is written even though the connection failed, so the entered values, port 1 and
    // "wan" among them, can be corrected later.
    const auto saved = readConnectionFile(kConnectionFileName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->port, "1");
    EXPECT_EQ(saved->type, "wan");
}

TEST_F(ConnectionFormTest, ExistingFileIsShownAndEditingWritesMysql)
{
    // A file of kind ODBC matches none of the three database buttons, so none is checked when the
    // form opens.
    ASSERT_TRUE(writeConnectionFile(kConnectionFileName, {"DATABASE=velmor", "velmordsn", "u", "p", "3306", "ODBC", "1000", "wan"}));
    TFrmConectaBD form;
    form.show();
    EXPECT_EQ(form.nOperacion, 0);
    EXPECT_FALSE(form.baseDatos->isEnabled());
    EXPECT_EQ(form.host->text(), "velmordsn");
    EXPECT_FALSE(form.mysql->isChecked() || form.sqlServer->isChecked() || form.postgresql->isChecked());
    EXPECT_TRUE(form.internet->isChecked());

    // In mode 0 saving does nothing and does not even ask.
    form.mGuardar(); // nothing to save
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // Editing switches to mode 2, opens the fields and checks MySQL, so the save replaces the ODBC
    // kind with "mysql".
    form.mEditar();
    EXPECT_EQ(form.nOperacion, 2);
    EXPECT_TRUE(form.mysql->isChecked());
    EXPECT_TRUE(form.baseDatos->isEnabled());
    boxes.answer(true);
    form.mGuardar();
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("¿Desea Guardar los Cambios Generados?"));
    EXPECT_EQ(readConnectionFile(kConnectionFileName)->kind, "mysql");
}

TEST_F(ConnectionFormTest, RefusedOrDeclinedSavesLoseNothing)
{
    TFrmConectaBD form;
    form.show();
    // The password has 20 characters, over the limit of 16. The save is refused with the field
    // named, and the typed text stays open for correction.
    type(form, {"velmor", "127.0.0.1", "operador", "abcdefghijklmnopqrst", "3306", "", "1000", ""});
    form.mGuardar();
    EXPECT_TRUE(boxes.has("Clave")) << "the too-long password is named";
    EXPECT_FALSE(QFile::exists(kConnectionFileName));
    EXPECT_EQ(form.clave->text(), "abcdefghijklmnopqrst");
    EXPECT_TRUE(form.clave->isEnabled());

    boxes.clear();
    // The "no" covers one question: the later save in this test goes through without a new answer.
    // Declining closes the fields and writes nothing, so mEditar is needed before typing again.
    boxes.answer(false);
    form.mGuardar();
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_FALSE(form.clave->isEnabled());
    EXPECT_FALSE(QFile::exists(kConnectionFileName));

    // Sixteen characters after a blank fit: the value is saved whole, without the blank.
    form.mEditar();
    form.clave->setText(" abcdefghijklmnop");
    form.mGuardar();
    EXPECT_FALSE(boxes.has("admite")) << "not refused";
    // If no file was written, value_or makes this a failed comparison instead of reading an empty
    // optional.
    EXPECT_EQ(readConnectionFile(kConnectionFileName).value_or(ConnectionSettings{}).password, "abcdefghijklmnop");
}

TEST_F(ConnectionFormTest, UnreadableFileIsReported)
{
    // Plain text where a table is expected. It is closed before the form opens so that the bytes
    // are on disk when the form reads them.
    QFile f(kConnectionFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a table");
    f.close();
    TFrmConectaBD form;
    form.show();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "Error al Obtener los datos de Conexion,");
    EXPECT_EQ(boxes.boxes()[0].title, "Volver a Guardarlos");
}

// The form as its opener shows it: every caption whole, its status bar's too.
TEST_F(ConnectionFormTest, TheOpenedFormShowsItsTextsWhole)
{
    bool seen = false;
    // openConnectionForm returns only after the modal form closes, so the checks have to run from
    // a timer started before the call.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null while no connection form is active yet; the next tick, 10 ms later, looks again.
        auto *form = qobject_cast<TFrmConectaBD *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopped first, so that no later tick handles the form a second time.
        poll.stop();
        seen = true;
        EXPECT_THAT(test::saveScreenshot(*form, QStringLiteral("TFrmConectaBD")), testing::IsEmpty());
        // Ends the modal loop; without it the opener would never return.
        form->reject();
    });
    poll.start();
    openConnectionForm(nullptr, QStringLiteral("Configuracion de Conexion a Base de datos"));
    // Shows that the checks inside the timer ran; had the form not appeared, they would have been
    // skipped in silence.
    EXPECT_TRUE(seen);
}
