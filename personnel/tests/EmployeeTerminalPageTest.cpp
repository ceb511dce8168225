// The employee form's terminal page and its remote enrolment form against emulated
// terminals; the form creates the page disabled.

#include "EmployeeTerminalPage.h"
#include "FingerprintFixture.h"
#include "OpenRegistered.h"
#include "FormScreenshot.h"
#include "Foredicionpersonal.h"
#include "PersonnelForms.h"
#include "TEnroladorHuella.h"
#include "TEnrolzk.h"
#include "app/ProgramVariables.h"
#include "zkwire/ZkCodes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include "mainwindow/FormOpeners.h"

#include <algorithm>
#include <functional>

using namespace velmor;
using namespace velmor::test;

namespace {

void screenshot(QWidget &form)
{
    // The picture takes its name from the form's objectName. saveScreenshot returns the texts the
    // form cuts, so each screenshot doubles as a check that every caption fits.
    EXPECT_THAT(saveScreenshot(form, form.objectName()), testing::IsEmpty()) << form.objectName().toStdString();
}

class EmployeeTerminalPageTest : public FingerprintFixture {
protected:
    void SetUp() override
    {
        FingerprintFixture::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be asked for again here
        // before more is set up.
        if (IsSkipped())
            return;
        // Level 4 allows deleting a stored finger and level 3 does not. Setting it before each
        // test keeps a test that lowers it from affecting the next one.
        globals().NNIVELACCESO = 4;
        globals().CVERSION = QStringLiteral("Velmor 4.0");
    }

    // Starts an enrolment and runs the event loop by hand until the form reports the end. The
    // result is the flag carried by enrolmentEnded. It is also false when the signal did not
    // arrive, so a false alone does not tell a refused finger from a form that stopped waiting or
    // a time-out.
    bool runEnrolment(TEnroladorHuella &form)
    {
        bool done = false, stored = false;
        QObject::connect(&form, &TEnroladorHuella::enrolmentEnded, [&](bool s) {
            done = true;
            stored = s;
        });
        form.mRegistrar();
        QElapsedTimer clock;
        clock.start();
        // The loop ends on the first of three things: the form no longer waits, the signal came,
        // or 5 seconds passed. If mRegistrar leaves the form not waiting, for instance because it
        // needs an answer first, the body is not run at all. The 2 ms sleep keeps the loop from
        // using a whole processor.
        while (form.waiting() && !done && clock.elapsed() < 5000) {
            QApplication::processEvents();
            QThread::msleep(2);
        }
        return stored;
    }

    EnrolmentTarget target()
    {
        // The values go in by position and several of them are strings, so two swapped ones would
        // still compile. Every test that uses this target works on terminal row 1 and employee 1.
        const FingerTerminal t = terminalRow(1);
        return {t.number(), employee(1).code, t.com, t.nombre, employee(1).dni, t.ip};
    }
};

} // namespace

TEST_F(EmployeeTerminalPageTest, TheEditFormsFourthPageIsTheTerminalPageAndStaysDisabled)
{
    Foredicionpersonal form;
    // Asserted, not just expected, because the lines below ask for index 3, which is the fourth
    // page counted from zero.
    ASSERT_EQ(form.pages()->count(), 4);
    EXPECT_EQ(form.pages()->tabText(3), "Registro y Enrolamiento de Huellas");
    EXPECT_EQ(form.pages()->widget(3), form.terminalPage());
    EXPECT_FALSE(form.pages()->isTabEnabled(3));
    EXPECT_NE(form.oZkem, nullptr);
    EXPECT_NE(form.oTQW, nullptr);
}

