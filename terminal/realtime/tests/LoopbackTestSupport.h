#pragma once
// Loopback helpers of the real-time control suites: a free port to listen on, an address to
// send from that the control does not take for its own, and bounded waits.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace velmor::selvaro::test {

// A UDP port nobody uses right now (the kernel's choice, released again).
inline std::uint16_t freeUdpPort()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof a;
    bind(s, reinterpret_cast<const sockaddr *>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

// The control ignores datagrams from the computer's own address, which is 127.0.0.1 on
// machines whose host name resolves there.
inline std::string senderAddressFor(const std::string &localAddress)
{
    return localAddress == "127.0.0.1" ? "127.0.0.2" : "127.0.0.1";
}

inline std::uint32_t ipv4(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return ntohl(a.s_addr);
}

// Runs step until done() holds or two seconds have passed; true when done.
template <typename Step, typename Done>
bool pumpUntil(Step step, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
    }
    return true;
}

} // namespace velmor::selvaro::test
