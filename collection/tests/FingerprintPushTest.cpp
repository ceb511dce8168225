// The push form sends several employees with cards and templates to emulated terminals
// of both families.

#include "FingerprintFixture.h"
#include "FormScreenshot.h"
#include "OpenRegistered.h"
#include "LoopbackTerminal.h"
#include "CollectionForms.h"
#include "TManhuella.h"
#include "TRegistrarHuella.h"
#include "TCZKEM.h"

#include <QElapsedTimer>
#include <QThread>
#include "app/ProgramVariables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTimer>
#include "mainwindow/FormOpeners.h"

#include <functional>

using namespace velmor;
using namespace velmor::test;

namespace {

// Seeds the template rows that the push tests send. Employees 1 and 2 each get two rows in
// hphuella, finger 15 for ZK and finger 4 for QN; employee 3 gets none, which the tests below use
// as the employee with nothing to send.
class FingerprintPushTest : public FingerprintFixture {
protected:
    void SetUp() override
    {
        FingerprintFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // inserts would still run on a skipped test.
        if (IsSkipped())
            return;
        // Level 3 is just below the level at which the push form asks about replacing stored
        // templates, so tests that don't raise it never meet that question.
        globals().NNIVELACCESO = 3;
        for (int n : {1, 2}) {
            const TransferEmployee e = employee(n);
            db->exec(QStringLiteral("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES"
                                    " ('%1','%2','15','%3','ZK'), ('%1','%2','4','%4','QN')")
                         .arg(e.code, e.dni, zkTemplate(n), qnTemplate(n)));
        }
    }
};

QByteArray fileText(const char *name)
{
    QFile file(QDir::current().filePath(QString::fromLatin1(name)));
    // A file that can't be opened yields a marker text, so a failed content check differs from one
    // on an empty log.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(FingerprintPushTest, SeveralEmployeesGoToSeveralTerminalsWithCardsAndTemplates)
{
    TManhuella form;
    ASSERT_TRUE(form.mCargar());
    EXPECT_EQ(form.grid()->model()->rowCount(), 3);
    ASSERT_EQ(form.terminals()->count(), 5);
    EXPECT_EQ(form.terminals()->item(0)->text(), "001   PUERTA");
    EXPECT_TRUE(form.terminals()->item(0)->isSelected());
    EXPECT_EQ(form.processLabel()->text(), "Ningun Proceso Iniciado");

    form.chooseEmployees({employee(1).code, employee(2).code});
    // Terminal 1 is the emulator zk[0] and terminal 12 is qn[1], so one run covers both families.
    form.chooseTerminals({1, 12});
    form.mRegistrar();
    EXPECT_TRUE(boxes.has("Desea Ingresar los 2 Usuarios a los 2 relojes"));
    EXPECT_TRUE(boxes.has("Se han trasladado con exito el Usuario y las Huellas"));
    EXPECT_FALSE(boxes.has("pero es probable"));
    EXPECT_FALSE(boxes.has("reemplazar")) << "no delete level";
    for (int n : {1, 2}) {
        const TransferEmployee e = employee(n);
        // ASSERT_NE inside this lambda leaves only the lambda, and the loop carries on with the
        // next check. It also needs the lambda to return void.
        zk[0].withStore([&](zk::ZkTerminalStore &s) {
            const zk::UserEntry *u = s.userById(terminalUser(e.code).toStdString());
            ASSERT_NE(u, nullptr);
            // The name stored on the terminal is the employee's DNI, not the personal name.
            EXPECT_EQ(u->name, e.dni.toStdString());
            EXPECT_EQ(u->card, e.card.toUInt());
            const zk::TemplateEntry *t = s.templateOf(u->sn, 15);
            ASSERT_NE(t, nullptr);
            // The database keeps the template as base64 text while the terminal holds the raw
            // bytes, so decode before comparing.
            const QByteArray expected = QByteArray::fromBase64(zkTemplate(n).toLatin1());
            EXPECT_EQ(t->data, zk::Bytes(expected.begin(), expected.end()));
        });
        qn[1].withModel([&](qwterm::TerminalModel &m) {
            // Enrolments are keyed by user number and slot. Slot 4 is the finger seeded in SetUp,
            // and slot 11 holds the card beside the fingers.
            const std::uint32_t number = e.code.toUInt();
            EXPECT_EQ(m.enrolments.count({number, 4}), 1u) << n;
            EXPECT_EQ(m.enrolments.count({number, 11}), 1u) << "card slot " << n;
        });
    }
    // After the run the fields still show the last employee handled, here the second one.
    EXPECT_EQ(form.field("Codigo")->text(), employee(2).code);
    EXPECT_EQ(form.field("Numero Tarjeta Proximidad")->text(), employee(2).card);
    EXPECT_EQ(form.processLabel()->text(), "Proceso Terminado");
    const QByteArray log = fileText(kRegisterLogName);
    EXPECT_TRUE(log.contains("Se almaceno el Usuario: 101 - Dni: " + employee(1).dni.toLatin1() + " en el reloj Serie ZK 1\r\n"));
    EXPECT_TRUE(log.contains("en el reloj Serie QN 12\r\n"));
    EXPECT_EQ(form.nCount, 0) << "counters reset after the run";

    EXPECT_THAT(saveScreenshot(form, "TManhuella"), testing::IsEmpty());
}

TEST_F(FingerprintPushTest, StoredSlotsAreReplacedOnlyWithTheDeleteLevelAndConsent)
{
    TManhuella form;
    ASSERT_TRUE(form.mCargar());
    // The employee without templates comes first, so the run must get past a failure to store
    // employee 1. The loop below relies on that stored template.
    form.chooseEmployees({employee(3).code, employee(1).code});
    form.chooseTerminals({12});
    form.mRegistrar(); // employee 3 has no templates: one failure, one stored
    EXPECT_TRUE(boxes.has("pero es probable"));
    EXPECT_TRUE(fileText(kRegisterLogName).contains("No se pudo almacenar en el reloj Serie QN 12 303"));

    // The terminal holds the same template, disabled: a write is answered "already
    // there" and leaves it so; only a replacement writes it anew, enabled.
    struct Case {
        int level;
        bool consent;
        bool replaced;
    };
    const auto slotEnabled = [&] {
        return qn[1].withModel([](qwterm::TerminalModel &m) { return m.enrolments[{101u, 4u}].enabled; });
    };
    // Level 3 must not replace even though consent would be given; level 4 replaces only when the
    // second question is answered yes.
    for (const Case &c : {Case{3, true, false}, Case{4, false, false}, Case{4, true, true}}) {
        // Disabling the slot before each case makes a rewrite visible, and stops the result of one
        // case from leaking into the next.
        qn[1].withModel([](qwterm::TerminalModel &m) { m.enrolments[{101u, 4u}].enabled = false; });
        boxes.clear();
        globals().NNIVELACCESO = c.level;
        // The first answer is for the question that starts the run. The second is added only at
        // the level where the replace question appears, so no answer is left over.
        boxes.answer(true);
        if (c.level > 3)
            boxes.answer(c.consent);
        // Only the employees are chosen again; terminal 12 stays selected from the first run.
        form.chooseEmployees({employee(1).code});
        form.mRegistrar();
        EXPECT_EQ(boxes.has("Desea reemplazar"), c.level > 3) << c.level;
        // Success is reported even when the template was left alone, so the enabled flag is what
        // tells the two outcomes apart.
        EXPECT_TRUE(boxes.has("Se han trasladado con exito el Usuario y las Huellas")) << c.level;
        EXPECT_EQ(slotEnabled(), c.replaced) << c.level << c.consent;
    }
}

TEST_F(FingerprintPushTest, MissingTerminalRowAndUnreachableTerminal)
{
    TManhuella form;
    ASSERT_TRUE(form.mCargar());
    // The row goes after mCargar has filled the list, so terminal 2 can still be chosen but its
    // lookup fails during the run.
    db->exec("DELETE FROM zfreloj WHERE zfnumero='002'");
    form.chooseEmployees({employee(1).code});
    form.chooseTerminals({2, 9});
    form.zkem().setTimeout(300);
    // Both messages must come from this single run, which shows that a failure on one terminal
    // doesn't stop the work on the other.
    form.mRegistrar();
    EXPECT_TRUE(boxes.has("ERROR: No encuentra el Dispositivo 002   ALMACEN"));
    EXPECT_TRUE(boxes.has("Fallo de Conexion con el Reloj"));
}

TEST_F(FingerprintPushTest, TenFingerFormEnrolsOneFingerAndColoursTheHands)
{
    const TransferEmployee e = employee(3);
    // The text 'x' is no usable template; the row alone is enough to colour finger 3 as stored.
    db->exec("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES ('" + e.code + "','" + e.dni +
             "','03','x','ZK')");
    TRegistrarHuella form;
    form.cUsuario = e.code;
    form.cDni = e.dni;
    form.nReloj = 4;
    // Asking for a finger before connecting must only give a message.
    form.mDedo(0);
    EXPECT_TRUE(boxes.has("Debe Conectar Primero "));
    EXPECT_FALSE(form.mConectar());
    EXPECT_TRUE(boxes.has("No se puede registrar, No hay Dispositivos"));

    form.nReloj = 1;
    ASSERT_TRUE(form.mConectar());
    EXPECT_TRUE(form.connectionLabel()->text().startsWith("Equipo 1 : "));
    EXPECT_TRUE(form.connectionLabel()->text().endsWith(" Conectado ............ "));
    // Blue marks a finger with a stored template, white one without, and orange below one being
    // enrolled.
    EXPECT_EQ(form.spotColour(3), "azul");
    EXPECT_EQ(form.spotColour(0), "blanco");

    bool ended = false, stored = false;
    // Connected before mDedo so that the end of the enrolment can't be missed.
    QObject::connect(&form, &TRegistrarHuella::fingerEnded, [&](int, bool s) {
        ended = true;
        stored = s;
    });
    form.mDedo(0);
    // The message counts fingers from 1, while the form and the ndedo column count from 0: finger
    // 0 is shown as 1 and saved as '00'.
    EXPECT_TRUE(boxes.has("Enrolando Huella 303  Dedo Nº : 1"));
    EXPECT_EQ(form.spotColour(0), "naranja");
    QElapsedTimer clock;
    clock.start();
    // The enrolment finishes through the event loop, so events must be pumped here. After five
    // seconds the loop gives up, and the check on stored then fails instead of the test hanging.
    while (!ended && clock.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(stored);
    EXPECT_EQ(form.spotColour(0), "azul");
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='" + e.code + "' AND ndedo='00' AND zfcom='ZK'"), 1);
    zk[0].withStore([&](zk::ZkTerminalStore &s) {
        const zk::UserEntry *u = s.userById("303");
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->name, e.dni.toStdString());
    });

    EXPECT_THAT(saveScreenshot(form, "TRegistrarHuella"), testing::IsEmpty());
    form.reject();
    EXPECT_FALSE(form.zkem().isConnected());
}

TEST_F(FingerprintPushTest, TenFingerFormEnrolsOnATerminalWithoutAColourScreen)
{
    // A terminal that names no platform, as `zkterm --no-platform` plays it.
    zk::ZkTerminalConfig config;
    config.options.erase("~Platform");
    // Declared before the form, so the server is destroyed after it and outlives its connection.
    zk::ZkTerminalServer plain(config);
    const QString address = startOnLoopback(plain);
    ASSERT_FALSE(address.isEmpty());
    // The form finds its terminal through this table, so number '003' here matches nReloj 3 below.
    db->exec("INSERT INTO zfreloj (zfnumero, zfnombre, zftipo, zfip, zfcom) VALUES ('003','SIN COLOR','F','" + address +
             "','ZK')");
    const TransferEmployee e = employee(3);
    TRegistrarHuella form;
    form.cUsuario = e.code;
    form.cDni = e.dni;
    form.nReloj = 3;
    ASSERT_TRUE(form.mConectar());
    bool ended = false, stored = false;
    QObject::connect(&form, &TRegistrarHuella::fingerEnded, [&](int, bool s) {
        ended = true;
        stored = s;
    });
    form.mDedo(2);
    EXPECT_FALSE(boxes.has("Equipo no Compatible con el Sistema"));
    // An assertion, because the next line reads the last box and needs the list not to be empty.
    ASSERT_TRUE(boxes.has("Enrolando Huella "));
    EXPECT_EQ(boxes.boxes().last().title, "Por Favor Espere");
    EXPECT_EQ(form.spotColour(2), "naranja");
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < 5000) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(stored);
    EXPECT_EQ(form.spotColour(2), "azul");
    EXPECT_EQ(plain.requestCount(zk::cmd::STARTENROLL), 1);
    // The terminal made the user with the finger; the form wrote no user of its own.
    EXPECT_EQ(plain.requestCount(zk::cmd::USER_WRQ), 0);
    const zk::Bytes onTerminal = plain.withStore([](zk::ZkTerminalStore &s) {
        const zk::UserEntry *u = s.userById("303");
        const zk::TemplateEntry *t = u ? s.templateOf(u->sn, 2) : nullptr;
        // A missing user or template gives empty bytes. The assertion that follows rejects these,
        // since an empty database value would otherwise compare equal to them.
        return t ? t->data : zk::Bytes{};
    });
    ASSERT_FALSE(onTerminal.empty());
    const QByteArray text = QByteArray::fromBase64(
        db->scalar("SELECT hstring FROM hphuella WHERE codperson='" + e.code + "' AND ndedo='02' AND zfcom='ZK'")
            .toByteArray());
    EXPECT_EQ(zk::Bytes(text.begin(), text.end()), onTerminal);
    form.reject();
    EXPECT_FALSE(form.zkem().isConnected());
}

TEST_F(FingerprintPushTest, TenFingerFormIsRegisteredForTheHandedOverEmployeeAndTerminal)
{
    // The forms must be registered before openRegistered can look one up by its class name.
    registerCollectionForms();
    const TransferEmployee e = employee(3);
    ProgramVariables &g = globals();
    // The form takes its employee from this list by position: code, name, DNI. The terminal text
    // "001" becomes the number 1.
    g.ADATA = {e.code, e.name, e.dni}; // the chosen staff row
    g.CRELOJ = QStringLiteral("001");
    const bool ok = openRegistered<TRegistrarHuella>("TRegistrarHuella", [&](TRegistrarHuella &form) {
        EXPECT_EQ(form.windowTitle(), "Registrar  Huella");
        EXPECT_EQ(form.cUsuario, e.code);
        EXPECT_EQ(form.nusuario, 303);
        EXPECT_EQ(form.cDni, e.dni);
        EXPECT_EQ(form.nReloj, 1);
        // Nothing here calls mConectar, so the form must have connected by itself while opening.
        EXPECT_TRUE(form.lconectado);
        EXPECT_TRUE(form.connectionLabel()->text().startsWith("Equipo 1 : "));
    });
    EXPECT_TRUE(ok);
    // The chosen row is global state, so it is emptied to keep it from reaching later tests in the
    // same process.
    g.ADATA.clear();
}
