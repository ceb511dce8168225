// The USB-removal watch of USB connections: a terminal on a pseudo-terminal found as a
// USB serial device (a sysfs tree and a ports profile made by the test), device events
// injected in place of the system's.
//
// The library's watcher lives as long as the process, so the source it opens once must not
// borrow anything from one test: the injected events and what the backend saw are
// process-wide, and each test starts them empty. The watcher's creation itself (first
// connect, failed registration) is tested in a process of its own (ApiUsbWatchNoticeTest).

#include "../../transport/tests/LinkTestSupport.h"
#include "ApiTestSupport.h"
#include "ProfileFile.h"
#include "UsbWatch.h"
#include "vemlink/LinkHooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

using velmor::usbwatch::DeviceAction;
using velmor::usbwatch::DeviceEvent;
using velmor::usbwatch::UsbDeviceIdentity;

namespace {

const std::string kTerminalDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4";
const std::string kOtherDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-5";

// What the tests hand to the watcher and what the backend was asked, for the whole process.
struct InjectedWorld {
    std::deque<DeviceEvent> events;
    int sourcesOpened = 0;
    std::vector<std::string> askedFor;
};

InjectedWorld &world()
{
    static InjectedWorld w;
    return w;
}

// Events the test puts in; no descriptor, the exports take them between calls.
class InjectedEvents : public velmor::usbwatch::DeviceEventSource {
public:
    int descriptor() const override { return -1; }
    std::optional<DeviceEvent> nextEvent() override
    {
        std::deque<DeviceEvent> &queue = world().events;
        if (queue.empty())
            return std::nullopt;
        DeviceEvent e = queue.front();
        queue.pop_front();
        return e;
    }
};

DeviceEvent removal(const std::string &sysPath, const std::string &devNode = "")
{
    return {DeviceAction::Remove, sysPath, "usb", "usb_device", devNode};
}

class UsbWatchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        apitest::quickTimings();
        vemlink::setSysfsRoot(folder.file("sys"));
        vemlink::setPortProfilePath(folder.file("ports.ini"));
        const std::string device = folder.file("sys/bus/usb/devices/1-4");
        linktest::writeFile(device + "/idVendor", "601a\n");
        linktest::writeFile(device + "/idProduct", "0725\n");
        linktest::writeFile(device + "/product", "USB Serial\n");
        std::filesystem::create_directories(device + "/1-4:1.0/tty/ttyACM0");
        // The terminal's line: the emulator's pseudo-terminal under the USB serial driver's name.
        std::filesystem::create_symlink(emulator.openSerial(false), folder.file("ttyACM0"));
        vemlink::ProfileFile profile(folder.file("ports.ini"));
        profile.setString("Devices", "COM7:", folder.file("ttyACM0"));
        ASSERT_TRUE(profile.save());

        world().events.clear();
        world().askedFor.clear();
        ondrasil::UsbWatchBackend backend;
        backend.openSource = [](int *) -> std::unique_ptr<velmor::usbwatch::DeviceEventSource> {
            ++world().sourcesOpened;
            return std::make_unique<InjectedEvents>();
        };
        backend.deviceOf = [](const std::string &devNode) -> std::optional<UsbDeviceIdentity> {
            world().askedFor.push_back(devNode);
            return UsbDeviceIdentity{kTerminalDevice, devNode};
        };
        ondrasil::setUsbWatchBackend(backend);
    }
    void TearDown() override
    {
        world().events.clear();
        vemlink::setSysfsRoot("");
        vemlink::setPortProfilePath("");
    }
    static int32_t status()
    {
        int32_t value = 0;
        return QW_GetDeviceStatus(1, 2, &value);
    }

    linktest::TempFolder folder;
    qwterm::Emulator emulator;
    std::deque<DeviceEvent> &events = world().events;
    const std::vector<std::string> &askedFor = world().askedFor;
};

} // namespace

TEST_F(UsbWatchFixture, OwnDeviceRemovalClosesTheLinkOtherDevicesDoNothing)
{
    const int32_t handle = QW_ConnectUSB(1);
    ASSERT_EQ(handle, 1);
    EXPECT_TRUE(ondrasil::usbWatcherCreated());
    EXPECT_EQ(askedFor, std::vector<std::string>{folder.file("ttyACM0")}) << "the link's own device file";
    EXPECT_EQ(status(), QW_OK);

    events.push_back(removal(kOtherDevice, "/dev/bus/usb/001/005"));
    events.push_back({DeviceAction::Add, kOtherDevice, "usb", "usb_device", ""});
    EXPECT_EQ(status(), QW_OK) << "another device's removal leaves the link";
    EXPECT_TRUE(events.empty());

    events.push_back({DeviceAction::Remove, kTerminalDevice + "/1-4:1.0/tty/ttyACM0", "tty", "", "/dev/ttyACM0"});
    EXPECT_EQ(status(), QW_ERR_LINK) << "the terminal's own removal closed its link";
    EXPECT_EQ(status(), QW_ERR_LINK) << "the handle stays until disconnected";

    QW_DisConnect(handle);
    EXPECT_EQ(status(), QW_NOT_CONNECTED);
    EXPECT_EQ(QW_ConnectUSB(1), 1) << "the freed slot is used again";
    EXPECT_EQ(status(), QW_OK);
    EXPECT_EQ(world().sourcesOpened, 1) << "one watcher per process";
    QW_DisConnect(1);
}

TEST_F(UsbWatchFixture, RemovalsWithoutAWatchedLinkDoNothing)
{
    ASSERT_EQ(QW_ConnectUSB(1), 1);
    QW_DisConnect(1);
    events.push_back(removal(kTerminalDevice));
    ASSERT_EQ(QW_ConnectUSB(1), 1);
    EXPECT_TRUE(events.empty()) << "the event was taken before the new link was watched";
    EXPECT_EQ(status(), QW_OK) << "a removal from before this connection";
    // A network link is never closed by a USB removal.
    const auto port = emulator.listenTcp();
    const int32_t network = QW_ConnectNet(1, "127.0.0.1", port, 5000, 0, 0);
    ASSERT_EQ(network, 2);
    events.push_back(removal(kTerminalDevice));
    int32_t value = 0;
    EXPECT_EQ(QW_GetDeviceStatus(network, 2, &value), QW_OK);
    EXPECT_EQ(status(), QW_ERR_LINK);
    QW_DisConnect(network);
    QW_DisConnect(1);
}
