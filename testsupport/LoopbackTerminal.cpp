/*
 * Gives each emulated terminal its own loopback address, derived from the process id and a counter
 * shared by both public paths, so parallel processes tend to start far apart.
 */
#include "LoopbackTerminal.h"

#include <unistd.h>

namespace velmor::test {

namespace {
// Each part stays within 1 to 254: n = 7000 gives 127.1.28.143.
QString addressFor(unsigned n)
{
    // 127.0.0.0/8 is loopback on this platform; keep away from .0 and .255 and 127.0.0.x.
    const unsigned a = 1 + (n >> 16) % 254;
    const unsigned b = 1 + (n >> 8) % 254;
    const unsigned c = 1 + n % 254;
    return QStringLiteral("127.%1.%2.%3").arg(a).arg(b).arg(c);
}

// It moves on even after a failed try, so a refused address is not offered again.
unsigned g_next = 0;
} // namespace

QString startOnLoopback(const std::function<bool(const std::string &address)> &listen)
{
    const unsigned base = static_cast<unsigned>(::getpid()) * 7u;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString address = addressFor(base + g_next++);
        if (listen(address.toStdString()))
            return address;
    }
    return {};
}

QString startOnLoopback(zk::ZkTerminalServer &server)
{
    return startOnLoopback([&server](const std::string &address) { return server.start(4370, address); });
}

QString silentLoopbackAddress()
{
    return addressFor(static_cast<unsigned>(::getpid()) * 7u + 5000u + g_next++);
}

} // namespace velmor::test