TEST_F(EmployeeTerminalPageTest, TheTerminalPageIsLoadedWithTheForm)
{
    const TransferEmployee e = employee(2);
    // Employee 2 gets one stored finger, and both rounds of the loop run over this same row. That
    // way the differing fingerprint text can only come from the adding mode, not from the data.
    db->exec("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES ('" + e.code + "','" + e.dni +
             "','15','x','ZK')");
    for (bool adding : {false, true}) {
        // As the staff browse opens it for "Editar" and "Agregar".
        globals().CACCION = adding ? "Agregar" : "Editar";
        // The form receives no arguments: the action and the employee code are read from the
        // shared program variables, so both must be set before the form is made and loaded.
        globals().ADATA = {e.code};
        Foredicionpersonal form;
        form.lagregar = adding;
        form.mCargar();
        EmployeeTerminalPage &page = *form.terminalPage();
        ASSERT_EQ(page.terminals()->count(), 5) << adding;
        EXPECT_EQ(page.terminals()->item(0)->text(), "001   PUERTA                    ZK");
        EXPECT_EQ(page.processLabel()->text(), "Sin Ningun Proceso");
        // When adding, the page says there are no fingerprints although the code in ADATA has a
        // row in hphuella.
        EXPECT_EQ(page.fingerprintState()->text(), adding ? "No tiene Huella(s)" : "Tiene Huella(s)") << adding;
        EXPECT_FALSE(boxes.has("Error al consultar huellas"));
    }
}

TEST_F(EmployeeTerminalPageTest, SendingCarriesTheCardAndTheActiveFlag)
{
    TransferEmployee e = employee(1);
    // Only this local copy is made inactive. The page gets it through the lambda passed to its
    // constructor, so the inactive state reaches the terminal without a change to the personal
    // table.
    e.enabled = false;
    // One template for each kind of terminal: finger 15 as ZK and finger 2 as QN. The single arg
    // call with four values fills %1 and %2 in both rows.
    db->exec(QStringLiteral("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES"
                            " ('%1','%2','15','%3','ZK'), ('%1','%2','2','%4','QN')")
                 .arg(e.code, e.dni, zkTemplate(1), qnTemplate(1)));
    EmployeeTerminalPage page(zkem, tqw, *modulo, [e] { return e; });
    ASSERT_TRUE(page.mCargar());
    EXPECT_EQ(page.processLabel()->text(), "Sin Ningun Proceso");
    EXPECT_EQ(page.fingerprintState()->text(), "Tiene Huella(s)");
    // The checks below look for terminal 1 in zk[0] and for terminal 12 in qn[1], so one sending
    // has to serve both kinds, and nCount ends at 2.
    page.chooseTerminals({1, 12});
    page.mEnviar();
    EXPECT_TRUE(boxes.has("Desea Ingresar el Usuario " + e.name + " a los 2 relojes"));
    EXPECT_TRUE(boxes.has("Se han trasladado con exito el Usuario y las Huellas"));
    EXPECT_EQ(page.nCount, 2);
    zk[0].withStore([&](zk::ZkTerminalStore &s) {
        // The terminal knows the employee as "101", without the leading zeros of the code
        // 00000101.
        const zk::UserEntry *u = s.userById("101");
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->card, e.card.toUInt());
    });
    qn[1].withModel([](qwterm::TerminalModel &m) {
        // The entry is asserted before it is read, because the index operator would add a missing
        // one. ASSERT leaves only the lambda, not the test.
        ASSERT_EQ(m.enrolments.count({101u, 2u}), 1u);
        EXPECT_FALSE((m.enrolments[{101u, 2u}].enabled));
    });
    screenshot(page);
}

