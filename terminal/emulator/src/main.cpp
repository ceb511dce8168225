// qwterm: a QW-family terminal on this machine's loopback address, for tests and demos.
//   qwterm [--tcp PORT] [--udp PORT] [--serial] [--modem] [--machine N] [--password N]
//          [--silent] [--late MS] [--split] [--refuse-block K] [--trace]
//          [--attendance-format N] [--management-format N] [--bell-format N] [--firmware N]
//          [--records N]
// Without a link option it listens on TCP and UDP port 5005. The formats and firmware
// level go into the device header; --records fills the attendance log with N punches of
// users 1 to 50 over the last days. The clock runs with the host's. It prints where it
// listens and runs until interrupted.

#include "qwterm/Emulator.h"

#include <csignal>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

void usage()
{
    std::cerr << "usage: qwterm [--tcp PORT] [--udp PORT] [--serial] [--modem] [--machine N] [--password N]\n"
                 "              [--silent] [--late MS] [--split] [--refuse-block K] [--trace]\n"
                 "              [--attendance-format N] [--management-format N] [--bell-format N]\n"
                 "              [--firmware N] [--records N]\n";
}

// Punches of users 1 to 50, four a day, backwards from today.
void fillLog(qwterm::Emulator &emulator, int records)
{
    const std::time_t now = std::time(nullptr);
    emulator.withModel([&](qwterm::TerminalModel &m) {
        for (int i = 0; i < records; ++i) {
            const std::time_t at = now - static_cast<std::time_t>(i / 200 + 1) * 86400 + (i % 4) * 4 * 3600;
            std::tm t{};
            localtime_r(&at, &t);
            m.addAttendance(static_cast<std::uint32_t>(1 + (i / 4) % 50), 1, i % 2, t.tm_year + 1900, t.tm_mon + 1,
                            t.tm_mday, 7 + (i % 4) * 3, (i * 7) % 60, 0);
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    qwterm::Emulator emulator;
    qwterm::Faults faults;
    int tcpPort = -1;
    int udpPort = -1;
    bool serial = false;
    bool modem = false;
    bool trace = false;
    int records = 0;
    auto headerByte = [&](int offset, int byte) {
        emulator.withModel([&](qwterm::TerminalModel &m) { m.deviceHeader[offset] = static_cast<std::uint8_t>(byte); });
    };
    emulator.withModel([](qwterm::TerminalModel &m) {
        m.tickingClock = true;
        m.deviceHeader[43] = 1;
    });
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() { return std::atoi(argv[++i]); };
        if (option == "--tcp" && hasValue)
            tcpPort = value();
        else if (option == "--udp" && hasValue)
            udpPort = value();
        else if (option == "--serial")
            serial = true;
        else if (option == "--modem")
            modem = true;
        else if (option == "--machine" && hasValue) {
            const int machine = value();
            emulator.withModel([&](qwterm::TerminalModel &m) { m.machine = static_cast<std::uint8_t>(machine); });
        } else if (option == "--password" && hasValue) {
            const auto password = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            emulator.withModel([&](qwterm::TerminalModel &m) { m.password = password; });
        } else if (option == "--silent")
            faults.silent = -1;
        else if (option == "--late" && hasValue)
            faults.lateReplyMs = value();
        else if (option == "--split")
            faults.splitReply = -1;
        else if (option == "--refuse-block" && hasValue)
            faults.refuseBlock = value();
        else if (option == "--trace")
            trace = true;
        else if (option == "--attendance-format" && hasValue)
            headerByte(15, value());
        else if (option == "--management-format" && hasValue)
            headerByte(14, value());
        else if (option == "--bell-format" && hasValue)
            headerByte(43, value());
        else if (option == "--firmware" && hasValue) {
            const int level = value();
            emulator.withModel([&](qwterm::TerminalModel &m) {
                vemlink::putU16(m.deviceHeader.data() + 6, static_cast<std::uint16_t>(level));
            });
        } else if (option == "--records" && hasValue)
            records = value();
        else {
            usage();
            return 2;
        }
    }
    if (records > 0)
        fillLog(emulator, records);
    if (tcpPort < 0 && udpPort < 0 && !serial && !modem)
        tcpPort = udpPort = 5005;
    emulator.setFaults(faults);
    emulator.setTrace(trace);
    emulator.setRecording(false);
    if (tcpPort >= 0) {
        const auto port = emulator.listenTcp(static_cast<std::uint16_t>(tcpPort));
        if (!port) {
            std::cerr << "qwterm: cannot listen on TCP port " << tcpPort << '\n';
            return 1;
        }
        std::cout << "tcp 127.0.0.1:" << port << std::endl;
    }
    if (udpPort >= 0) {
        const auto port = emulator.listenUdp(static_cast<std::uint16_t>(udpPort));
        if (!port) {
            std::cerr << "qwterm: cannot listen on UDP port " << udpPort << '\n';
            return 1;
        }
        std::cout << "udp 127.0.0.1:" << port << std::endl;
    }
    if (serial || modem) {
        const std::string path = emulator.openSerial(modem);
        if (path.empty()) {
            std::cerr << "qwterm: cannot open a pseudo-terminal\n";
            return 1;
        }
        std::cout << (modem ? "modem " : "serial ") << path << std::endl;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        ::pause();
    emulator.stop();
    return 0;
}
