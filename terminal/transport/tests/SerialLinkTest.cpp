// The link object over serial lines: pseudo-terminals played by the emulator, as a
// direct line, behind a modem's AT dialogue, and as a USB terminal's port. The ports
// profile of each test points the COM ports at those lines.

#include "CSerialTransport.h"
#include "LinkTestSupport.h"
#include "ProfileFile.h"
#include "qwterm/Emulator.h"
#include "vemlink/QWViaDev.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <termios.h>
#include <unistd.h>

using namespace vemlink;
using linktest::ProgressLog;
using Bytes = std::vector<std::uint8_t>;

namespace {

// This code travels as the fourth byte of the command frame; the expected bytes in
// PlainCommandIsAcknowledgedAndAnswered show 0xB4 there.
constexpr std::uint8_t kStatusCommand = 0xB4;
constexpr std::uint8_t kReadCommand = 164;
constexpr std::uint8_t kWriteCommand = 152;

class SerialFixture : public ::testing::Test {
protected:
    // The profile path has to be set before a test connects, since the link finds the device file
    // of a COM port in that profile. COM3 is mapped here to a direct line; tests that need other
    // settings or a modem line map further ports themselves.
    void SetUp() override
    {
        setPortProfilePath(folder.file("ports.ini"));
        line = emulator.openSerial(false);
        ASSERT_FALSE(line.empty());
        mapPort(3, line);
    }
    // The path is set through a free function, not on the fixture, so it would otherwise stay in
    // force for tests that run later.
    void TearDown() override { setPortProfilePath(""); }

    // Loads the profile as it stands and changes one port, so mappings made earlier, such as COM3
    // from SetUp, survive. Without settings the port gets no entry in "Ports". The ASSERT inside
    // is why this helper returns void.
    void mapPort(int port, const std::string &path, const char *settings = nullptr)
    {
        ProfileFile profile(folder.file("ports.ini"));
        profile.setString("Devices", "COM" + std::to_string(port) + ":", path);
        if (settings)
            profile.setString("Ports", "COM" + std::to_string(port) + ":", settings);
        ASSERT_TRUE(profile.save());
    }
    // Reads the file anew on each call, so it shows what the link has written there since the last
    // look.
    std::string portText(int port) const
    {
        return ProfileFile(folder.file("ports.ini")).getString("Ports", "COM" + std::to_string(port) + ":", "");
    }
    std::vector<Header> headers() const
    {
        std::vector<Header> list;
        for (const auto &r : emulator.headers())
            list.push_back(r.header);
        return list;
    }
    // The settings belong to the terminal device, not to one descriptor, so a second descriptor on
    // the same line sees what the link has set. O_NOCTTY keeps the line from becoming the test's
    // controlling terminal, and O_NONBLOCK keeps the open from waiting for a carrier.
    termios lineSettings() const
    {
        termios tio{};
        const int fd = ::open(line.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::tcgetattr(fd, &tio);
        ::close(fd);
        return tio;
    }

    // Members are destroyed in reverse order: the link goes before the emulator whose line it
    // uses, and the folder holding the profile goes last. Keep this order when adding members.
    linktest::TempFolder folder;
    qwterm::Emulator emulator;
    std::string line;
    CQWViaDev link;
};

} // namespace

TEST_F(SerialFixture, PlainCommandIsAcknowledgedAndAnswered)
{
    ASSERT_EQ(link.QV_ConnectComm(1, 3, 38400, nullptr, 0), kLinkSuccess);
    // Four different bytes, so an answer put together in the wrong byte order cannot pass.
    emulator.withModel([](qwterm::TerminalModel &m) { m.statusValues[0] = 0x01020304; });
    std::uint16_t status = 0;
    std::uint32_t value = 0;
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, &status, &value, 0), kLinkSuccess);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(value, 0x01020304u);
    const auto frames = emulator.frames();
    // Command, acknowledgement and answer make at least three frames. This is an ASSERT because
    // the lines below index into the list.
    ASSERT_GE(frames.size(), 3u);
    // The last two bytes are the sum of the fourteen before them, low byte first: 0x55 + 0xAA +
    // 0x01 + 0xB4 + 0xFF + 0xFF = 0x03B2, sent as B2 03.
    EXPECT_EQ(frames[0].bytes,
              (Bytes{0x55, 0xAA, 0x01, 0xB4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xB2, 0x03}));
    EXPECT_EQ(frames[1].bytes, (Bytes{0x5A, 0xA5, 0x01, 0x03, 0, 0})) << "the acknowledgement";
    EXPECT_EQ(link.connectedLink(), kLinkSerial);
    link.QV_DisConnect(1);
}

