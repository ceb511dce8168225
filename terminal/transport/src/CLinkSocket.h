#pragma once
// CLinkSocket: the socket of one network link. Its waits poll in short slices and run
// the host's pump hook between them, so a single-threaded host keeps its windows alive.
// While a send or receive is under way the socket is busy: a nested use from a pumped
// message fails at once, and a nested close ends the waiting operation.

#include "vemlink/QWViaDev.h"

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace vemlink {

class CLinkSocket {
public:
    explicit CLinkSocket(const LinkTimings &timings);
    ~CLinkSocket();
    CLinkSocket(const CLinkSocket &) = delete;
    CLinkSocket &operator=(const CLinkSocket &) = delete;

    // Dotted IPv4 address only (no name lookup). 1 on success, 0 on failure.
    int tcpConnect(const char *address, int port, int timeoutMs);
    // An empty address sends to the broadcast address. 1 on success, 0 on failure.
    int udpOpen(const char *address, int port);
    // Bytes sent, 0 on failure (busy, time limit, error).
    int send(const std::uint8_t *data, std::size_t length, int limitMs);
    // Bytes received; 0 when nothing came within the limit or a datagram came from
    // another sender; -1 when the socket failed, was closed or is busy.
    int receive(std::uint8_t *buffer, std::size_t size, int limitMs);
    // Throws away whatever has arrived and was not read.
    void drain();
    void close();

    bool isOpen() const { return m_fd >= 0; }
    bool isUdp() const { return m_udp; }
    bool isBusy() const { return m_busy; }
    int lastError() const { return m_lastError; }
    const std::string &address() const { return m_address; }

    // Resolves the host name in the 256-character buffer to the dotted text of its first
    // IPv4 address. 1 when resolved (buffer rewritten), 0 when not (buffer unchanged).
    static int hostLookup(char *name);

private:
    enum class Ready { Yes, TimedOut, Failed };
    Ready waitReady(short events, int limitMs);
    int fail();

    const LinkTimings &m_timings;
    int m_fd = -1;
    bool m_udp = false;
    bool m_busy = false;
    int m_lastError = 0;
    std::string m_address;
    std::uint16_t m_port = 0;
    sockaddr_in m_peer{};
};

// CLinkApp: the library-wide registry of open link sockets, so that none stays open
// when the library is unloaded.
class CLinkApp {
public:
    static void registerSocket(const std::string &address, CLinkSocket *socket);
    static void unregisterSocket(const std::string &address, CLinkSocket *socket);
    // Closes every socket still registered (the library's exit).
    static void closeAll();
};

} // namespace vemlink