TEST_F(EmployeeTerminalPageTest, RemoteEnrolmentOfANewUserAndOfANextFinger)
{
    {
        // The inner block matters: the form is destroyed at its end, and the check after it needs
        // the connection already closed by that.
        TEnroladorHuella form(zkem, target());
        form.show();
        EXPECT_EQ(form.messageLabel()->text(), "Se conecto con el Reloj PUERTA");
        EXPECT_TRUE(runEnrolment(form));
        EXPECT_EQ(form.nEstado, 0);
        EXPECT_EQ(form.terminalPicture(), "fondoenrolarreloj");
        screenshot(form);
    }
    EXPECT_FALSE(zkem.isConnected()) << "closing ends the connection";
    // The first finger is stored in the database as ndedo 15, while the terminal holds it as
    // finger 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='00000101' AND ndedo='15'"), 1);

    // He now has finger 0 there: "No" to updating one enrols the next finger.
    TEnroladorHuella form(zkem, target());
    // Queues a "No" for the question about updating a finger. It must be queued before mRegistrar
    // runs, because the question comes up during that call.
    boxes.answer(false);
    EXPECT_TRUE(runEnrolment(form));
    EXPECT_TRUE(boxes.has("Desea actualizar alguna Huella?"));
    EXPECT_EQ(form.nEstado, 1);
    // Templates are kept under the terminal's own sn, not under the user id, so the user is looked
    // up first. A missing user gives false here, not a crash.
    EXPECT_EQ(zk[0].withStore([](zk::ZkTerminalStore &s) {
        const zk::UserEntry *u = s.userById("101");
        return u && s.templateOf(u->sn, 1) != nullptr;
    }), true);
}

TEST_F(EmployeeTerminalPageTest, AFailedFirstEnrolmentRemovesTheUserTheFormCreated)
{
    // The emulated terminal is told to refuse the finger before the form connects, so the form
    // first creates the user and then sees the enrolment fail.
    zk[0].withConfig([](zk::ZkTerminalConfig &c) {
        c.enrollSucceeds = false;
        c.failedPresses = 3;
    });
    TEnroladorHuella form(zkem, target());
    form.show();
    EXPECT_FALSE(runEnrolment(form));
    EXPECT_TRUE(boxes.has("Error al ingresar la huella"));
    EXPECT_EQ(zk[0].withStore([](zk::ZkTerminalStore &s) { return s.userById("101") != nullptr; }), false);
    // The user's record goes, and with it what the terminal keeps under it.
    EXPECT_EQ(zk[0].requestCount(zk::cmd::DELETE_USER), 1);
    EXPECT_EQ(zk[0].requestCount(zk::cmd::DELETE_USERTEMP), 0);
    // Neither a partial nor an empty template may be left in the database by a failed enrolment.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);
}

TEST_F(EmployeeTerminalPageTest, AnEnrolmentEventBeforeTheThirdPressOnlyEmptiesTheCountLabel)
{
    // Half a second between presses leaves time to send an event by hand before the emulated
    // terminal reports its own.
    zk[0].withConfig([](zk::ZkTerminalConfig &c) { c.pressDelayMs = 500; });
    TEnroladorHuella form(zkem, target());
    form.show();
    bool done = false;
    QObject::connect(&form, &TEnroladorHuella::enrolmentEnded, [&] { done = true; });
    form.mRegistrar();
    ASSERT_TRUE(form.waiting());
    EXPECT_EQ(form.countLabel()->text(), "0");
    // This event is made up by the test and does not come from the terminal. The form must empty
    // the label, which showed "0", and keep waiting. Taking the event for the end would store a
    // finger that was not pressed.
    emit zkem.OnEnrollFingerEx(QStringLiteral("101"), 0, 0, 600);
    EXPECT_EQ(form.countLabel()->text(), "");
    EXPECT_TRUE(form.countEdit()->isHidden());
    EXPECT_TRUE(form.waiting());
    EXPECT_FALSE(done);
    QElapsedTimer clock;
    clock.start();
    // The limit is twice that of runEnrolment, because each press is slowed down here.
    while (!done && clock.elapsed() < 10000) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(done);
    // One row shows that the real end was still stored after the early event, and that the early
    // event added none of its own.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='00000101' AND ndedo='15'"), 1);
}

