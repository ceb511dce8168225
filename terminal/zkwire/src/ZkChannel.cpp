/*
 * Carries packets to a terminal over TCP or UDP on nonblocking sockets, with poll supplying the
 * waits. Opening normalises the host text, resolves it to one address and connects; sending
 * encodes a packet, and receiving reads until a packet decodes or the time runs out. TCP is a byte
 * stream, so its received bytes pass through a frame reader that may hold part of a packet between
 * calls, while on UDP one datagram is one packet. Until open succeeds, and again after close,
 * sending returns false and receiving returns Closed.
 */
#include "zkwire/ZkChannel.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmor::zk {

namespace {

using Clock = std::chrono::steady_clock;

bool allDigits(const std::string &s)
{
    // Three digits at most keep the later std::stoi within range, and an empty field such as the
    // one in "1..2.3" is refused.
    if (s.empty() || s.size() > 3)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "a.b.c.d" with decimal fields 0-255 (leading zeros allowed) as plain dotted text.
std::string dottedDecimal(const std::string &host)
{
    std::string out;
    std::size_t start = 0;
    for (int field = 0; field < 4; ++field) {
        const std::size_t dot = host.find('.', start);
        const bool last = field == 3;
        // A dot must follow each of the first three fields and none the last: "1.2.3" stops at
        // field 2 for want of a dot, "1.2.3.4.5" at field 3 for one too many.
        if ((dot == std::string::npos) != last)
            return {};
        const std::string part = host.substr(start, last ? std::string::npos : dot - start);
        if (!allDigits(part))
            return {};
        const int value = std::stoi(part);
        if (value > 255)
            return {};
        if (field)
            out += '.';
        // Going through the number strips leading zeros, so "010" comes out as "10"; left alone,
        // getaddrinfo may take a leading zero for octal and read it as 8.
        out += std::to_string(value);
        start = dot + 1;
    }
    return out;
}

bool resolve(const std::string &host, std::uint16_t port, int socketType, sockaddr_storage &addr, socklen_t &len)
{
    const std::string name = normalizeHost(host);
    if (name.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    addrinfo *result = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(name.c_str(), service.c_str(), &hints, &result) != 0 || !result)
        return false;
    std::memcpy(&addr, result->ai_addr, result->ai_addrlen);
    len = result->ai_addrlen;
    freeaddrinfo(result);
    return true;
}

// Returns what poll does: 1 when there is something to read, 0 on time-out, negative on failure. A
// socket error or hang-up also counts as ready, so the recv that follows is what reports it.
int waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

class TcpChannel : public ZkChannel {
public:
    ~TcpChannel() override { close(); }
    Transport transport() const override { return Transport::Tcp; }

    bool open(const std::string &host, std::uint16_t port, int timeoutMs) override
    {
        close();
        sockaddr_storage addr{};
        socklen_t len = 0;
        if (!resolve(host, port, SOCK_STREAM, addr, len))
            return false;
        // A nonblocking socket makes connect return at once with EINPROGRESS, which lets the poll
        // below hold the attempt to timeoutMs.
        m_fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return false;
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
            if (errno != EINPROGRESS) {
                close();
                return false;
            }
            pollfd p{m_fd, POLLOUT, 0};
            int err = 0;
            socklen_t errLen = sizeof err;
            // Becoming writable says that the attempt has ended, not that it succeeded; SO_ERROR
            // holds its outcome.
            if (::poll(&p, 1, timeoutMs) != 1 || getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0
                || err != 0) {
                close();
                return false;
            }
        }
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }

    bool send(const Packet &packet) override
    {
        if (m_fd < 0)
            return false;
        const Bytes frame = encodeTcpFrame(packet);
        std::size_t sent = 0;
        while (sent < frame.size()) {
            // The kernel may take part of the frame, so the loop carries on from sent.
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the process.
            const ssize_t n = ::send(m_fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{m_fd, POLLOUT, 0};
                // A full send buffer gets up to 5 seconds to drain. Giving up may leave the frame
                // half sent, after which the stream cannot carry another one: ZkClient closes the
                // channel when a request fails to go out.
                if (::poll(&p, 1, 5000) == 1)
                    continue;
            }
            return false;
        }
        return true;
    }

    ReceiveStatus receive(Packet &out, int timeoutMs) override
    {
        if (m_fd < 0)
            return ReceiveStatus::Closed;
        const auto timeout = Clock::now() + std::chrono::milliseconds(timeoutMs);
        bool lookedLast = false;
        std::size_t readNow = 0; // bytes read by this call
        for (;;) {
            for (;;) {
                const DecodeStatus status = m_reader.nextPacket(out);
                if (status == DecodeStatus::Ok)
                    return ReceiveStatus::Ok;
                if (status == DecodeStatus::Incomplete)
                    break;
                // Dropped (a bad checksum, or shorter than a header): the next one may
                // already be here.
            }
            if (m_reader.broken())
                return ReceiveStatus::Closed;
            // Only the bytes of the packet on its way that came during this call count: a
            // packet that trickles must not lend more time to each call after the one it
            // began in.
            const std::size_t arrived = std::min(m_reader.partialPacketBytes(), readNow);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(timeout + transferTime(arrived) - Clock::now())
                    .count();
            // Past the end, what has already arrived is still read once (a time-out of 0
            // asks for just that).
            if (left <= 0 && lookedLast)
                return ReceiveStatus::Timeout;
            lookedLast = left <= 0;
            // The clamp matters at both ends: a negative time would make poll wait without limit,
            // and a very long one would not fit its int.
            const int ready = waitReadable(m_fd, static_cast<int>(std::clamp<long long>(left, 0, 1 << 30)));
            if (ready == 0)
                return ReceiveStatus::Timeout;
            if (ready < 0)
                return ReceiveStatus::Closed;
            const ssize_t n = ::recv(m_fd, m_reader.reserve(kRead), kRead, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return ReceiveStatus::Closed;
            m_reader.commit(static_cast<std::size_t>(n));
            readNow += static_cast<std::size_t>(n);
        }
    }

    bool hasBuffered() const override { return m_reader.hasBuffered(); }

    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        // Leftovers of this connection must not be decoded as the start of the next one's first
        // frame.
        m_reader.clear();
    }

    int fd() const override { return m_fd; }

private:
    static constexpr std::size_t kRead = 256 * 1024;
    // What `bytes` of a packet take at the slowest rate a terminal sends at.
    static Clock::duration transferTime(std::size_t bytes)
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
            static_cast<double>(bytes) / static_cast<double>(kSlowestRate)));
    }

    int m_fd = -1;
    TcpFrameReader m_reader;
};

