// The controller's fingerprint forms offscreen against the suite's database and emulated
// terminals, and the real velcontroler opened as the main program's "Registro de Huellas"
// opens it.

#include "FingerprintAdministration.h"
#include "FingerprintFixture.h"
#include "FormScreenshot.h"
#include "ForedicionHuella.h"
#include "TEnroladorHuella2.h"
#include "TPERSONAL1.h"
#include "app/ProgramVariables.h"
#include "security/SecuritySettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>

using namespace velmor;
using namespace velmor::test;

namespace {

// The object name serves as the name of the picture, so each form passed here needs one of its
// own. A failure is reported without ending the test.
void screenshot(QWidget &form)
{
    EXPECT_THAT(saveScreenshot(form, form.objectName()), testing::IsEmpty()) << form.objectName().toStdString();
}

// Reads relative to the current directory, where the forms write their logs. A file that cannot be
// opened gives "<missing>", so a comparison tells it apart from an empty one.
QByteArray fileText(const char *name)
{
    QFile file(QDir::current().filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FingerprintFormsTest : public FingerprintFixture {
protected:
    void SetUp() override
    {
        FingerprintFixture::SetUp();
        // A skip inside the base SetUp only returns from that function. Without this check the
        // set-up would carry on here after the test was already skipped.
        if (IsSkipped())
            return;
        // Level 4 lies above 2, so the employee form's extract button is enabled and can be
        // clicked in these tests.
        globals().NNIVELACCESO = 4;
        globals().CVERSION = QStringLiteral("Velmor 4.0.c");
        globals().COPERADOR = QStringLiteral("ADMIN");
    }

    // Opens the form for the employee of `row` in the list, as "Editar" does, and hands
    // it to `check` instead of running it.
    void withEmployeeForm(int row, const std::function<void(ForedicionHuella &)> &check)
    {
        TPERSONAL1 list(zkem, tqw);
        ASSERT_TRUE(list.mCargar());
        // Selecting the row puts the employee into the shared variables, so it has to come before
        // mEditar.
        list.grid()->selectRow(row);
        bool ran = false;
        // Replaces the modal loop, which would wait for an operator. The cast relies on mEditar
        // handing over a ForedicionHuella and no other dialog.
        list.setDialogRunner([&](QDialog &d) {
            ran = true;
            check(static_cast<ForedicionHuella &>(d));
        });
        list.mEditar();
        // Without this, a runner that is never called would skip everything in `check` and the
        // test would still pass.
        EXPECT_TRUE(ran);
    }

    void putZkUser(const TransferEmployee &e)
    {
        // Puts the employee on the first terminal under the id that terminalUser makes of the
        // code, with card 123 and one template of 300 bytes. The card number turns up again in the
        // form after an extraction.
        zk[0].withStore([&](zk::ZkTerminalStore &s) {
            const auto sn = s.addUser(terminalUser(e.code).toStdString(), "EN RELOJ", 123);
            s.putTemplate({sn, 15, 1, zk::Bytes(300, 7)});
        });
    }
};

} // namespace

TEST_F(FingerprintFormsTest, StaffListShowsEveryoneOnceAndOpensTheEmployeeForm)
{
    TPERSONAL1 list(zkem, tqw);
    ASSERT_TRUE(list.mCargar());
    EXPECT_EQ(list.windowTitle(), "Velmor 4.0.c - Registrar y Enrolar Huella Digital");
    EXPECT_EQ(list.rowCount(), 3);
    // Rows count from 0 and employees from 1, so row 1 is employee 2, code 00000202. Selecting is
    // enough to fill the shared code and dni.
    list.grid()->selectRow(1);
    EXPECT_EQ(globals().CCODPERSON, "00000202");
    EXPECT_EQ(globals().ODNI, employee(2).dni);
    // The text filters only while the box is checked: three rows become one, and unchecking brings
    // back all three although the text is still in the edit.
    list.filtro()->setChecked(true);
    list.filterEdit()->setText("NUMERO 3");
    EXPECT_EQ(list.rowCount(), 1);
    list.filtro()->setChecked(false);
    EXPECT_EQ(list.rowCount(), 3);
    screenshot(list);

    withEmployeeForm(0, [&](ForedicionHuella &form) {
        EXPECT_EQ(form.windowTitle(), "Edicion de Datos Codigo : 00000101 Nombre :" + employee(1).name);
        EXPECT_FALSE(form.lagregar);
        EXPECT_EQ(globals().CACCION, "Editar");
        ASSERT_EQ(form.terminals()->count(), 5);
        EXPECT_EQ(form.terminals()->item(0)->text(), "001   PUERTA                    ZK");
        EXPECT_EQ(form.statusLabel()->text(), "Sin Ningun Proceso");
        EXPECT_EQ(form.fingerprintState()->text(), "No tiene Huella(s)");
        // Terminals are chosen by their number, not by their place in the list: 11 is found
        // although the list has only five lines.
        form.chooseTerminals({11});
        EXPECT_EQ(form.nreloj, 11);
        EXPECT_EQ(form.selectedLabel()->text(), "Reloj Seleccionado: 011   COMEDOR                    QN");
        // isHidden reads the button's own flag, whereas isVisible would also be false while the
        // form around it is not shown. The button is hidden for the QN terminal and comes back for
        // the ZK one.
        EXPECT_TRUE(form.enrolButton()->isHidden());
        form.chooseTerminals({1});
        EXPECT_FALSE(form.enrolButton()->isHidden());
        // Offscreen there is no mouse, so the event is sent by hand. sendEvent delivers at once
        // and does not take ownership, which lets one event serve both buttons.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(form.sendButton(), &enter);
        EXPECT_TRUE(form.notes()->toPlainText().startsWith(" Se recomienda enviar las Huellas"));
        QApplication::sendEvent(form.extractButton(), &enter);
        EXPECT_TRUE(form.notes()->toPlainText().startsWith(" Se extraeran las huellas"));
        screenshot(form);
        const QListWidget *terminals = form.terminals();
        // If the widest line were wider than the viewport, the operator would see it cut off.
        EXPECT_LE(terminals->sizeHintForColumn(0), terminals->viewport()->width()) << "the terminal lines are whole";
    });
}

// The staff list the controller opens for "HUEL" names the loading step that failed, in
// one box with the server's reason, and is not shown (its opener runs it only after a load
// that succeeded): entering (whom the operator may see, from his grants) or loading the staff.
TEST_F(FingerprintFormsTest, AStaffListThatCannotLoadSaysWhichStepFailed)
{
    // Renaming a table away makes exactly one loading step fail: csystem stops the entering and
    // personal the loading of the staff.
    const struct {
        const char *table; // renamed away
        const char *text;
    } cases[] = {
        {"csystem", "Error al ingresar a personal"},
        {"personal", "Error al cargar personal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // The boxes pile up over the loop, so each case has to start from none for the counts
        // below to hold.
        boxes.clear();
        db->exec(QStringLiteral("RENAME TABLE %1 TO %1_aparte").arg(QLatin1String(c.table)));
        {
            TPERSONAL1 list(zkem, tqw);
            EXPECT_FALSE(list.mCargar());
            EXPECT_EQ(list.rowCount(), 0);
        }
        // The table gets its name back before the ASSERT below, which would otherwise leave the
        // test with the table still missing for those that follow.
        db->exec(QStringLiteral("RENAME TABLE %1_aparte TO %1").arg(QLatin1String(c.table)));
        ASSERT_EQ(boxes.count("stop"), 1) << "one box, not the error table's as well";
        EXPECT_EQ(boxes.count("info"), 0) << "no empty list is offered";
        EXPECT_TRUE(boxes.boxes().first().text.startsWith(QLatin1String(c.text)))
            << boxes.boxes().first().text.toStdString();
        // section from 1 drops the first line, the program's own text. The table's name has to
        // appear in what remains.
        EXPECT_TRUE(boxes.boxes().first().text.section(QLatin1Char('\n'), 1).contains(QLatin1String(c.table)))
            << "the server's reason";
        EXPECT_EQ(boxes.boxes().first().title, "Importante");
    }
}

TEST_F(FingerprintFormsTest, ExtractionAndSendingThroughTheEmployeeForm)
{
    const TransferEmployee e = employee(1);
    // The template has to be on the terminal before the extraction, which is what brings it into
    // the database for the sending part.
    putZkUser(e);
    withEmployeeForm(0, [&](ForedicionHuella &form) {
        // With no terminal chosen the form asks for one; with two chosen, below, it refuses with a
        // different text. Neither attempt may count as an extraction.
        form.extractButton()->click();
        EXPECT_TRUE(boxes.has("Seleccione solo un Reloj para extraer huellas"));
        form.chooseTerminals({1, 2});
        form.mExtraer();
        EXPECT_TRUE(boxes.has("Seleccione solo 1 Reloj de donde se extraerá la Huella"));

        form.chooseTerminals({1});
        form.mExtraer();
        // The extraction fills the form from the terminal: the id shows the full code with its
        // zeros and the card is the 123 stored by putZkUser.
        EXPECT_EQ(form.statusLabel()->text(), "Termino Proceso");
        EXPECT_EQ(form.fingerprintState()->text(), "Tiene Huella(s)");
        EXPECT_EQ(form.idEdit()->text(), e.code);
        EXPECT_EQ(form.cardEdit()->text(), "123");
        EXPECT_EQ(fileText(kExtractLogName), "Se pudo extraer Huellas del Usuario: 00000101 Dni: " + e.dni.toLatin1() + "\r\n");

        // Two terminals, one of them QN without templates of the employee: partial success,
        // and the log keeps the last terminal's lines.
        boxes.clear();
        // Terminal 2 takes the ZK template extracted above while 11 has nothing to receive, so
        // nCount and nCountError both become 1.
        form.chooseTerminals({2, 11});
        form.mEnviar();
        EXPECT_TRUE(boxes.has("Desea Ingresar el Usuario 00000101 a los 2 relojes"));
        EXPECT_TRUE(boxes.has("pero es probable"));
        EXPECT_EQ(form.nCount, 1);
        EXPECT_EQ(form.nCountError, 1);
        // The log names the user by the terminal's id, 101, and not by the code 00000101.
        EXPECT_EQ(fileText(kRegisterLogName), "No se pudo almacenar en el reloj Serie QN 11 101 " + e.dni.toLatin1() + "\r\n");
        // A second send counts on top of the first.
        form.chooseTerminals({2});
        // With a single terminal the question names it (ALMACEN) instead of giving a number. The
        // success makes nCount 1 + 1 = 2, and nCountError keeps the 1 of the first send.
        form.mEnviar();
        EXPECT_TRUE(boxes.has("Desea Ingresar el Usuario 00000101 al reloj ALMACEN"));
        EXPECT_EQ(form.nCount, 2);
        EXPECT_EQ(form.nCountError, 1);
        EXPECT_EQ(form.statusLabel()->text(), "Proceso Terminado");
        form.reject();
    });
    // Read after mEditar has returned, so the flag has to outlast the form that was closed.
    EXPECT_TRUE(globals().LOPPENDIENTE);
}

TEST_F(FingerprintFormsTest, EnrolmentFormsTakeThreePressesAndStoreTheTemplate)
{
    withEmployeeForm(0, [&](ForedicionHuella &form) {
        // A QN terminal cannot enrol from here: the form answers with a message, and the ZK
        // terminal is chosen for the rest of the test.
        form.chooseTerminals({11});
        form.mEnrolar();
        EXPECT_TRUE(boxes.has("No esta disponible esta funcion"));
        form.chooseTerminals({1});
        bool opened = false;
        // Stands in for the modal enrolment form. It has to see the enrolment through before it
        // returns, because mEnrolar updates the fingerprint state afterwards.
        form.setEnrolmentRunner([&](const EnrolmentTarget &target, const QString &caption) {
            opened = true;
            EXPECT_EQ(caption, "Velmor 4.0.c - Registrar Huella Digital 00000101");
            TEnroladorHuella2 enrol(zkem, target);
            enrol.setWindowTitle(caption);
            enrol.show();
            EXPECT_EQ(enrol.messageLabel()->text(), "Se conecto con el Reloj ");
            bool done = false;
            // Connected before mRegistrar, so that the end of the enrolment cannot be missed.
            QObject::connect(&enrol.enrolment(), &ZkEnrolment::finished, [&] { done = true; });
            enrol.mRegistrar();
            QElapsedTimer clock;
            clock.start();
            // The presses arrive as events, so the loop has to process them. After 5 seconds it
            // gives up and the check of `done` fails.
            while (!done && clock.elapsed() < 5000) {
                QApplication::processEvents();
                QThread::msleep(2);
            }
            EXPECT_TRUE(done);
            EXPECT_EQ(enrol.fingerPicture(), "Sindedo");
            screenshot(enrol);
            // Leaving the enrolment form also drops the connection of the shared zkem.
            enrol.mSalir();
            EXPECT_FALSE(zkem.isConnected());
        });
        form.mEnrolar();
        EXPECT_TRUE(boxes.has("Desea Enrolar el Usuario 00000101 seleccionado del Reloj 1"));
        EXPECT_TRUE(opened);
        EXPECT_EQ(form.fingerprintState()->text(), "Tiene Huella(s)");
    });
    // Three presses make one stored template, not three.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='00000101' AND ndedo='15' AND zfcom='ZK'"), 1);
}

TEST_F(FingerprintFormsTest, AnEnrolmentEventBeforeTheThirdPressOnlyEmptiesTheCountLabel)
{
    // Presses slow enough for an event to come in before the first one.
    zk[0].withConfig([](zk::ZkTerminalConfig &c) { c.pressDelayMs = 500; });
    const TransferEmployee e = employee(1);
    const FingerTerminal t = terminalRow(1);
    // Built directly from the terminal's row, without the employee form, so that the test can act
    // between mRegistrar and the first press.
    TEnroladorHuella2 enrol(zkem, {t.number(), e.code, t.com, t.nombre, e.dni, t.ip});
    enrol.show();
    bool done = false;
    QObject::connect(&enrol.enrolment(), &ZkEnrolment::finished, [&] { done = true; });
    enrol.mRegistrar();
    // Holds because the delayed presses have not come yet; everything up to the loop relies on
    // that gap.
    ASSERT_TRUE(enrol.enrolment().waiting());
    EXPECT_EQ(enrol.countLabel()->text(), "0");
    // Emitted by hand as if the terminal had reported. The label is checked right after it,
    // without processing events, so the form has to react within the emit.
    emit zkem.OnEnrollFingerEx(QStringLiteral("101"), 0, 0, 600);
    EXPECT_EQ(enrol.countLabel()->text(), "");
    EXPECT_TRUE(enrol.enrolment().waiting());
    EXPECT_FALSE(done);
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);
    QElapsedTimer clock;
    clock.start();
    // The limit is twice that of the other enrolment test, since the presses are slowed down here.
    while (!done && clock.elapsed() < 10000) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(enrol.countLabel()->text(), "");
    // The early event neither ended the enrolment nor added a row: the real presses still store
    // exactly one template.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='00000101' AND ndedo='15'"), 1);
    enrol.mSalir();
}

TEST_F(FingerprintFormsTest, MainProgramOpensTheRealControllersStaffList)
{
    // Gives this process the settings kept in the test's own directory before the controller is
    // started.
    const auto settings = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
    ASSERT_TRUE(settings);
    setCurrentSecurity(*settings);
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(dir.file("run"));
    QFile::setPermissions(dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The child process inherits this, so its instance lock lies in the test's directory and does
    // not clash with a controller already running on the machine.
    qputenv("XDG_RUNTIME_DIR", dir.file("run").toLocal8Bit());

    // The controller waits for its operator: the wrapper checks that it is still up with
    // its list open, then asks it to end and hands back its exit code.
    const QString wrapper = dir.file("controller.sh");
    {
        // The inner scope closes the file, which writes out its content before the script is run.
        QFile script(wrapper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // "$1" in quotes passes the controller's argument on as one piece. kill -0 sends no signal
        // and only asks whether the process still lives. The final code is 0 only if the
        // controller handles TERM and ends by itself; killed by the signal it would give 128 + 15
        // = 143.
        script.write("#!/bin/sh\n\"" VELCONTROLER_PATH "\" \"$1\" &\npid=$!\nsleep 2\n"
                     "kill -0 $pid || { echo ended-early > wrapper.out; exit 3; }\n"
                     "kill -TERM $pid\nwait $pid\necho $? > wrapper.out\n");
    }
    QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ControllerRunOptions options;
    options.program = wrapper;
    options.pauseMs = 0;
    // Has to return only after the wrapper has ended, because wrapper.out is read on the next
    // line.
    openFingerprintAdministration(nullptr, options);
    EXPECT_EQ(fileText("wrapper.out").trimmed(), "0");
    EXPECT_TRUE(boxes.boxes().isEmpty());
    if (previousRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
}

TEST_F(FingerprintFormsTest, ATitleThatDoesNotFitTheControllerLineIsRefused)
{
    const QString kept = globals().CDESTITULO1;
    // A line break would split the title over two lines of the block. 121 characters is one more
    // than the 120 that the controller's own test sends successfully.
    for (const QString &title : {QStringLiteral("UNO\r\nDOS"), QString(121, QLatin1Char('X'))}) {
        boxes.clear();
        globals().CDESTITULO1 = title;
        ControllerRunOptions options;
        // A program that cannot start tells the two failures apart: had the title been let
        // through, the box would say "No se pudo iniciar". A single other box shows that the
        // refusal came before any start.
        options.program = dir.file("no-such-program");
        openFingerprintAdministration(nullptr, options);
        ASSERT_EQ(boxes.count("stop"), 1);
        EXPECT_FALSE(boxes.has("No se pudo iniciar"));
    }
    // The title is shared by the whole process, so it is put back for the tests that follow.
    globals().CDESTITULO1 = kept;
}
