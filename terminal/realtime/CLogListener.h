#pragma once
// One UDP listening port of the process: the socket that receives the real-time punch
// datagrams and sends their acknowledgements.

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmor::selvaro {

struct ReceivedDatagram {
    std::vector<std::uint8_t> bytes;
    std::uint32_t senderAddress = 0;  // host order
    std::uint16_t senderPort = 0;
};

class CLogListener {
public:
    explicit CLogListener(int port);
    ~CLogListener();
    CLogListener(const CLogListener &) = delete;
    CLogListener &operator=(const CLogListener &) = delete;

    // A non-blocking UDP socket bound to every local address at the port, broadcasts allowed.
    bool open();
    void close();
    bool isOpen() const { return m_socket >= 0; }

    int port() const { return m_port; }
    int socket() const { return m_socket; }
    // The computer's IPv4 address (first address of its host name), empty when unknown.
    const std::string &localAddress() const { return m_localAddress; }

    // The next waiting datagram (at most 64000 bytes), or nothing when none waits or on error.
    std::optional<ReceivedDatagram> receive();
    bool sendTo(std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port);

private:
    int m_port;
    int m_socket = -1;
    std::string m_localAddress;
};

// The dotted form of the first IPv4 address of this computer's host name; empty when it
// cannot be found.
std::string hostIPv4Address();

} // namespace velmor::selvaro