TEST_F(SerialFixture, BlockTransfersBothWays)
{
    ASSERT_EQ(link.QV_ConnectComm(1, 3, 115200, nullptr, 0), kLinkSuccess);
    const Bytes image = linktest::patternBytes(2500);
    emulator.withModel([&](qwterm::TerminalModel &m) {
        // The read area holds the image to fetch, while the written area starts empty, so the
        // comparison after the write can be met only by bytes that the write delivered.
        m.readAreas[kReadCommand] = image;
        m.writtenAreas[kWriteCommand] = {};
    });
    Bytes buffer(2500);
    ProgressLog readProgress;
    const LinkProgress readSink = readProgress.sink();
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, buffer.data(), 2500, 0, nullptr, nullptr, 0, &readSink),
              kLinkSuccess);
    EXPECT_EQ(buffer, image);
    // The 2500 bytes travel in blocks of 1024, 1024 and 452. After the first, 1024 / 2500 is 40.96
    // percent, reported as 41; after the second, 2048 / 2500 is 81.92, reported as 82. The third
    // block gives 100, and one more 100 ends the transfer.
    EXPECT_EQ(readProgress.percents, (std::vector<int>{41, 82, 100, 100}));

    ProgressLog writeProgress;
    const LinkProgress writeSink = writeProgress.sink();
    const Bytes data = linktest::patternBytes(2500, 11);
    EXPECT_EQ(link.QV_WriteDataToQW(1, kWriteCommand, data.data(), 2500, 0, nullptr, nullptr, 0, &writeSink),
              kLinkSuccess);
    EXPECT_EQ(emulator.withModel([](qwterm::TerminalModel &m) { return m.writtenAreas[kWriteCommand]; }), data);
    EXPECT_EQ(writeProgress.percents, (std::vector<int>{41, 82, 100, 100})) << "serial writes report like reads";
    const auto h = headers();
    // Three headers from the read and three from the write. The last has the zero-based block
    // index 2 and carries the remainder, 2500 - 2 * 1024 = 452 bytes.
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(h[5].index, 2);
    EXPECT_EQ(h[5].length, 452);
    link.QV_DisConnect(1);
}

TEST_F(SerialFixture, RefusedBlockAndSilence)
{
    ASSERT_EQ(link.QV_ConnectComm(1, 3, 38400, nullptr, 0), kLinkSuccess);
    const Bytes image = linktest::patternBytes(2500);
    emulator.withModel([&](qwterm::TerminalModel &m) { m.readAreas[kReadCommand] = image; });
    qwterm::Faults refuse;
    // Block numbers count from zero: block 0 still arrives and block 1 is refused, which is why
    // exactly the first 1024 bytes of the buffer are compared below.
    refuse.refuseBlock = 1;
    emulator.setFaults(refuse);
    Bytes buffer(2500, 0);
    // Starts at a value that is neither 0 nor 1, so the 0 expected below proves that the refusal
    // was written to it.
    std::uint16_t status = 9;
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, buffer.data(), 2500, 0, &status, nullptr, 0, nullptr),
              kLinkRefused);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 1024, buffer.begin()));

    qwterm::Faults silent;
    // With -1 the emulator leaves all the attempts of the next command unanswered.
    silent.silent = -1;
    emulator.setFaults(silent);
    // Drops the headers of the refused read, so the count below covers the unanswered command
    // alone.
    emulator.clearLog();
    // The full wait runs out on each attempt, so short times keep three attempts quick.
    link.timings().ackWaitMs = 40;
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 40), kLinkNoAnswer);
    EXPECT_EQ(headers().size(), 3u) << "three attempts on serial links";
    link.QV_DisConnect(1);
}

TEST_F(SerialFixture, DamagedReplyIsRetried)
{
    ASSERT_EQ(link.QV_ConnectComm(1, 3, 38400, nullptr, 0), kLinkSuccess);
    qwterm::Faults wrongMachine;
    // A single faulty reply: the first attempt is answered wrongly, the second properly. The call
    // therefore succeeds, and the two logged headers show that the command was sent again.
    wrongMachine.wrongMachine = 1;
    emulator.setFaults(wrongMachine);
    link.timings().ackWaitMs = 100;
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 100), kLinkSuccess);
    EXPECT_EQ(headers().size(), 2u);
    link.QV_DisConnect(1);
}