class UdpChannel : public ZkChannel {
public:
    ~UdpChannel() override { close(); }
    Transport transport() const override { return Transport::Udp; }

    // The time-out goes unused because connecting a datagram socket sends nothing and does not
    // wait; success therefore does not show that a terminal is there.
    bool open(const std::string &host, std::uint16_t port, int) override
    {
        close();
        sockaddr_storage addr{};
        socklen_t len = 0;
        if (!resolve(host, port, SOCK_DGRAM, addr, len))
            return false;
        m_fd = ::socket(addr.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return false;
        // A connected datagram socket hears the "port unreachable" of a silent host.
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
            close();
            return false;
        }
        // Room for the burst of datagrams of a large read, which would be lost if they overflowed
        // the buffer. The system may grant less, and open succeeds all the same.
        const int size = 4 * 1024 * 1024;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        return true;
    }

    bool send(const Packet &packet) override
    {
        if (m_fd < 0)
            return false;
        const Bytes bytes = encodePacket(packet);
        for (;;) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n == static_cast<ssize_t>(bytes.size());
        }
    }

    ReceiveStatus receive(Packet &out, int timeoutMs) override
    {
        if (m_fd < 0)
            return ReceiveStatus::Closed;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const int ready = waitReadable(m_fd, left > 0 ? static_cast<int>(left) : 0);
            if (ready == 0)
                return ReceiveStatus::Timeout;
            if (ready < 0)
                return ReceiveStatus::Closed;
            // More than the largest UDP payload (65507 bytes over IPv4), so recv does not cut a
            // datagram short.
            m_buffer.resize(70000);
            const ssize_t n = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n < 0)
                return ReceiveStatus::Closed; // refused: nobody listens there
            // Unlike on TCP, n may be 0 here: an empty datagram is simply handed to the decoder
            // and does not end the channel.
            if (decodePacket(m_buffer.data(), static_cast<std::size_t>(n), out) == DecodeStatus::Ok)
                return ReceiveStatus::Ok;
        }
    }

    bool hasBuffered() const override { return false; }

    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int fd() const override { return m_fd; }

private:
    int m_fd = -1;
    Bytes m_buffer;
};

} // namespace

std::string normalizeHost(const std::string &host)
{
    std::string trimmed = host;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.pop_back();
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
        trimmed.erase(trimmed.begin());
    if (trimmed.empty())
        return {};
    const std::string dotted = dottedDecimal(trimmed);
    return dotted.empty() ? trimmed : dotted;
}

std::unique_ptr<ZkChannel> makeChannel(Transport transport)
{
    if (transport == Transport::Udp)
        return std::make_unique<UdpChannel>();
    return std::make_unique<TcpChannel>();
}

} // namespace velmor::zk
