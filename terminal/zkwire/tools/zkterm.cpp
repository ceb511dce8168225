// zkterm: an emulated ZK-family terminal on the loopback address, for demos and tests.
//
//   zkterm [--port N] [--address A] [--users N] [--punches N] [--load FILE] [--save FILE]
//          [--serial TEXT] [--platform TEXT] [--no-platform] [--small-limit BYTES] [--no-record]
//          [--fault KIND:COMMAND[:A[:B]]]...
//
// It prints the port it listens on (TCP and UDP) and runs until SIGINT or SIGTERM; with
// --save the store is written back at the end.
//
// Each --fault hits every request of COMMAND (its decimal code, 0 = any but CONNECT):
//   silence | drop | wrongreply     no answer, the connection closed, another reply number
//   error:C:CODE                    the reply code CODE instead of the answer
//   late:C:MS                       the answer MS late
//   slowlink:C:MS:BYTES             the answer's bytes, BYTES every MS (a slow, steady link)
//   dribble:C:MS:BYTES              the data in DATA frames of BYTES, one every MS
//   cross:C:OTHER[:TEXT]            the answer to command OTHER (with TEXT as its data, as
//                                   an option name) under the request's reply number
// e.g. --fault error:50:2005  --fault cross:201:11:~SerialNumber  --fault slowlink:1504:100:400

#include "zkwire/ZkCodes.h"
#include "zkwire/ZkTerminalServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace velmor::zk;

namespace {
int usage()
{
    std::fprintf(stderr,
                 "usage: zkterm [--port N] [--address A] [--users N] [--punches N] [--load FILE] [--save FILE]\n"
                 "              [--serial TEXT] [--platform TEXT] [--no-platform] [--small-limit BYTES] [--no-record]\n"
                 "              [--fault KIND:COMMAND[:A[:B]]]...\n");
    return 2;
}

// "kind:command[:a[:b]]" as a fault on every such request; nothing when it names none.
std::optional<Fault> parseFault(const std::string &text)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    const auto number = [&](std::size_t i, long fallback) -> std::optional<long> {
        if (i >= parts.size())
            return fallback;
        char *end = nullptr;
        const long v = std::strtol(parts[i].c_str(), &end, 10);
        if (parts[i].empty() || *end != '\0' || v < 0 || v > 65535)
            return std::nullopt;
        return v;
    };
    static const std::map<std::string, FaultKind> kinds = {
        {"silence", FaultKind::Silence}, {"drop", FaultKind::Drop},         {"wrongreply", FaultKind::WrongReply},
        {"error", FaultKind::Error},     {"late", FaultKind::Late},         {"slowlink", FaultKind::SlowLink},
        {"dribble", FaultKind::Dribble}, {"cross", FaultKind::Crossed}};
    const auto kind = kinds.find(parts[0]);
    const auto command = number(1, -1);
    if (kind == kinds.end() || !command || *command < 0 || parts.size() > 4)
        return std::nullopt;
    Fault f;
    f.kind = kind->second;
    f.command = static_cast<std::uint16_t>(*command);
    f.times = -1;
    const auto a = number(2, f.kind == FaultKind::Error ? reply::ACK_ERROR : 50);
    if (f.kind == FaultKind::Crossed) {
        if (parts.size() < 3 || !a)
            return std::nullopt;
        f.code = static_cast<std::uint16_t>(*a);
        if (parts.size() > 3)
            f.crossData = textData(parts[3]);
        return f;
    }
    const auto b = number(3, 1024);
    if (!a || !b || *b == 0)
        return std::nullopt;
    if (f.kind == FaultKind::Error)
        f.code = static_cast<std::uint16_t>(*a);
    else
        f.delayMs = static_cast<int>(*a);
    f.pieceBytes = static_cast<std::size_t>(*b);
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    int port = kDefaultPort;
    std::string address = "127.0.0.1";
    int users = 0;
    int punches = 0;
    std::string loadPath, savePath;
    ZkTerminalConfig config;
    std::vector<Fault> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--no-platform") {
            config.options.erase("~Platform");
        } else if (a == "--no-record") {
            config.recordFrames = false;
        } else if (!(v = value())) {
            return usage();
        } else if (a == "--port") {
            port = std::atoi(v);
        } else if (a == "--address") {
            address = v;
        } else if (a == "--users") {
            users = std::atoi(v);
        } else if (a == "--punches") {
            punches = std::atoi(v);
        } else if (a == "--load") {
            loadPath = v;
        } else if (a == "--save") {
            savePath = v;
        } else if (a == "--serial") {
            config.options["~SerialNumber"] = v;
        } else if (a == "--platform") {
            config.options["~Platform"] = v;
        } else if (a == "--fault") {
            const auto fault = parseFault(v);
            if (!fault)
                return usage();
            faults.push_back(*fault);
        } else if (a == "--small-limit") {
            config.smallSetLimit = static_cast<std::size_t>(std::atol(v));
        } else {
            return usage();
        }
    }
    if (port < 0 || port > 65535)
        return usage();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // the server thread inherits the mask

    ZkTerminalServer server(config);
    std::string why;
    const bool loaded = server.withStore([&](ZkTerminalStore &store) {
        if (!loadPath.empty() && !store.load(loadPath, &why))
            return false;
        addDemoData(store, users, punches);
        return true;
    });
    if (!loaded) {
        std::fprintf(stderr, "zkterm: %s\n", why.c_str());
        return 1;
    }
    for (const Fault &f : faults)
        server.addFault(f);
    if (!server.start(static_cast<std::uint16_t>(port), address)) {
        std::fprintf(stderr, "zkterm: cannot listen on %s:%d: %s\n", address.c_str(), port, std::strerror(errno));
        return 1;
    }
    std::printf("zkterm: listening on %s:%u (TCP and UDP)\n", address.c_str(), server.port());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    if (!savePath.empty()) {
        const bool saved = server.withStore([&](ZkTerminalStore &store) { return store.save(savePath, &why); });
        if (!saved) {
            std::fprintf(stderr, "zkterm: %s\n", why.c_str());
            return 1;
        }
    }
    return 0;
}