TEST_F(SerialFixture, WakeUpBurstsAtTheLineRate)
{
    // The profile already holds the rate that the connect call asks for.
    mapPort(4, line, "4800,n,8,1");
    ASSERT_EQ(link.QV_ConnectComm(1, 4, 4800, nullptr, 0), kLinkSuccess);
    link.QV_PowerOnAllDevice();
    EXPECT_EQ(link.QV_PowerOffDevice(1, 130), kLinkSuccess);
    // The emulator may log the command a little after the call returns, so this polls for up to
    // 200 * 5 ms, one second, and stops at the first header.
    for (int i = 0; i < 200 && headers().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto frames = emulator.frames();
    std::size_t bursts = 0;
    // The bursts appear among the raw frames but not among the headers, so they are picked out by
    // their length of 16 and their last two bytes. The header count below stays at one, for the
    // power-off command.
    for (const auto &f : frames)
        if (f.bytes.size() == 16 && f.bytes[14] == 0xF7 && f.bytes[15] == 0x08)
            ++bursts;
    EXPECT_EQ(bursts, 25u);
    ASSERT_EQ(headers().size(), 1u);
    EXPECT_EQ(headers()[0].command, 130);
    link.QV_DisConnect(1);
}

TEST_F(SerialFixture, LineSettingsComeFromThePortsProfile)
{
    // The fields are rate, parity, data bits and stop bits: here 19200, even, 8 and 2, each unlike
    // the usual "n,8,1" where the checks below need a difference.
    mapPort(5, line, "19200,e,8,2");
    ASSERT_EQ(link.QV_ConnectComm(1, 5, 19200, nullptr, 0), kLinkSuccess);
    // Read while the link is still open, so these are the settings in use and not what closing
    // leaves behind.
    const termios tio = lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    // Pseudo-terminals drop the parity flag of the control modes; the parity check
    // shows that even parity was chosen.
    EXPECT_FALSE(tio.c_cflag & PARODD);
    EXPECT_TRUE(tio.c_iflag & INPCK);
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 0), kLinkSuccess);
    link.QV_DisConnect(1);
}

TEST_F(SerialFixture, RateIsSetForTheLinkAndPutBackAfterwards)
{
    mapPort(6, line, "9600,n,8,1");
    // The call asks for 57600 while the profile says 9600. The new rate is written to the profile
    // for as long as the link lasts; parity, data bits and stop bits stay as they were.
    ASSERT_EQ(link.QV_ConnectComm(1, 6, 57600, nullptr, 0), kLinkSuccess);
    EXPECT_EQ(portText(6), "57600,n,8,1");
    const termios tio = lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B57600));
    EXPECT_EQ(link.QV_ConnectComm(1, 6, 9600, nullptr, 0), kLinkSuccess) << "already open: nothing changes";
    EXPECT_EQ(portText(6), "57600,n,8,1");
    // Disconnecting restores the rate found before the first connect, 9600, and the second connect
    // call has not disturbed that.
    link.QV_DisConnect(1);
    EXPECT_EQ(portText(6), "9600,n,8,1");
}

TEST_F(SerialFixture, FailedOpenPutsTheRateBack)
{
    // Two ways for an open to fail: settings that are not accepted, and a device file that does
    // not exist. Both must leave the profile text as it was, although a connect at 38400 would
    // replace the rate of 9600.
    mapPort(7, line, "9600,m,8,1");
    EXPECT_EQ(link.QV_ConnectComm(1, 7, 38400, nullptr, 0), kLinkNotOpen) << "mark parity";
    EXPECT_EQ(portText(7), "9600,m,8,1");
    mapPort(8, folder.file("no-such-line"), "9600,n,8,1");
    EXPECT_EQ(link.QV_ConnectComm(1, 8, 38400, nullptr, 0), kLinkNotOpen);
    EXPECT_EQ(portText(8), "9600,n,8,1");
    EXPECT_EQ(link.connectedLink(), kLinkNone);
}

