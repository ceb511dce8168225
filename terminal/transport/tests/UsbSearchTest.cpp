// The search for USB-attached terminals over a sysfs tree made by the test.

#include "LinkTestSupport.h"
#include "ProfileFile.h"
#include "UsbSerialSearch.h"
#include "vemlink/QWViaDev.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vemlink;

namespace {

// Opens the protected search of the link object.
class SearchingLink : public CQWViaDev {
public:
    using CQWViaDev::FindExistingAndGetComPortOfUSBSerialDevice;
    using CQWViaDev::FindOfUSBSerialDevice;
    // The search leaves this setting behind as a side effect, so the tests read it after a call.
    std::int32_t chunking() const { return m_usbChunking; }
};

// Each test builds its own device tree and ports profile in a temporary folder, so the result does
// not depend on the USB devices of the machine.
class UsbSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        setSysfsRoot(folder.file("sys"));
        setPortProfilePath(folder.file("ports.ini"));
    }
    void TearDown() override
    {
        setSysfsRoot("");
        setPortProfilePath("");
    }
    // Lays out a device as sysfs does: attribute files ending in a newline, and the serial line as
    // a folder below the first interface, such as 1-4/1-4:1.0/tty/ttyACM0. A null tty makes a
    // device without a serial line.
    void addDevice(const std::string &name, const char *vendor, const char *product, const char *tty)
    {
        const std::string device = folder.file("sys/bus/usb/devices/" + name);
        linktest::writeFile(device + "/idVendor", std::string(vendor) + "\n");
        linktest::writeFile(device + "/idProduct", std::string(product) + "\n");
        linktest::writeFile(device + "/product", "USB Serial\n");
        if (tty)
            std::filesystem::create_directories(device + "/" + name + ":1.0/tty/" + tty);
    }
    void mapPort(int port, const std::string &path)
    {
        ProfileFile profile(folder.file("ports.ini"));
        profile.setString("Devices", "COM" + std::to_string(port) + ":", path);
        ASSERT_TRUE(profile.save());
    }

    linktest::TempFolder folder;
    SearchingLink link;
};

} // namespace

// The result is 0 for an unknown identity, 1 for a known one and 2 for a known one that needs
// chunked writes. Case does not matter, but the whole text must match: the same identity with a
// revision added gives 0.
TEST_F(UsbSearch, KnownIdentities)
{
    const std::pair<const char *, int> cases[] = {
        {"USB\\VID_0624&PID_2188", 1}, {"USB\\VID_03EB&PID_6119", 1}, {"USB\\VID_601A&PID_0725", 2},
        {"usb\\vid_601a&pid_0725", 2}, {"USB\\VID_601A&PID_0725&REV_0100", 0}, {"USB\\VID_1234&PID_5678", 0},
    };
    for (auto [id, expected] : cases) {
        EXPECT_EQ(link.FindOfUSBSerialDevice(id), expected) << id;
        // One link object serves all cases, so chunking must also be switched off again: the REV
        // case follows two that turned it on and expects 0.
        EXPECT_EQ(link.chunking(), expected == 2 ? 1 : 0) << id;
    }
}

TEST_F(UsbSearch, FriendlyNameGivesThePort)
{
    // The number after COM counts, with or without parentheses and with more than one digit; a
    // name without a port gives 0.
    const std::pair<const char *, int> cases[] = {
        {"USB Serial (COM7)", 7}, {"Terminal (COM12)", 12}, {"COM3", 3}, {"USB Serial", 0}};
    for (auto [name, port] : cases)
        EXPECT_EQ(portFromFriendlyName(name), port) << name;
}

TEST_F(UsbSearch, TerminalOnTheUsbSerialDriver)
{
    addDevice("1-1", "1d6b", "0002", nullptr); // a hub
    addDevice("1-4", "601a", "0725", "ttyACM0");
    mapPort(7, "/dev/ttyACM0");
    // The known identity leads to ttyACM0, and the profile entry with that device file gives COM7.
    // The hub adds nothing to the result.
    EXPECT_EQ(link.FindExistingAndGetComPortOfUSBSerialDevice(kUsbSerialDevicePrefix), 7);
    EXPECT_EQ(link.chunking(), 1);
    EXPECT_EQ(link.FindExistingAndGetComPortOfUSBSerialDevice(nullptr), -1);
}

TEST_F(UsbSearch, PortOfAnotherDriverIsNotConfirmed)
{
    addDevice("2-1", "0624", "2188", "ttyUSB0");
    mapPort(5, "/dev/ttyUSB0");
    // The identity is known and its tty is mapped to COM5, yet ttyUSB0 belongs to another driver,
    // so the answer is 0, not the port and not the -1 of a search that finds no known device.
    EXPECT_EQ(link.FindExistingAndGetComPortOfUSBSerialDevice(kUsbSerialDevicePrefix), 0);
    EXPECT_EQ(link.QV_ConnectUSB(1), kLinkNotOpen) << "no COM port of the USB serial driver either";
}

TEST_F(UsbSearch, NoKnownDevice)
{
    addDevice("1-1", "1d6b", "0002", nullptr);
    // Here -1 means that no known terminal is attached; connecting then fails in the same way as
    // with an unconfirmed port.
    EXPECT_EQ(link.FindExistingAndGetComPortOfUSBSerialDevice(kUsbSerialDevicePrefix), -1);
    EXPECT_EQ(link.QV_ConnectUSB(1), kLinkNotOpen);
}
