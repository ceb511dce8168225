#pragma once
// The terminal's side of the real-time punches: a UDP socket that sends datagrams built by
// buildGLogDatagram() and reads the acknowledgements that come back. For terminal emulators
// and tests.
//
// Note: a control ignores datagrams whose sender address equals the computer's own address
// (CSelvaroCtrl::localAddress()). On a machine whose host name resolves to 127.0.0.1 a sender
// on the same machine binds another loopback address, such as 127.0.0.2.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmor::selvaro {

struct ReceivedReply {
    std::vector<std::uint8_t> bytes;
    std::string senderAddress;
    std::uint16_t senderPort = 0;
};

class GLogSender {
public:
    // Binds a UDP socket to the local IPv4 address and port (0: any free port).
    explicit GLogSender(const std::string &localAddress = "127.0.0.1", std::uint16_t localPort = 0);
    ~GLogSender();
    GLogSender(const GLogSender &) = delete;
    GLogSender &operator=(const GLogSender &) = delete;

    bool isOpen() const { return m_socket >= 0; }
    std::uint16_t localPort() const { return m_localPort; }

    bool send(std::span<const std::uint8_t> datagram, const std::string &address, std::uint16_t port);
    // The next datagram that reaches this socket within timeoutMs, or nothing.
    std::optional<ReceivedReply> receive(int timeoutMs);

private:
    int m_socket = -1;
    std::uint16_t m_localPort = 0;
};

} // namespace velmor::selvaro