TEST_F(SerialFixture, ModemDialogueThenFrames)
{
    // With true the emulator answers AT commands first and takes frames once the call is
    // connected.
    const std::string modemLine = emulator.openSerial(true);
    mapPort(9, modemLine);
    // No pause around the hang-up, which the emulated modem does not need.
    link.timings().modemHangupGuardMs = 0;
    ASSERT_EQ(link.QV_ConnectComm(1, 9, 38400, "5551234", 5), kLinkSuccess);
    // The order counts: reset and setup commands come first, the hang-up precedes dialling, and
    // the dial string follows ATD unchanged.
    EXPECT_EQ(emulator.atCommands(),
              (std::vector<std::string>{"AT&F", "ATE1", "ATN1", "ATH0", "ATS0=1", "ATD5551234"}));
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 0), kLinkSuccess);
    link.QV_DisConnect(1);
}

TEST_F(SerialFixture, DialStringWithControlCharactersIsRefused)
{
    const std::string modemLine = emulator.openSerial(true);
    mapPort(9, modemLine, "38400,n,8,1");
    // A carriage return ends an AT command, so this string would dial 555 and then run ATH as a
    // command of its own. The refusal must come before the modem or the profile is touched, as the
    // two checks below show.
    EXPECT_EQ(link.QV_ConnectComm(1, 9, 38400, "555\rATH", 10), kLinkNotOpen);
    EXPECT_TRUE(emulator.atCommands().empty());
    EXPECT_EQ(portText(9), "38400,n,8,1") << "nothing touched";
}

TEST(SerialTransport, DialWaitBounds)
{
    linktest::TempFolder folder;
    setPortProfilePath(folder.file("ports.ini"));
    LinkTimings timings;
    timings.modemHangupGuardMs = 0;
    qwterm::Emulator emulator;
    const std::string modemLine = emulator.openSerial(true);
    ProfileFile profile(folder.file("ports.ini"));
    profile.setString("Devices", "COM2:", modemLine);
    ASSERT_TRUE(profile.save());
    // Pairs of the wait given and the wait used. A value out of range falls back to 10 and is not
    // moved to the nearest bound: 75 becomes 10, just as 5 does, while 30 is kept.
    const std::pair<int, int> cases[] = {{5, 10}, {75, 10}, {30, 30}};
    for (auto [given, used] : cases) {
        CSerialTransport transport(timings);
        ASSERT_EQ(transport.open(2, true, "1", given), 1);
        EXPECT_EQ(transport.dialWait(), used) << given;
        // Frees the line before the next pass opens the same port with a new transport.
        transport.closePort();
    }
    CSerialTransport transport(timings);
    EXPECT_EQ(transport.open(2, true, "", 10), 0) << "a modem link needs a dial string";
    setPortProfilePath("");
}

// Runs the whole path from the sysfs identity through the tty name and the COM port to an open
// line.
TEST_F(SerialFixture, UsbTerminalIsFoundAndWritesInChunks)
{
    // A USB device of the identity that needs chunked writes, whose tty ttyACM0 is the
    // emulator's line under that name.
    const std::string sysfs = folder.file("sys");
    const std::string device = sysfs + "/bus/usb/devices/1-4";
    linktest::writeFile(device + "/idVendor", "601a\n");
    linktest::writeFile(device + "/idProduct", "0725\n");
    linktest::writeFile(device + "/bcdDevice", "0100\n");
    linktest::writeFile(device + "/product", "USB Serial\n");
    std::filesystem::create_directories(device + "/1-4:1.0/tty/ttyACM0");
    // The search goes by the tty's name, while opening the link file leads to the emulator's
    // pseudo-terminal.
    std::filesystem::create_symlink(line, folder.file("ttyACM0"));
    mapPort(7, folder.file("ttyACM0"));
    setSysfsRoot(sysfs);

    emulator.withModel([](qwterm::TerminalModel &m) { m.writtenAreas[kWriteCommand] = {}; });
    ASSERT_EQ(link.QV_ConnectUSB(1), kLinkSuccess);
    EXPECT_EQ(link.connectedLink(), kLinkUsb);
    const Bytes data = linktest::patternBytes(2500, 5);
    EXPECT_EQ(link.QV_WriteDataToQW(1, kWriteCommand, data.data(), 2500, 0, nullptr, nullptr, 0, nullptr),
              kLinkSuccess);
    // However the write is cut into chunks, the terminal must end up with the same 2500 bytes in
    // the same order.
    EXPECT_EQ(emulator.withModel([](qwterm::TerminalModel &m) { return m.writtenAreas[kWriteCommand]; }), data);
    link.QV_DisConnect(1);
    setSysfsRoot("");
}
