// The sensor forms over libfprint's virtual device: the test plays the finger by sending
// the device its scan commands over the device's socket.

#include "CollectionForms.h"
#include "FingerprintFixture.h"
#include "FormScreenshot.h"
#include "OpenRegistered.h"
#include "FingerprintSensor.h"
#include "TEnroladorsensor.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"

#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace velmor;
using namespace velmor::test;

namespace {

// Sends `count` scans of the finger `id` to the virtual device, one connection each.
class VirtualFinger {
public:
    explicit VirtualFinger(QString socketPath) : m_path(std::move(socketPath)) {}
    // Joins before m_thread is destroyed: destroying a joinable std::thread ends the program, and
    // a failed ASSERT can leave a test while scans are still being sent.
    ~VirtualFinger() { wait(); }

    void press(const std::string &id, int count)
    {
        // An earlier run must be finished first, since assigning to a joinable std::thread also
        // ends the program. It keeps the presses in order too.
        wait();
        // Scans go out from a thread of their own, so press() returns at once and the test can
        // enter the form's call that uses them. The id and count are copied because press() is
        // over before the thread is.
        m_thread = std::thread([this, id, count] {
            for (int i = 0; i < count; ++i)
                send("SCAN " + id + "\n");
        });
    }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void send(const std::string &command)
    {
        const std::string path = m_path.toStdString();
        // A press is started before the call that needs it, so the socket may not be listening
        // yet. 200 tries with 20 ms between them give it about 4 seconds; after that the scan is
        // dropped silently and shows only as a failed expectation.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address starts zeroed and at most size - 1 bytes are copied, so the path stays
            // terminated.
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                const ssize_t written = ::write(s, command.data(), command.size());
                ::close(s);
                // Only a command written whole counts as sent. The 50 ms pause spaces the scans: a
                // press of five takes at least 250 ms.
                if (written == static_cast<ssize_t>(command.size())) {
                    ::usleep(50000);
                    return;
                }
            }
            ::close(s);
            ::usleep(20000);
        }
    }

    QString m_path;
    std::thread m_thread;
};

class SensorEnrolmentTest : public FingerprintFixture {
protected:
    void SetUp() override
    {
        FingerprintFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // as well.
        if (IsSkipped())
            return;
        ASSERT_TRUE(socketDir.isValid());
        socketPath = socketDir.filePath("fp.sock");
        // Set before a form or sensor is created, because libfprint finds its virtual device
        // through this variable.
        qputenv("FP_VIRTUAL_DEVICE", socketPath.toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("FP_VIRTUAL_DEVICE");
        FingerprintFixture::TearDown();
    }

    // Fills in employee 1 directly, without the ADATA handover that the last test covers.
    std::unique_ptr<TEnroladorsensor> form()
    {
        auto f = std::make_unique<TEnroladorsensor>();
        const TransferEmployee e = employee(1);
        f->cUsuario = e.code;
        f->cDni = e.dni;
        f->cNombre = e.name;
        return f;
    }

    QTemporaryDir socketDir;
    QString socketPath;
};

} // namespace

TEST_F(SensorEnrolmentTest, EnrolmentOnTheVirtualDeviceIsCheckedAndStored)
{
    auto f = form();
    ASSERT_TRUE(f->mIniciar());
    EXPECT_EQ(f->messageLabel()->text(), "El Sensor esta Conectado ");
    VirtualFinger finger(socketPath);

    // A check press of another finger keeps nothing.
    auto sensor = makeUsbSensor();
    finger.press("right-index", 5);
    f->mRegistrar();
    finger.wait();
    ASSERT_TRUE(f->hasTemplate());
    EXPECT_EQ(f->terminalPicture(), "fondoenrolarrelojok");
    EXPECT_EQ(f->countLabel()->text(), "5");
    EXPECT_EQ(f->qualityLabel()->text(), "99 %");
    // The enrolled finger is right-index, so this scan must be refused and leave hphuella empty.
    finger.press("left-thumb", 1);
    f->mChequear();
    finger.wait();
    EXPECT_TRUE(boxes.has(" No se ha verificado ni Grabado la Huella"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);

    boxes.clear();
    finger.press("right-index", 1);
    // The refused check did not discard the template, so the right finger is accepted without
    // enrolling again.
    f->mChequear();
    finger.wait();
    EXPECT_TRUE(boxes.has("Se ha almacenado la Huella Digital "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='00000101' AND ndedo='15' AND zfcom='ZK'"), 1);
    const QString stored = scalar("SELECT hstring FROM hphuella WHERE codperson='00000101'");

    EXPECT_THAT(saveScreenshot(*f, "TEnroladorsensor"), testing::IsEmpty());
    f->mSalir();

    // The stored template matches a later press of the same finger.
    ASSERT_TRUE(sensor->open());
    finger.press("right-index", 1);
    // Comparing with an optional holding true makes an empty result fail just as a mismatch does.
    EXPECT_EQ(sensor->verify(stored, {}), std::optional<bool>(true));
    finger.wait();
}

TEST_F(SensorEnrolmentTest, WithoutASensorTheFormSaysSoAndStoresNothing)
{
    qunsetenv("FP_VIRTUAL_DEVICE");
    auto f = form();
    EXPECT_FALSE(f->mIniciar());
    EXPECT_TRUE(boxes.has("El dispositivo no esta Conectado \r\nConecte y Vuelva a Intentarlo "));
    // Both calls are made although mIniciar failed: they have to return without a template or a
    // stored row.
    f->mRegistrar();
    f->mChequear();
    EXPECT_FALSE(f->hasTemplate());
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);
}

TEST_F(SensorEnrolmentTest, TheSensorFormIsRegisteredForTheHandedOverEmployee)
{
    registerCollectionForms();
    const TransferEmployee e = employee(2);
    // The order is code, name, dni; the checks below would show a swapped name and dni.
    globals().ADATA = {e.code, e.name, e.dni};
    const bool ok = openRegistered<TEnroladorsensor>("TEnroladorsensor", [&](TEnroladorsensor &form) {
        EXPECT_EQ(form.windowTitle(), "Enroladorsensor");
        EXPECT_EQ(form.cUsuario, e.code);
        EXPECT_EQ(form.cDni, e.dni);
        EXPECT_EQ(form.cNombre, e.name);
        EXPECT_EQ(form.messageLabel()->text(), "El Sensor esta Conectado ");
    });
    EXPECT_TRUE(ok);
    globals().ADATA.clear();
}
