#pragma once
// CNetTransport: the frames over TCP or UDP. Network frames carry a sequence number in
// place of the checksum; the reply is found by scanning what arrives.

#include "CLinkSocket.h"
#include "LinkTransport.h"
#include "vemlink/LinkFrames.h"

#include <array>
#include <memory>

namespace vemlink {

class CNetTransport : public LinkTransport {
public:
    explicit CNetTransport(const LinkTimings &timings);
    ~CNetTransport() override;
    CNetTransport(const CNetTransport &) = delete;
    CNetTransport &operator=(const CNetTransport &) = delete;

    // 1 on success, 0 on failure (the socket's error in lastError()).
    int connect(const char *address, int port, int timeoutMs, bool udp);
    int closeLink();
    void close() override { closeLink(); }
    // Always 1: a name that cannot be resolved is left as it is.
    int hostLookup(char *name)
    {
        CLinkSocket::hostLookup(name);
        return 1;
    }

    bool plainCommand(std::uint8_t machine, std::uint8_t command, std::uint32_t parameter, std::uint32_t &value,
                      std::uint16_t &status, int timeoutMs) override;
    bool dataRead(TransferRequest &request) override;
    bool dataWrite(TransferRequest &request) override;
    bool powerOffHeader(std::uint8_t machine, std::uint8_t command) override;
    bool wakeUp() override { return true; }

    // Connect time-out / 5001 + 1: how many reply waits one wait of the link stands for.
    int waitMultiplier() const { return m_multiplier; }
    std::uint16_t sequence() const { return m_sequence; }
    // Continues the numbering from `sequence` (tests of the wrap after 0xFFFF).
    void setSequence(std::uint16_t sequence) { m_sequence = sequence; }
    int lastError() const { return m_socket->lastError(); }

private:
    bool sendFrame(std::size_t length);
    // Receives until the reply to the last header (with `expectedData` bytes of data when
    // accepted) is complete or the wait passes. The data lands at m_receive + dataOffset.
    bool scanReply(std::uint8_t machine, std::size_t expectedData, int waitMs, Reply &reply,
                   std::size_t &dataOffset);
    int replyWait(int timeoutMs) const;

    const LinkTimings &m_timings;
    std::unique_ptr<std::array<std::uint8_t, kNetBufferSize>> m_send;
    std::unique_ptr<std::array<std::uint8_t, kNetBufferSize>> m_receive;
    int m_multiplier = 1;
    std::uint16_t m_sequence = 0;
    std::unique_ptr<CLinkSocket> m_socket;
};

} // namespace vemlink
