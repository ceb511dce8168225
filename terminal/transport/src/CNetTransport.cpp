/*
 * Runs the command and block exchanges of a network link: encode a frame into the send buffer,
 * send it, then search the received bytes for the matching reply. An attempt without a usable
 * reply is repeated under a new sequence number, while a failed send ends the exchange at once.
 * One socket, two fixed buffers and the current sequence number are shared by all exchanges, so
 * they have to run one after another. connect() comes first, as it also resets the numbering and
 * sets the factor applied to every reply wait.
 */
#include "CNetTransport.h"

#include "WaitClock.h"

#include <algorithm>
#include <cstring>

namespace vemlink {

CNetTransport::CNetTransport(const LinkTimings &timings)
    : m_timings(timings), m_send(std::make_unique<std::array<std::uint8_t, kNetBufferSize>>()),
      m_receive(std::make_unique<std::array<std::uint8_t, kNetBufferSize>>()),
      m_socket(std::make_unique<CLinkSocket>(timings))
{
}

// Unregisters the socket before its memory goes, so that the registry holds no dangling pointer.
CNetTransport::~CNetTransport()
{
    closeLink();
}

int CNetTransport::connect(const char *address, int port, int timeoutMs, bool udp)
{
    closeLink();
    m_sequence = 0;
    // Integer division: a time-out of 5000 gives 5000 / 5001 + 1 = 1, one of 10000 gives 2 and one
    // of 15003 gives 4.
    m_multiplier = timeoutMs / 5001 + 1;
    const int ok = udp ? m_socket->udpOpen(address, port) : m_socket->tcpConnect(address, port, timeoutMs);
    if (!ok)
        return 0;
    // Has to follow the open call, which is what sets the address used as the key.
    CLinkApp::registerSocket(m_socket->address(), m_socket.get());
    return 1;
}

// The socket object lives as long as the transport: a close requested by a message
// handled inside one of its waits must not pull the object from under that wait.
int CNetTransport::closeLink()
{
    if (m_socket->isOpen()) {
        CLinkApp::unregisterSocket(m_socket->address(), m_socket.get());
        m_socket->close();
    }
    return 1;
}

// Computed in 64 bits and capped at the largest int, so a long time-out cannot overflow. With a
// factor of 2, a wait of 9000 ms becomes 18000 ms.
int CNetTransport::replyWait(int timeoutMs) const
{
    const long long wait = static_cast<long long>(timeoutMs) * m_multiplier;
    return static_cast<int>(std::min<long long>(wait, 0x7FFFFFFF));
}

// Sends the first `length` bytes of m_send, which the caller must have encoded just before.
bool CNetTransport::sendFrame(std::size_t length)
{
    if (!m_socket->isOpen())
        return false;
    m_socket->drain(); // what is left from earlier exchanges can only mislead the scan
    return m_socket->send(m_send->data(), length, m_timings.netSendLimitMs) == static_cast<int>(length);
}

// TCP may deliver a reply in pieces or together with other bytes, so data is collected in
// m_receive and scanned again after each arrival. False covers a passed wait, a failed socket, a
// broken reply and a full buffer alike; the caller's next attempt finds out whether the socket is
// still open.
bool CNetTransport::scanReply(std::uint8_t machine, std::size_t expectedData, int waitMs, Reply &reply,
                              std::size_t &dataOffset)
{
    std::uint8_t *buffer = m_receive->data();
    std::size_t have = 0;
    const Deadline deadline(waitMs);
    while (true) {
        if (m_socket->isUdp())
            have = 0; // each datagram stands on its own
        const int n = m_socket->receive(buffer + have, kNetBufferSize - have, deadline.remainingMs());
        if (n < 0)
            return false;
        // Also reached when a datagram came from another sender, so the wait goes on until the
        // deadline itself has passed.
        if (n == 0) {
            if (deadline.passed())
                return false;
            continue;
        }
        have += static_cast<std::size_t>(n);
        const ScanResult scan =
            scanNetReply(buffer, have, machine, m_sequence, expectedData);
        if (scan.state == ScanState::Broken)
            return false;
        if (scan.state == ScanState::Complete) {
            reply = scan.reply;
            dataOffset = scan.offset + kNetReadReplyOverhead;
            return true;
        }
        // Drops bytes the scan has ruled out, to make room: with 50 bytes held and 20 discardable,
        // the last 30 move to the front.
        if (scan.discardable > 0) {
            std::memmove(buffer, buffer + scan.discardable, have - scan.discardable);
            have -= scan.discardable;
        }
        if (have == kNetBufferSize)
            return false;
        // Checked after data too, so that a steady flow of unrelated bytes cannot extend the wait.
        if (deadline.passed())
            return false;
    }
}

// True means that the terminal answered, even with a refusal, which shows as status 0. With 10
// attempts, a 6000 ms time-out and a factor of 1, a silent terminal costs up to 60 seconds plus
// the pauses.
bool CNetTransport::plainCommand(std::uint8_t machine, std::uint8_t command, std::uint32_t parameter,
                                 std::uint32_t &value, std::uint16_t &status, int timeoutMs)
{
    Header header;
    header.machine = machine;
    header.command = command;
    header.parameter = parameter;
    header.value = static_cast<std::uint16_t>(value);
    for (int attempt = 0; attempt < m_timings.netAttempts; ++attempt) {
        // Each attempt gets its own number, so the scan looks for the answer to this attempt and
        // not to an earlier one.
        m_sequence = nextSequence(m_sequence);
        encodeNetHeader(header, m_sequence, m_send->data());
        if (!sendFrame(kHeaderSize))
            return false;
        Reply reply;
        std::size_t dataOffset = 0;
        if (scanReply(machine, 0, replyWait(timeoutMs), reply, dataOffset)) {
            status = reply.accepted ? 1 : 0;
            value = reply.value;
            return true;
        }
        pauseMs(m_timings.retryPauseMs);
    }
    return false;
}

// Sent once, without waiting for a reply: true only says that the socket took the whole header.
bool CNetTransport::powerOffHeader(std::uint8_t machine, std::uint8_t command)
{
    Header header;
    header.machine = machine;
    header.command = command;
    m_sequence = nextSequence(m_sequence);
    encodeNetHeader(header, m_sequence, m_send->data());
    return sendFrame(kHeaderSize);
}

// The lambda handles one block with all its attempts and reports the outcome to runBlockTransfer.
// Silence is retried; a refusal is an answer and ends the block at once.
bool CNetTransport::dataRead(TransferRequest &request)
{
    return runBlockTransfer(request, false, [&](std::size_t k, BlockSpan span, std::uint32_t &value) {
        if (span.length > kNetMaxReadBlock)
            return BlockOutcome::Failed; // the reply would not fit the receive buffer
        const Header header = blockHeader(request, k, span, value);
        for (int attempt = 0; attempt < m_timings.netAttempts; ++attempt) {
            m_sequence = nextSequence(m_sequence);
            encodeNetHeader(header, m_sequence, m_send->data());
            if (!sendFrame(kHeaderSize))
                return BlockOutcome::Failed;
            pauseMs(m_timings.netPostSendPauseMs);
            Reply reply;
            std::size_t dataOffset = 0;
            if (scanReply(request.machine, span.length, replyWait(request.timeoutMs), reply, dataOffset)) {
                value = reply.value;
                if (!reply.accepted)
                    return BlockOutcome::Refused;
                // Copied only after acceptance, so a refused or unanswered block puts nothing into
                // the caller's buffer.
                std::copy_n(m_receive->data() + dataOffset, span.length, request.buffer + span.offset);
                return BlockOutcome::Accepted;
            }
            pauseMs(m_timings.retryPauseMs);
        }
        return BlockOutcome::Failed;
    });
}

// Mirrors dataRead, but the data travels with the header and the reply is expected to carry none.
// After a missing reply the same block goes out again, unchanged except for its sequence number.
bool CNetTransport::dataWrite(TransferRequest &request)
{
    return runBlockTransfer(request, true, [&](std::size_t k, BlockSpan span, std::uint32_t &value) {
        const Header header = blockHeader(request, k, span, value);
        if (span.length > kNetMaxWriteBlock)
            return BlockOutcome::Failed; // the frame would not fit the send buffer
        for (int attempt = 0; attempt < m_timings.netAttempts; ++attempt) {
            m_sequence = nextSequence(m_sequence);
            // Encoded anew for each attempt because the sequence number is part of the frame.
            const std::size_t frameLength = encodeNetDataFrame(header, m_sequence, request.buffer + span.offset,
                                                               span.length, m_send->data());
            if (!sendFrame(frameLength))
                return BlockOutcome::Failed;
            pauseMs(m_timings.netPostSendPauseMs);
            Reply reply;
            std::size_t dataOffset = 0;
            if (scanReply(request.machine, 0, replyWait(request.timeoutMs), reply, dataOffset)) {
                value = reply.value;
                return reply.accepted ? BlockOutcome::Accepted : BlockOutcome::Refused;
            }
            pauseMs(m_timings.retryPauseMs);
        }
        return BlockOutcome::Failed;
    });
}

} // namespace vemlink
