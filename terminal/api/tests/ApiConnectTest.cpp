// Handles and connections of the command library, end to end against the emulator.
// Each test runs in a process of its own, so handle numbers start at 1 in each.

#include "../../transport/tests/LinkTestSupport.h"
#include "ApiTestSupport.h"
#include "ProfileFile.h"
#include "vemlink/LinkHooks.h"
#include "ondrasil/OndrasilText.h"

#include <cstring>
#include <string>

using apitest::TerminalFixture;

namespace {

// Widens byte by byte, so it holds for ASCII text only. The length is passed along, so "" becomes
// a string of length 0 and not a null one. The caller frees the result with
// ondrasil_SysFreeString.
QW_BSTR oleString(const std::string &text)
{
    std::u16string wide(text.begin(), text.end());
    return ondrasil_SysAllocStringLen(reinterpret_cast<const QW_OLECHAR *>(wide.data()),
                                      static_cast<uint32_t>(wide.size()));
}

// Goes by the stored length and not by a terminator, and keeps the low byte of each character,
// which is enough for the ASCII answers compared here.
std::string narrow(QW_BSTR text)
{
    std::string out;
    for (uint32_t i = 0; i < ondrasil_SysStringLen(text); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

} // namespace

TEST_F(TerminalFixture, FirstConnectSignsOnAndReadsTheHeader)
{
    model([](qwterm::TerminalModel &m) { m.password = 4321; });
    handle = connect(4321);
    EXPECT_EQ(handle, 1);
    const auto h = headers();
    // Two requests make up a connect: the sign-on, which carries the password as its parameter,
    // then the read of the 48-byte device header.
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].command, 128);
    EXPECT_EQ(h[0].parameter, 4321u);
    EXPECT_EQ(h[1].command, 19);
    EXPECT_EQ(h[1].length, 48);
    int32_t value = 0;
    EXPECT_EQ(QW_GetDeviceStatus(handle, 2, &value), QW_OK);
}

TEST_F(TerminalFixture, WrongPasswordIsRefusedAndTheSlotReused)
{
    model([](qwterm::TerminalModel &m) { m.password = 4321; });
    // The current timings are read first and written back whole, so that only the sign-on pause
    // changes.
    ondrasil::DeviceTimings timings = ondrasil::deviceTimings();
    timings.signOnFailurePauseMs = 500;
    ondrasil::setDeviceTimings(timings);
    EXPECT_EQ(connect(1111), QW_ERR_REFUSED);
    EXPECT_EQ(headers().size(), 1u) << "no header read after a refused sign-on";
    // The failed connect returned an error code and no handle, so the number it would have had, 1,
    // is written out.
    int32_t value = 0;
    EXPECT_EQ(QW_GetDeviceStatus(1, 2, &value), QW_NOT_CONNECTED) << "the handle is not usable";
    handle = connect(4321);
    EXPECT_EQ(handle, 1) << "the slot of the failed connect is taken again";
}

TEST_F(TerminalFixture, DisconnectedHandleIsHandedOutAgain)
{
    const int32_t first = connect();
    const int32_t second = connect();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    QW_DisConnect(first);
    int32_t value = 0;
    EXPECT_EQ(QW_GetDeviceStatus(first, 2, &value), QW_NOT_CONNECTED);
    // Handle 2 is still open here, so a free slot is filled before a new number is used.
    EXPECT_EQ(connect(), 1);
    QW_DisConnect(1);
    QW_DisConnect(2);
    QW_DisConnect(0);   // ignored
    QW_DisConnect(-5);  // ignored
    QW_DisConnect(999); // ignored
}

TEST_F(TerminalFixture, HundredthConnectionGrowsTheTable)
{
    std::vector<int32_t> open;
    for (int i = 0; i < 99; ++i)
        open.push_back(connect());
    // Handles 1 to 99 fit a table of 100 because number 0 is never handed out. Handle 100 is the
    // first without a place, and the table then grows by another 100.
    EXPECT_EQ(open.back(), 99);
    EXPECT_EQ(ondrasil::handleTableSize(), 100u);
    open.push_back(connect());
    EXPECT_EQ(open.back(), 100);
    EXPECT_EQ(ondrasil::handleTableSize(), 200u);
    for (int32_t h : open)
        QW_DisConnect(h);
}

TEST_F(TerminalFixture, UnconnectedHandlesReachNothing)
{
    // Zero, a negative number, a slot inside the table that was never connected, and a number far
    // past its end.
    const int32_t handles[] = {0, -1, 1, 100000};
    for (int32_t h : handles) {
        int32_t value = 0;
        EXPECT_EQ(QW_GetDeviceStatus(h, 2, &value), QW_NOT_CONNECTED) << h;
        EXPECT_EQ(QW_EnableDevice(h, 1), QW_NOT_CONNECTED) << h;
        EXPECT_EQ(QW_LoadGeneralLogData(h, 0), QW_NOT_CONNECTED) << h;
        char text[300];
        EXPECT_EQ(QW_GetProductData(h, 1, text), QW_NOT_CONNECTED) << h;
    }
    EXPECT_EQ(QW_GetProductData(0, 1, nullptr), QW_ERR_ARGUMENT) << "a missing text buffer comes first";
    // Here the outer pointer is valid and the buffer it points to is missing; that too is refused
    // before handle 0 is looked at.
    char *missing = nullptr;
    EXPECT_EQ(QW_GetBellTimeWithString(0, nullptr, &missing), QW_ERR_ARGUMENT);
    EXPECT_TRUE(emulator.headers().empty());
}