TEST_F(EmployeeTerminalPageTest, ReEnrollingAnExistingFingerNeedsTheDeleteLevelAndConsent)
{
    // The user exists beforehand with one finger, number 0, and with a name and card that the
    // final check expects to find unchanged.
    zk[0].withStore([](zk::ZkTerminalStore &s) {
        const auto sn = s.addUser("101", "JUAN", 55);
        s.putTemplate({sn, 0, 1, zk::Bytes(100, 1)});
    });
    TEnroladorHuella form(zkem, target());
    boxes.answer(true); // update a finger
    // The result is not used: after the "Yes" the form stops to ask which finger to update, so no
    // enrolment ends here.
    runEnrolment(form);
    EXPECT_TRUE(boxes.has("El Usuario 00000101 tiene 1 huellas"));
    EXPECT_TRUE(boxes.has("Tiene que ingresar un numero valido!!"));
    ASSERT_FALSE(form.countEdit()->isHidden());

    form.countEdit()->setText("3");
    // setText does not emit textEdited, which Qt sends for typing only, so the signal is emitted
    // by hand after the text is set. The user has one finger, so 1 can be chosen and 3 is told as
    // not existing.
    emit form.countEdit()->textEdited("3");
    EXPECT_TRUE(boxes.has("Tiene que ingresar un huella existente"));

    // The count so far is the baseline. The checks compare with it, so deletions made earlier in
    // the enrolment do not matter.
    const int deletes = zk[0].requestCount(zk::cmd::DEL_FPTMP);
    globals().NNIVELACCESO = 3;
    form.countEdit()->setText("1");
    emit form.countEdit()->textEdited("1");
    form.editFinished();
    EXPECT_EQ(zk[0].requestCount(zk::cmd::DEL_FPTMP), deletes) << "no delete level";

    // The level is read when the edit is finished, not when the form is made: the same form
    // refuses at level 3 and goes on at level 4.
    globals().NNIVELACCESO = 4;
    // This "Yes" is for the question whether to delete the finger and take a new sample.
    boxes.answer(true);
    emit form.countEdit()->textEdited("1");
    bool done = false;
    QObject::connect(&form, &TEnroladorHuella::enrolmentEnded, [&] { done = true; });
    form.editFinished();
    EXPECT_TRUE(boxes.has("Desea eliminar y tomar nueva Muestra?"));
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(done);
    // The old template has to be deleted on the terminal before the new one is taken, so at least
    // one more deletion is counted than before.
    EXPECT_GT(zk[0].requestCount(zk::cmd::DEL_FPTMP), deletes);
    zk[0].withStore([](zk::ZkTerminalStore &s) {
        const zk::UserEntry *u = s.userById("101");
        ASSERT_NE(u, nullptr);
        // Taking a new sample replaces the finger and nothing else. The user keeps the name JUAN
        // and card 55 already in the terminal, not the data of the personnel record.
        EXPECT_EQ(u->name, "JUAN");
        EXPECT_EQ(u->card, 55u);
    });
}

