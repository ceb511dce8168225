// qwterm: a QW-family terminal on one of this machine's addresses, for tests and demos.
//   qwterm [--address A] [--tcp PORT] [--udp PORT] [--serial] [--modem] [--machine N] [--password N]
//          [--silent] [--late MS] [--split] [--refuse-block K] [--trace]
//          [--attendance-format N] [--management-format N] [--bell-format N] [--firmware N]
//          [--records N] [--layout N] [--message-style N] [--access]
//          [--realtime ADDRESS:PORT] [--realtime-from ADDRESS] [--realtime-every MS]
//          [--realtime-records N] [--realtime-noise N] [--realtime-ack FLAG]
// Without a link option it listens on TCP and UDP port 5005, on the IPv4 address A
// (default 127.0.0.1; 0.0.0.0 for every address of the machine). The formats, firmware level,
// layout kind (258 = 0x0102, the large layout), message style and access-control flag go
// into the device header; --records fills the attendance log with N punches of users 1 to
// 50 over the last days. With --realtime the terminal punches N users (default 1) every MS
// milliseconds (default 5000) and announces them in a real-time datagram to the address,
// sent from --realtime-from (default 127.0.0.2), with N bytes of noise before it and the
// acknowledgement flag (default 2: to the sender). The clock runs with the host's. It
// prints where it listens and runs until interrupted.

#include "qwterm/Emulator.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

void usage()
{
    std::cerr << "usage: qwterm [--address A] [--tcp PORT] [--udp PORT] [--serial] [--modem] [--machine N]\n"
                 "              [--password N]\n"
                 "              [--silent] [--late MS] [--split] [--refuse-block K] [--trace]\n"
                 "              [--attendance-format N] [--management-format N] [--bell-format N]\n"
                 "              [--firmware N] [--records N] [--layout N] [--message-style N] [--access]\n"
                 "              [--realtime ADDRESS:PORT] [--realtime-from ADDRESS] [--realtime-every MS]\n"
                 "              [--realtime-records N] [--realtime-noise N] [--realtime-ack FLAG]\n";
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

// Punches `count` users at the host's time and announces them in one datagram.
void punchNow(qwterm::Emulator &emulator, int count, int &nextUser, bool trace)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::vector<velmor::selvaro::GLogPunch> punches;
    for (int i = 0; i < count; ++i) {
        velmor::selvaro::GLogPunch p;
        p.enrollNumber = static_cast<std::uint32_t>(nextUser);
        p.verifyMode = 1;
        p.inOutMode = static_cast<std::uint8_t>(nextUser % 2);
        p.year = t.tm_year + 1900;
        p.month = t.tm_mon + 1;
        p.day = t.tm_mday;
        p.hour = t.tm_hour;
        p.minute = t.tm_min;
        p.second = t.tm_sec;
        punches.push_back(p);
        emulator.withModel([&](qwterm::TerminalModel &m) {
            m.addAttendance(p.enrollNumber, p.verifyMode, p.inOutMode, p.year, p.month, p.day, p.hour, p.minute,
                            p.second);
        });
        nextUser = nextUser % 50 + 1;
    }
    const bool sent = emulator.sendRealTimePunches(punches);
    if (!trace)
        return;
    std::cerr << "realtime > " << punches.size() << (sent ? " punches sent" : " punches NOT sent") << '\n';
    if (const auto reply = emulator.awaitRealTimeReply(200))
        std::cerr << "realtime < " << reply->bytes.size() << " bytes from " << reply->senderAddress << ':'
                  << reply->senderPort << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    qwterm::Emulator emulator;
    qwterm::Faults faults;
    std::string address = qwterm::kLoopback;
    int tcpPort = -1;
    int udpPort = -1;
    bool serial = false;
    bool modem = false;
    bool trace = false;
    int records = 0;
    qwterm::RealTimeSettings realTime;
    bool realTimeOn = false;
    int realTimeEveryMs = 5000;
    int realTimeRecords = 1;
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
        if (option == "--address" && hasValue)
            address = argv[++i];
        else if (option == "--tcp" && hasValue)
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
        else if (option == "--layout" && hasValue) {
            const int layout = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
            emulator.withModel([&](qwterm::TerminalModel &m) {
                vemlink::putU16(m.deviceHeader.data() + 12, static_cast<std::uint16_t>(layout));
            });
        } else if (option == "--message-style" && hasValue)
            headerByte(44, value());
        else if (option == "--access")
            headerByte(13, 1);
        else if (option == "--realtime" && hasValue) {
            const std::string target = argv[++i];
            const auto colon = target.rfind(':');
            if (colon == std::string::npos) {
                usage();
                return 2;
            }
            realTime.address = target.substr(0, colon);
            realTime.port = static_cast<std::uint16_t>(std::atoi(target.c_str() + colon + 1));
            realTimeOn = true;
        } else if (option == "--realtime-from" && hasValue)
            realTime.fromAddress = argv[++i];
        else if (option == "--realtime-every" && hasValue)
            realTimeEveryMs = std::max(10, value());
        else if (option == "--realtime-records" && hasValue)
            realTimeRecords = std::max(1, value());
        else if (option == "--realtime-noise" && hasValue)
            realTime.noiseBytes = static_cast<std::size_t>(std::max(0, value()));
        else if (option == "--realtime-ack" && hasValue)
            realTime.ackFlag = static_cast<std::uint16_t>(value());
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
        const auto port = emulator.listenTcp(static_cast<std::uint16_t>(tcpPort), address);
        if (!port) {
            std::cerr << "qwterm: cannot listen on TCP " << address << ':' << tcpPort << '\n';
            return 1;
        }
        std::cout << "tcp " << address << ':' << port << std::endl;
    }
    if (udpPort >= 0) {
        const auto port = emulator.listenUdp(static_cast<std::uint16_t>(udpPort), address);
        if (!port) {
            std::cerr << "qwterm: cannot listen on UDP " << address << ':' << udpPort << '\n';
            return 1;
        }
        std::cout << "udp " << address << ':' << port << std::endl;
    }
    if (serial || modem) {
        const std::string path = emulator.openSerial(modem);
        if (path.empty()) {
            std::cerr << "qwterm: cannot open a pseudo-terminal\n";
            return 1;
        }
        std::cout << (modem ? "modem " : "serial ") << path << std::endl;
    }
    if (realTimeOn) {
        if (!emulator.startRealTime(realTime)) {
            std::cerr << "qwterm: cannot send real-time datagrams from " << realTime.fromAddress << '\n';
            return 1;
        }
        std::cout << "realtime " << realTime.address << ':' << realTime.port << " from " << realTime.fromAddress
                  << ':' << emulator.realTimePort() << std::endl;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int nextUser = 1;
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeEveryMs);
    while (!g_stop) {
        if (!realTimeOn) {
            ::pause();
            continue;
        }
        ::usleep(10000);
        if (std::chrono::steady_clock::now() < due)
            continue;
        due += std::chrono::milliseconds(realTimeEveryMs);
        punchNow(emulator, realTimeRecords, nextUser, trace);
    }
    emulator.stop();
    return 0;
}