TEST_F(TerminalFixture, ConnectFailures)
{
    EXPECT_EQ(QW_ConnectNet(1, "127.0.0.1", 1, 5000, 0, 0), QW_ERR_LINK) << "nobody listens";
    // A missing address counts as a failed link, not as a bad argument.
    EXPECT_EQ(QW_ConnectNet(1, nullptr, port, 5000, 0, 0), QW_ERR_LINK);
    model([](qwterm::TerminalModel &m) { m.machine = 2; });
    // The result is the slot and not the machine number: machine 2 gets handle 1.
    EXPECT_EQ(QW_ConnectNet(2, "127.0.0.1", port, 5000, 0, 0), 1) << "the slot of the failed connects";
    QW_DisConnect(1);
}

TEST_F(TerminalFixture, SmallBlockTerminalKeeps512ByteBlocks)
{
    // Set before connecting, because the connect reads the header.
    setHeader({1, 1, 1, 300, 0x0103});
    // 100 records of 8 bytes are 800 bytes, which blocks of 512 split into 512 and 288.
    std::vector<std::uint8_t> log(100 * 8);
    for (int i = 0; i < 100; ++i)
        log[i * 8] = 1;
    model([&](qwterm::TerminalModel &m) { m.attendanceLog = log; });
    connectOrFail();
    EXPECT_EQ(QW_LoadGeneralLogData(handle, 0), QW_OK);
    const auto h = headers();
    ASSERT_EQ(h.size(), 3u) << "count, then two blocks";
    EXPECT_EQ(h[1].length, 512);
    EXPECT_EQ(h[2].length, 288);
}

TEST_F(TerminalFixture, UdpConnection)
{
    const auto udpPort = emulator.listenUdp();
    // The fifth argument selects UDP; the TCP calls pass 0 there. The UDP port is a separate one
    // from the fixture's.
    handle = QW_ConnectNet(1, "127.0.0.1", udpPort, 5000, 1, 0);
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(emulator.headers().front().link, qwterm::LinkKind::Udp);
}

TEST(SerialConnect, ThroughAPseudoTerminal)
{
    // This test does not use the fixture, so it sets up the timings, the port profile and the
    // emulator itself.
    apitest::quickTimings();
    linktest::TempFolder folder;
    vemlink::setPortProfilePath(folder.file("ports.ini"));
    qwterm::Emulator emulator;
    const std::string line = emulator.openSerial(false);
    vemlink::ProfileFile profile(folder.file("ports.ini"));
    // Port number 2 in QW_ConnectComm is looked up as "COM2:" in this profile, which leads to the
    // emulator's pseudo terminal. The profile must be saved before the connect.
    profile.setString("Devices", "COM2:", line);
    ASSERT_TRUE(profile.save());

    emulator.withModel([](qwterm::TerminalModel &m) { m.statusValues[3] = 17; });
    const int32_t handle = QW_ConnectComm(1, 2, 38400, nullptr, 0);
    ASSERT_EQ(handle, 1);
    int32_t value = 0;
    EXPECT_EQ(QW_GetDeviceStatus(handle, 3, &value), QW_OK);
    EXPECT_EQ(value, 17);
    EXPECT_NE(emulator.headers().front().header.command, 128) << "serial links do not sign on";
    QW_DisConnect(handle);
    // The path lies in the test's temporary folder, so the setting is cleared before that folder
    // goes out of scope.
    vemlink::setPortProfilePath("");
}

TEST(ConnectGetIP, ResolvesIntoTheCallersString)
{
    struct Case {
        const char *given;
        int32_t result;
        const char *answer;
    };
    // Spaces are dropped wherever they stand, also inside the name. A name that does not resolve
    // still returns QW_OK with the stripped name as its answer, while one with nothing left gives
    // QW_ERR_LINK and "No Host".
    const Case cases[] = {
        {"127.0.0.1", QW_OK, "127.0.0.1"},
        {" 127.0.0.1 ", QW_OK, "127.0.0.1"},
        {"localhost", QW_OK, "127.0.0.1"},
        {" nosuchhost .invalid", QW_OK, "nosuchhost.invalid"},
        {"   ", QW_ERR_LINK, "No Host"},
        {"", QW_ERR_LINK, "No Host"},
    };
    for (const auto &c : cases) {
        // Passed by address, since the call puts its answer in this variable. What is freed below
        // is the string the variable holds after the call.
        QW_BSTR text = oleString(c.given);
        EXPECT_EQ(QW_ConnectGetIP(&text), c.result) << c.given;
        EXPECT_EQ(narrow(text), c.answer) << c.given;
        ondrasil_SysFreeString(text);
    }
    EXPECT_EQ(QW_ConnectGetIP(nullptr), QW_ERR_ARGUMENT);
    // A null string is an argument error, unlike the empty string above, which is a link error.
    QW_BSTR none = nullptr;
    EXPECT_EQ(QW_ConnectGetIP(&none), QW_ERR_ARGUMENT);
    std::string name = "localhost";
    EXPECT_EQ(ondrasil::connectGetIp(name), QW_OK);
    EXPECT_EQ(name, "127.0.0.1");
}
