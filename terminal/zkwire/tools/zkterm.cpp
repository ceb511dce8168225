// zkterm: an emulated ZK-family terminal on the loopback address, for demos and tests.
//
//   zkterm [--port N] [--address A] [--users N] [--punches N] [--load FILE] [--save FILE]
//          [--serial TEXT] [--platform TEXT] [--no-platform] [--small-limit BYTES] [--no-record]
//
// It prints the port it listens on (TCP and UDP) and runs until SIGINT or SIGTERM; with
// --save the store is written back at the end.

#include "zkwire/ZkCodes.h"
#include "zkwire/ZkTerminalServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace velmor::zk;

namespace {
int usage()
{
    std::fprintf(stderr,
                 "usage: zkterm [--port N] [--address A] [--users N] [--punches N] [--load FILE] [--save FILE]\n"
                 "              [--serial TEXT] [--platform TEXT] [--no-platform] [--small-limit BYTES] [--no-record]\n");
    return 2;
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
