// Live enrolment at an emulated ZK terminal: its three presses arrive as the terminal
// object's events.

#include "FingerprintFixture.h"
#include "ZkEnrolment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using namespace velmor;
using namespace velmor::test;

namespace {

class ZkEnrolmentTest : public FingerprintFixture {
protected:
    // The values are listed in the order of the EnrolmentTarget fields, so a change to that order
    // must be repeated here. Number 9 gives a ZK terminal that does not answer and 11 a QN one.
    EnrolmentTarget target(int number = 1)
    {
        const FingerTerminal t = terminalRow(number);
        const TransferEmployee e = employee(1);
        return {t.number(), e.code, t.com, t.nombre, e.dni, t.ip};
    }

    // Runs the enrolment until the terminal's result has been handled.
    bool run(ZkEnrolment &enrolment, QStringList &pictures)
    {
        // The signals are connected before start(), so pictures sent while it runs are collected
        // too.
        QObject::connect(&enrolment, &ZkEnrolment::terminalPicture, [&](const QString &p) { pictures << p; });
        bool done = false, stored = false;
        QObject::connect(&enrolment, &ZkEnrolment::finished, [&](bool s) {
            done = true;
            stored = s;
        });
        // False can also mean that a started enrolment stored nothing; callers tell the two apart
        // by the pictures and boxes.
        if (!enrolment.start())
            return false;
        QElapsedTimer clock;
        clock.start();
        // The presses are handled only while events are processed, so the loop pumps them instead
        // of just sleeping. After 5 seconds it gives up, and the check on done reports that as a
        // failure of its own.
        while (!done && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        EXPECT_TRUE(done);
        return stored;
    }

    // The terminal knows employee 1 as 101, without the leading zeros. The pointer belongs to the
    // store, so it is used only inside the withStore callback.
    const zk::UserEntry *userOn(zk::ZkTerminalStore &s) { return s.userById("101"); }
};

} // namespace

TEST_F(ZkEnrolmentTest, NewUserIsCreatedWithDniAndTheTemplateStored)
{
    ZkEnrolment enrolment(zkem, *store, target());
    QStringList pictures;
    EXPECT_TRUE(run(enrolment, pictures));
    EXPECT_EQ(enrolment.nCount, 3);
    EXPECT_TRUE(pictures.contains("fondoenrolarreloj3"));
    EXPECT_TRUE(pictures.contains("fondoenrolarrelojok"));
    EXPECT_TRUE(boxes.has("Enrolando Huella de 00000101, Ingrese Huella!!"));
    EXPECT_TRUE(boxes.has("La Huella se Grabo Correctamente"));
    const zk::Bytes onTerminal = zk[0].withStore([&](zk::ZkTerminalStore &s) {
        const zk::UserEntry *u = userOn(s);
        EXPECT_NE(u, nullptr);
        EXPECT_EQ(u ? u->name : "", employee(1).dni.toStdString());
        // The terminal keeps the new template under finger 0, while the database row checked below
        // carries ndedo 15.
        const zk::TemplateEntry *t = u ? s.templateOf(u->sn, 0) : nullptr;
        return t ? t->data : zk::Bytes{};
    });
    // Without this check a missing template and a missing row would both be empty and compare
    // equal.
    ASSERT_FALSE(onTerminal.empty());
    const QByteArray stored = QByteArray::fromBase64(
        db->scalar("SELECT hstring FROM hphuella WHERE codperson='00000101' AND ndedo='15' AND zfcom='ZK'").toByteArray());
    EXPECT_EQ(zk::Bytes(stored.begin(), stored.end()), onTerminal);
    enrolment.stop();
    EXPECT_FALSE(zkem.isConnected());
}

TEST_F(ZkEnrolmentTest, FailedThirdPressRemovesOnlyAUserThisRunCreated)
{
    // The terminal is set to fail at the third press, so the enrolment starts normally and the
    // clean-up has to happen when the result arrives.
    zk[0].withConfig([](zk::ZkTerminalConfig &c) {
        c.enrollSucceeds = false;
        c.failedPresses = 3;
    });
    {
        // The block destroys this enrolment before the second one is built on the same zkem.
        ZkEnrolment enrolment(zkem, *store, target());
        QStringList pictures;
        EXPECT_FALSE(run(enrolment, pictures));
        EXPECT_TRUE(pictures.contains("fondoenrolarrelojerror"));
        EXPECT_TRUE(boxes.has("Error al ingresar la huella"));
        EXPECT_EQ(zk[0].withStore([&](zk::ZkTerminalStore &s) { return userOn(s) != nullptr; }), false);
        EXPECT_FALSE(enrolment.createdByRun()) << "the user it created is gone";
        enrolment.stop();
    }
    // A user already on the terminal (without a template) keeps what he had.
    zk[0].withStore([](zk::ZkTerminalStore &s) { s.addUser("101", "JUAN", 4242, 2, "123"); });
    ZkEnrolment enrolment(zkem, *store, target());
    QStringList pictures;
    EXPECT_FALSE(run(enrolment, pictures));
    // The user exists but holds no template, so nEstado stays 0; that value alone does not mean he
    // may be removed.
    EXPECT_EQ(enrolment.nEstado, 0);
    zk[0].withStore([&](zk::ZkTerminalStore &s) {
        const zk::UserEntry *u = userOn(s);
        ASSERT_NE(u, nullptr);
        // Name, card, privilege and password are checked one by one, because deleting the user and
        // adding him again would lose them.
        EXPECT_EQ(u->name, "JUAN");
        EXPECT_EQ(u->card, 4242u);
        EXPECT_EQ(u->privilege, 2);
        EXPECT_EQ(u->password, "123");
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);
}

TEST_F(ZkEnrolmentTest, UnreachableTerminalOrOtherFamily)
{
    zkem.setTimeout(300);
    ZkEnrolment far(zkem, *store, target(9));
    EXPECT_FALSE(far.start());
    EXPECT_TRUE(boxes.has("Fallo de Conexion "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);

    // The failed connection left a box, so the list is emptied to show that a QN terminal is
    // turned down without any message.
    boxes.clear();
    ZkEnrolment qn(zkem, *store, target(11));
    EXPECT_FALSE(qn.start());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}