TEST_F(EmployeeTerminalPageTest, EnrolzkTellsEachStepOfTheSameEnrolment)
{
    TEnrolzk form(zkem, target());
    // The "Entrando" box appears while the form is being constructed, before it is shown or
    // started, so exactly one info box exists at this point.
    EXPECT_EQ(boxes.count("info"), 1);
    EXPECT_TRUE(boxes.has("Entrando"));
    // The helper takes a TEnroladorHuella, and TEnrolzk can be passed because it derives from it.
    // The extra messages must not change what is stored, so the row count at the end is the same
    // as for the plain form.
    EXPECT_TRUE(runEnrolment(form));
    EXPECT_TRUE(boxes.has("EMU4370A000001"));
    EXPECT_TRUE(boxes.has("Usuario 00000101 no registrado en el reloj"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='00000101' AND ndedo='15'"), 1);
    screenshot(form);
}

TEST_F(EmployeeTerminalPageTest, EnrolzkIsRegisteredForTheHandedOverEmployeeAndTerminal)
{
    registerPersonnelForms();
    const TransferEmployee e = employee(1);
    const FingerTerminal t = terminalRow(1);
    ProgramVariables &g = globals();
    // The opener takes no data of its own: employee and terminal are handed over in these
    // variables, which must be filled before openRegistered makes the form.
    g.ADATA = {e.code, e.name, e.dni};
    g.CRELOJ = t.numero;
    g.CTIPO = t.com;
    g.CIP = t.ip;
    g.CNOMRELOJ = t.nombre;
    const bool ok = openRegistered<TEnrolzk>("TEnrolzk", [&](TEnrolzk &form) {
        EXPECT_EQ(form.windowTitle(), "Enrolzk");
        EXPECT_EQ(form.nreloj, 1);
        EXPECT_EQ(form.cusuario, e.code);
        EXPECT_EQ(form.cDni, e.dni);
        EXPECT_EQ(form.cTipo, "ZK");
        EXPECT_EQ(form.cIp, t.ip);
        EXPECT_EQ(form.messageLabel()->text(), "Se conecto con el Reloj PUERTA");
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.has("Entrando"));
    // Emptied so that the handed-over employee is not picked up by a form opened in a later test.
    g.ADATA.clear();
}

TEST_F(EmployeeTerminalPageTest, AStepThatFailsOnTheDatabaseIsToldAndClosesTheEditForm)
{
    const TransferEmployee e = employee(1);
    // The terminal holds the user and one template, so the extraction really reaches the insert
    // that the trigger refuses.
    zk[0].withStore([&](zk::ZkTerminalStore &s) {
        const auto sn = s.addUser(terminalUser(e.code).toStdString(), "EN RELOJ", 123);
        s.putTemplate({sn, 15, 1, zk::Bytes(300, 7)});
    });
    // Each case breaks the database in its own way and names the statement that repairs it. The
    // step is a pointer to a member, so both cases go through the same loop.
    const struct {
        const char *name;
        const char *refuse; // run after the form has loaded
        const char *allow;
        void (EmployeeTerminalPage::*step)();
        const char *text;
        const char *title;
    } cases[] = {
        {"a sending whose terminal cannot be read", "RENAME TABLE zfreloj TO zfreloj_gone",
         "RENAME TABLE zfreloj_gone TO zfreloj", &EmployeeTerminalPage::mEnviar, "Error al registrar usuario",
         "Importante"},
        {"an extraction whose template is refused",
         "CREATE TRIGGER refuse_prints BEFORE INSERT ON hphuella FOR EACH ROW SIGNAL SQLSTATE '45000'"
         " SET MESSAGE_TEXT = 'refused'",
         "DROP TRIGGER refuse_prints", &EmployeeTerminalPage::mExtraer,
         "Hubo un error al Extraer las Huellas, porfavor intentar nuevamente", "Aviso"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        globals().CACCION = QStringLiteral("Editar");
        globals().ADATA = {e.code};
        Foredicionpersonal form;
        form.lagregar = false;
        form.mCargar();
        // The form has to be visible first, otherwise the final check that it closed would pass
        // without showing anything.
        form.show();
        EmployeeTerminalPage &page = *form.terminalPage();
        page.chooseTerminals({1});
        // Broken only after mCargar, which must succeed, so that the failure falls in the step
        // itself.
        db->exec(QString::fromLatin1(c.refuse));
        (page.*c.step)();
        // Repaired before any check. An assertion that ends the test early would otherwise leave
        // the table renamed or the trigger in place for the tests that follow.
        db->exec(QString::fromLatin1(c.allow));
        const auto stop = std::find_if(boxes.boxes().begin(), boxes.boxes().end(),
                                       [&](const RecordedMessage &b) { return b.text == QString::fromUtf8(c.text); });
        // The search result is used through a pointer below, so a missing message has to end the
        // test here.
        ASSERT_NE(stop, boxes.boxes().end());
        EXPECT_EQ(stop->kind, "stop");
        EXPECT_EQ(stop->title, QString::fromLatin1(c.title));
        EXPECT_FALSE(form.isVisible());
    }
    // Checked after both cases: neither the failed sending nor the refused extraction may leave a
    // fingerprint row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);
}
