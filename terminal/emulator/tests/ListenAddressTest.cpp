// The emulator's network links on an address other than 127.0.0.1, reached through the
// command library as a program reaches a terminal.

#include "QwTestTerminal.h"
#include "ondrasil/ondrasil.h"
#include "qwterm/Emulator.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

// A loopback address of this process alone, away from 127.0.0.x.
std::string ownAddress(int n)
{
    // The third octet is 1 + pid % 250, so it stays within 1 to 250: process 1234 with n = 10 gets
    // 127.77.235.10.
    return "127.77." + std::to_string(1 + static_cast<int>(::getpid()) % 250) + "." + std::to_string(n);
}

class ListenAddressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qwtest::quickTimings();
    }
    // 1 when a connection over the protocol (0 TCP, 1 UDP) reads the terminal's header.
    static int connectAndClose(const std::string &address, std::uint16_t port, int protocol)
    {
        // Zero or a negative result is passed through unchanged, so a failed expectation prints
        // it; a positive handle is closed and becomes 1, whatever its value.
        const int handle = QW_ConnectNet(1, address.c_str(), port, 300, protocol, 0);
        if (handle <= 0)
            return handle;
        QW_DisConnect(handle);
        return 1;
    }
    qwterm::Emulator emulator;
};

} // namespace

TEST_F(ListenAddressTest, TcpAndUdpOnTheAddressGiven)
{
    const std::string address = ownAddress(10);
    // Port 0 lets the system pick a free port; the return value is the port really bound, or 0 on
    // failure.
    const std::uint16_t tcp = emulator.listenTcp(0, address);
    const std::uint16_t udp = emulator.listenUdp(0, address);
    ASSERT_NE(tcp, 0);
    ASSERT_NE(udp, 0);
    EXPECT_EQ(connectAndClose(address, tcp, 0), 1);
    EXPECT_EQ(connectAndClose(address, udp, 1), 1);
    EXPECT_NE(connectAndClose("127.0.0.1", tcp, 0), 1) << "nothing listens on the default address";
}

TEST_F(ListenAddressTest, TwoTerminalsShareOnePortOnTwoAddresses)
{
    qwterm::Emulator second;
    const std::string first = ownAddress(20);
    const std::string other = ownAddress(21);
    const std::uint16_t port = emulator.listenTcp(0, first);
    ASSERT_NE(port, 0);
    // Asks for the exact port the first terminal got, which works because each socket is bound to
    // its own address.
    ASSERT_EQ(second.listenTcp(port, other), port);
    emulator.withModel([](qwterm::TerminalModel &m) { m.machine = 1; });
    second.withModel([](qwterm::TerminalModel &m) { m.machine = 1; });
    EXPECT_EQ(connectAndClose(first, port, 0), 1);
    EXPECT_EQ(connectAndClose(other, port, 0), 1);
    // Two successful connections could both have reached one terminal; headers recorded in each
    // rule that out.
    EXPECT_FALSE(emulator.headers().empty());
    EXPECT_FALSE(second.headers().empty());
}

TEST_F(ListenAddressTest, AnAddressThatIsNoneIsRefused)
{
    EXPECT_EQ(emulator.listenTcp(0, "terminal.local"), 0);
    EXPECT_EQ(emulator.listenUdp(0, "300.1.2.3"), 0);
    // Unlike the two strings above, this one is a well-formed IPv4 address, so the refusal has to
    // come from binding.
    EXPECT_EQ(emulator.listenTcp(0, "192.0.2.1"), 0) << "an address this machine does not have";
}
