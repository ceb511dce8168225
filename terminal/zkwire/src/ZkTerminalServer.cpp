/*
 * Plays a terminal over TCP and UDP for clients, with faults that can be added to upset its
 * answers. One thread runs loop, which polls the sockets, turns incoming bytes into frames and
 * passes them to handleFrame. There a matching fault is chosen, answer works on the store, and
 * queue sends the replies at once or leaves them in m_scheduled for runScheduled. Calls from other
 * threads, such as injectPunch, addFault and frames, share that state under m_mutex. Each start
 * begins with stop, which joins the thread before it closes descriptors.
 */
#include "zkwire/ZkTerminalServer.h"

#include "zkwire/ZkCodes.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmor::zk {

using Clock = std::chrono::steady_clock;

// The state of one TCP connection or one UDP peer. Sessions are held by pointer in m_sessions, so
// references to them survive growth of that list, and dead ones are removed only at the end of a
// loop round.
struct ZkTerminalServer::Session {
    std::uint64_t key = 0;
    Transport transport = Transport::Tcp;
    int fd = -1; // TCP only
    sockaddr_storage peer{};
    socklen_t peerLen = 0;
    TcpFrameReader reader;
    Bytes out;
    // Bytes of out before this offset have been sent already.
    std::size_t outStart = 0;
    bool closing = false; // close once the output has gone
    bool dead = false;
    // 0 until CONNECT succeeds; other requests are refused until then.
    std::uint16_t id = 0;
    std::uint32_t mask = 0;
    // Set by REG_EVENT whatever its mask; without it no events are sent, except those of a flood.
    bool masked = false;
    Bytes prepared; // the set of the last large answer
    // The data of the last DATA request, used by CHECKSUM_BUFFER and TMP_WRITE.
    Bytes upload;
    bool enrolArmed = false;
    std::string enrolId;
    std::uint8_t enrolFinger = 0;
    std::uint8_t enrolFlag = 1;
    // When the last piece of a split frame is due; later packets wait until then.
    Clock::time_point splitUntil{};
    Clock::time_point floodUntil{}; // EventFlood: each acknowledgement brings an event until then
};

// Bytes to send later. The session is named by key, not by pointer, because it may be gone when
// the time comes, and order settles ties between equal times.
struct ZkTerminalServer::Scheduled {
    Clock::time_point due;
    std::uint64_t order = 0;
    std::uint64_t key = 0;
    Bytes wire;
    bool closeAfter = false;
};

namespace {
bool isReplyCode(std::uint16_t c)
{
    return (c >= reply::ACK_OK && c <= reply::ACK_UNAUTH) || c >= reply::ACK_ERROR_DATA;
}

bool samePeer(const sockaddr_storage &a, socklen_t aLen, const sockaddr_storage &b, socklen_t bLen)
{
    return aLen == bLen && std::memcmp(&a, &b, aLen) == 0;
}

// Fills 512 bytes from a generator seeded by id and finger, so the same pair gives the same
// template each time. The unsigned arithmetic is meant to wrap.
Bytes syntheticTemplate(const std::string &id, std::uint8_t finger)
{
    Bytes t(512);
    std::uint32_t seed = finger * 2654435761u;
    for (char c : id)
        seed = seed * 31 + static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < t.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        t[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return t;
}
} // namespace

ZkTerminalServer::ZkTerminalServer(ZkTerminalConfig config) : m_config(std::move(config)) {}

// The thread uses the members, so it must have ended before they are destroyed.
ZkTerminalServer::~ZkTerminalServer()
{
    stop();
}

// Opens both sockets on the same address and port number, then starts the thread. Port 0 lets the
// system choose, and m_port holds the result. The address must be numeric IPv4.
bool ZkTerminalServer::start(std::uint16_t port, const std::string &address)
{
    stop();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
        return false;
    // The TCP port first, then the same number for UDP; a free port is retried a few
    // times in case UDP already has it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        m_tcpListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int one = 1;
        setsockopt(m_tcpListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        addr.sin_port = htons(port);
        if (::bind(m_tcpListen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
            || ::listen(m_tcpListen, 16) != 0) {
            ::close(m_tcpListen);
            m_tcpListen = -1;
            return false;
        }
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        // Reads back the port actually bound, which matters when 0 was asked for; the UDP socket
        // then binds to exactly this address.
        getsockname(m_tcpListen, reinterpret_cast<sockaddr *>(&bound), &len);
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int size = 4 * 1024 * 1024;
        setsockopt(m_udp, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        setsockopt(m_udp, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        if (::bind(m_udp, reinterpret_cast<sockaddr *>(&bound), sizeof bound) == 0) {
            m_port = ntohs(bound.sin_port);
            break;
        }
        ::close(m_udp);
        ::close(m_tcpListen);
        // Both are marked closed before another try, so that m_udp below 0 after the loop means no
        // pair was found.
        m_udp = m_tcpListen = -1;
        // A fixed port would meet the same conflict again, so only port 0 is retried.
        if (port != 0)
            return false;
    }
    if (m_udp < 0)
        return false;
    if (!m_config.tcp) {
        // Only the datagram side answers; TCP connections are refused.
        ::close(m_tcpListen);
        // The listener had to be opened all the same to settle the port number. poll passes over
        // negative descriptors, so its slot in loop can stay.
        m_tcpListen = -1;
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        stop();
        return false;
    }
    // Set before the thread starts, because loop ends as soon as it finds this false.
    m_running = true;
    m_thread = std::thread([this] { loop(); });
    return true;
}

// Can be called repeatedly or before start. Recorded frames, faults and the store are kept, so
// frames can still be read afterwards.
void ZkTerminalServer::stop()
{
    // The exchange lets just one call do the join. The thread has to end before the descriptors
    // below are closed, since it polls and reads them.
    if (m_running.exchange(false)) {
        wake();
        if (m_thread.joinable())
            m_thread.join();
    }
    for (auto &s : m_sessions)
        if (s->fd >= 0)
            ::close(s->fd);
    m_sessions.clear();
    m_scheduled.clear();
    for (int *fd : {&m_tcpListen, &m_udp, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Writes one byte to the pipe that loop polls, which ends its wait. If the pipe is full the write
// fails without blocking, and the bytes already in it wake the loop just as well.
void ZkTerminalServer::wake()
{
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

// Milliseconds until the earliest scheduled item, or 1000 with nothing scheduled. The caller holds
// m_mutex.
int ZkTerminalServer::pollTimeout() const
{
    if (m_scheduled.empty())
        return 1000;
    auto first = m_scheduled.front().due;
    for (const Scheduled &s : m_scheduled)
        first = std::min(first, s.due);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
    // The cast drops fractions, so one is added: an item due in 3.7 ms waits 4. Without it poll
    // would return early and the loop would come round before the item was due.
    return ms <= 0 ? 0 : static_cast<int>(ms) + 1;
}

// Each round builds the poll list under the lock, waits without it, then handles what arrived
// under the lock again. Other threads can therefore add punches and faults while the loop sleeps.
void ZkTerminalServer::loop()
{
    std::vector<pollfd> fds;
    std::vector<Session *> owners;
    while (m_running) {
        fds.clear();
        owners.clear();
        int timeout = 0;
        {
            std::lock_guard lock(m_mutex);
            fds.push_back({m_wake[0], POLLIN, 0});
            fds.push_back({m_tcpListen, POLLIN, 0});
            fds.push_back({m_udp, POLLIN, 0});
            // owners runs parallel to fds; the first three slots belong to the pipe and the two
            // listening sockets and have no session.
            owners.assign(3, nullptr);
            for (auto &s : m_sessions) {
                if (s->transport != Transport::Tcp || s->dead)
                    continue;
                // Writability is asked for only while output is waiting. A connection with nothing
                // to send is nearly always writable and would wake poll again and again.
                const short events = static_cast<short>(POLLIN | (s->out.size() > s->outStart ? POLLOUT : 0));
                fds.push_back({s->fd, events, 0});
                owners.push_back(s.get());
            }
            timeout = pollTimeout();
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR)
            break;
        std::lock_guard lock(m_mutex);
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            // The pipe is emptied, or the next poll would return at once.
            while (::read(m_wake[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (m_tcpListen >= 0 && (fds[1].revents & POLLIN))
            acceptClients();
        if (fds[2].revents & POLLIN)
            readUdp();
        // Covers only the sessions that were in the poll list; connections accepted just now have
        // no slot until the next round.
        for (std::size_t i = 3; i < fds.size(); ++i) {
            Session &s = *owners[i];
            if (s.dead)
                continue;
            // A hangup or error is read as well: recv then reports it, and readTcp closes the
            // session.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                readTcp(s);
            if (!s.dead && (fds[i].revents & POLLOUT))
                flushTcp(s);
        }
        broadcastPending();
        runScheduled();
        // Done last, since the steps before still use references and the pointers in owners.
        std::erase_if(m_sessions, [](const std::unique_ptr<Session> &s) { return s->dead; });
    }
}

void ZkTerminalServer::acceptClients()
{
    for (;;) {
        const int fd = ::accept4(m_tcpListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        const int one = 1;
        // Without this the system may hold small writes back and join them, which would undo the
        // timing of frames sent in pieces.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto s = std::make_unique<Session>();
        // Keys count up and are not handed out again, so bytes scheduled for a closed session
        // cannot reach a later one.
        s->key = m_nextKey++;
        s->transport = Transport::Tcp;
        s->fd = fd;
        m_sessions.push_back(std::move(s));
    }
}

// Reads until no datagram is waiting. Datagrams carry no connection, so the sender's address picks
// the session, and an unknown address gets a new one.
void ZkTerminalServer::readUdp()
{
    // Larger than any UDP payload, so a datagram is not cut short.
    Bytes buffer(70000);
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const ssize_t n = ::recvfrom(m_udp, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&peer), &len);
        if (n < 0)
            return;
        Session *session = nullptr;
        for (auto &s : m_sessions)
            if (!s->dead && s->transport == Transport::Udp && samePeer(s->peer, s->peerLen, peer, len))
                session = s.get();
        if (!session) {
            auto s = std::make_unique<Session>();
            s->key = m_nextKey++;
            s->transport = Transport::Udp;
            s->peer = peer;
            s->peerLen = len;
            session = s.get();
            m_sessions.push_back(std::move(s));
        }
        handleFrame(*session, buffer.data(), static_cast<std::size_t>(n));
    }
}

// Reads until the socket has nothing more. One read may hold several frames or part of one, so the
// frames are drawn from the reader and not from the buffer.
void ZkTerminalServer::readTcp(Session &s)
{
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero means that the client closed its side; other errors end the session in the same
        // way.
        if (n <= 0) {
            closeSession(s);
            return;
        }
        s.reader.feed(buffer, static_cast<std::size_t>(n));
        // Handling a frame can close the session, so this is tested before each one.
        while (!s.dead) {
            auto frame = s.reader.next();
            if (!frame)
                break;
            handleFrame(s, frame->data(), frame->size());
        }
        // Looked at after the loop, so the good frames ahead of an impossible length are still
        // handled.
        if (s.reader.broken()) {
            closeSession(s);
            return;
        }
        if (s.dead)
            return;
    }
}

// Sends as much as the socket takes. The rest stays from outStart on, and loop calls again when
// the socket is writable.
void ZkTerminalServer::flushTcp(Session &s)
{
    while (s.outStart < s.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the process.
        const ssize_t n = ::send(s.fd, s.out.data() + s.outStart, s.out.size() - s.outStart, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            closeSession(s);
            return;
        }
        s.outStart += static_cast<std::size_t>(n);
    }
    s.out.clear();
    s.outStart = 0;
    if (s.closing)
        closeSession(s);
}

// Marks the session dead without removing it, because callers still hold references. For a UDP
// peer fd is -1, so the shared socket stays open.
void ZkTerminalServer::closeSession(Session &s)
{
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    s.dead = true;
}

// With recordFrames off nothing is kept, and requestCount and waitForFrame find nothing. Outgoing
// packets are mostly recorded when queued, so one still waiting for its time is already listed.
void ZkTerminalServer::record(const Session &s, bool fromClient, const Packet &p)
{
    if (m_config.recordFrames)
        m_frames.push_back(RecordedFrame{fromClient, s.transport, s.key, p});
}

// A UDP send is a single datagram whose result is not looked at. TCP bytes join the session's
// output, so they keep their order behind what is still unsent.
void ZkTerminalServer::transmit(Session &s, const Bytes &wire)
{
    if (s.dead)
        return;
    if (s.transport == Transport::Udp) {
        ::sendto(m_udp, wire.data(), wire.size(), 0, reinterpret_cast<const sockaddr *>(&s.peer), s.peerLen);
        return;
    }
    s.out.insert(s.out.end(), wire.begin(), wire.end());
    flushTcp(s);
}

// Sends a packet now, later, or over TCP in three pieces. closeAfter ends the session once the
// last byte has gone.
void ZkTerminalServer::queue(Session &s, const Packet &packet, int delayMs, bool split, int splitDelayMs,
                             bool closeAfter)
{
    record(s, false, packet);
    const auto now = Clock::now();
    auto due = now + std::chrono::milliseconds(delayMs);
    // Nothing may slip between the pieces of a split frame.
    if (s.splitUntil > now && due < s.splitUntil)
        due = s.splitUntil;
    const bool tcp = s.transport == Transport::Tcp;
    if (tcp && !split && due <= now && !s.dead) {
        // Straight into what the connection has to send: the data frame of a large read is
        // tens of megabytes, copied once.
        appendTcpFrame(s.out, packet);
        flushTcp(s);
        // If flushTcp sent everything, no further flush would come to close the session, so it is
        // closed here. Otherwise closing leaves that to the flush that finishes the output.
        if (closeAfter && !s.dead) {
            s.closing = true;
            if (s.out.empty())
                closeSession(s);
        }
        return;
    }
    const Bytes wire = tcp ? encodeTcpFrame(packet) : encodePacket(packet);
    if (split && tcp && wire.size() > 1) {
        // The first cut falls inside the 8-byte prefix. A frame of 16 bytes is cut at 5 and 10,
        // giving pieces of 5, 5 and 6 bytes.
        const std::size_t cuts[] = {0, std::min<std::size_t>(5, wire.size() - 1), (wire.size() + 5) / 2, wire.size()};
        for (int i = 0; i < 3; ++i) {
            if (cuts[i + 1] <= cuts[i])
                continue;
            Scheduled item;
            item.due = due + std::chrono::milliseconds(i * splitDelayMs);
            item.order = ++m_order;
            item.key = s.key;
            item.wire.assign(wire.begin() + static_cast<std::ptrdiff_t>(cuts[i]),
                             wire.begin() + static_cast<std::ptrdiff_t>(cuts[i + 1]));
            // Only the piece that holds the end of the frame may close the session.
            item.closeAfter = closeAfter && cuts[i + 1] == wire.size();
            s.splitUntil = item.due;
            m_scheduled.push_back(std::move(item));
        }
        return;
    }
    if (due <= now) {
        transmit(s, wire);
        if (closeAfter) {
            s.closing = true;
            if (s.transport == Transport::Udp || s.out.empty())
                closeSession(s);
        }
        return;
    }
    m_scheduled.push_back(Scheduled{due, ++m_order, s.key, wire, closeAfter});
}

ZkTerminalServer::Session *ZkTerminalServer::sessionByKey(std::uint64_t key)
{
    for (auto &s : m_sessions)
        if (s->key == key && !s->dead)
            return s.get();
    return nullptr;
}

// Sends what is due, earliest first, and by order where times are equal, so pieces due together
// keep their sequence. The list is unsorted and searched again for each item.
void ZkTerminalServer::runScheduled()
{
    for (;;) {
        const auto now = Clock::now();
        auto next = m_scheduled.end();
        for (auto it = m_scheduled.begin(); it != m_scheduled.end(); ++it)
            if (it->due <= now && (next == m_scheduled.end() || it->due < next->due
                                   || (it->due == next->due && it->order < next->order)))
                next = it;
        if (next == m_scheduled.end())
            return;
        Scheduled item = std::move(*next);
        m_scheduled.erase(next);
        // If the session has closed in the meantime, its bytes are dropped.
        if (Session *s = sessionByKey(item.key)) {
            transmit(*s, item.wire);
            if (item.closeAfter) {
                s->closing = true;
                if (s->transport == Transport::Udp || s->out.empty())
                    closeSession(*s);
            }
        }
    }
}

// An event packet carries its event code in the session field, and that code is matched against
// each client's mask. The list is cleared even if no client took the event.
void ZkTerminalServer::broadcastPending()
{
    for (const Packet &event : m_pendingEvents)
        for (auto &s : m_sessions)
            if (!s->dead && s->id != 0 && s->masked && (s->mask & event.session))
                queue(*s, event);
    m_pendingEvents.clear();
}

// Handles one request while loop holds the lock. Some faults replace the answer before the store
// is touched; the others change how an answer already worked out is sent.
void ZkTerminalServer::handleFrame(Session &s, const std::uint8_t *bytes, std::size_t size)
{
    Packet request;
    if (decodePacket(bytes, size, request) != DecodeStatus::Ok) {
        // A packet that fails to decode gets no reply and is only counted.
        ++m_dropped;
        return;
    }
    record(s, true, request);
    // Reply codes from the client are not answered, except that during a flood each one brings the
    // next event.
    if (isReplyCode(request.command)) {
        // The client's acknowledgement of an event.
        if (Clock::now() < s.floodUntil)
            queue(s, floodEvent());
        return;
    }

    Fault fault;
    bool faulted = false;
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // Command 0 stands for all requests but CONNECT, so a general fault does not keep clients
        // from connecting.
        const bool applies = it->command == request.command || (it->command == 0 && request.command != cmd::CONNECT);
        if (!applies)
            continue;
        // Copied first, because the entry may be erased below. Only the first match in the order
        // of adding applies.
        fault = *it;
        faulted = true;
        // With times at 2 the fault serves two requests and is then removed; 0 or less keeps it
        // until clearFaults.
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        break;
    }
    if (faulted && fault.kind == FaultKind::Silence)
        return;
    if (faulted && fault.kind == FaultKind::Drop) {
        closeSession(s);
        return;
    }
    if (faulted && fault.kind == FaultKind::Error) {
        // The request is refused with the chosen code and not carried out.
        queue(s, Packet{fault.code, s.id, request.reply, {}});
        return;
    }
    if (faulted && fault.kind == FaultKind::EventFlood) {
        s.floodUntil = Clock::now() + std::chrono::milliseconds(fault.talkMs);
        queue(s, floodEvent());
        return;
    }
    if (faulted && fault.kind == FaultKind::Chatter) {
        // The reply number is one behind, so this answers the request before: 6 for a request
        // numbered 7, and 65535 for 0.
        const Packet stale{reply::ACK_OK, s.id, static_cast<std::uint16_t>(request.reply - 1), {}};
        talk(s, stale, fault);
        return;
    }
    const bool tcp = s.transport == Transport::Tcp;
    // Faults that work on the byte stream need TCP; over UDP the request is answered as usual.
    if (faulted && fault.kind == FaultKind::Junk && tcp) {
        Bytes junk(std::max<std::size_t>(1, fault.pieceBytes));
        for (std::size_t i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<std::uint8_t>(1 + i % 64); // never the magic's 0x50 0x50
        repeatRaw(s, junk, fault);
        return;
    }
    if (faulted && fault.kind == FaultKind::Trickle && tcp) {
        Bytes prefix(kTcpMagic, kTcpMagic + 4);
        // The largest length the frame reader accepts: one more would count as broken, whereas
        // this keeps it waiting for the packet to fill.
        putU32(prefix, static_cast<std::uint32_t>(kMaxPacketSize));
        transmit(s, prefix);
        repeatRaw(s, Bytes(std::max<std::size_t>(1, fault.pieceBytes), 0xA5), fault);
        return;
    }
    bool closeAfter = false;
    // Crossed: the terminal answers as if another request had come under this number.
    const Packet asked = faulted && fault.kind == FaultKind::Crossed
                             ? Packet{fault.code, request.session, request.reply, fault.crossData}
                             : request;
    // From here on the request has taken effect in the store, even if a fault below spoils its
    // answer.
    std::vector<Packet> answers = answer(s, asked, closeAfter);
    if (faulted && fault.kind == FaultKind::ShortFrame && tcp && !answers.empty()) {
        // Kept below the header size, so the frame is complete for the reader but too short to
        // decode as a packet. Zero bytes make up its content.
        const std::uint32_t announced = std::min<std::uint32_t>(fault.code, kHeaderSize - 1);
        Bytes wire(kTcpMagic, kTcpMagic + 4);
        putU32(wire, announced);
        wire.insert(wire.end(), announced, 0);
        record(s, false, answers.front());
        const Bytes reply = encodeTcpFrame(answers.front());
        wire.insert(wire.end(), reply.begin(), reply.end());
        transmit(s, wire); // one write: the reply is read with the short frame
        answers.erase(answers.begin());
        // The short frame was the whole fault; the remaining answers go out normally.
        faulted = false;
    }
    if (faulted && fault.kind == FaultKind::SlowLink && tcp) {
        // The answers are joined first, so a piece may hold the end of one frame and the start of
        // the next.
        Bytes wire;
        for (const Packet &a : answers) {
            record(s, false, a);
            const Bytes frame = encodeTcpFrame(a);
            wire.insert(wire.end(), frame.begin(), frame.end());
        }
        sendInPieces(s, wire, fault);
        return;
    }
    if (faulted && (fault.kind == FaultKind::Stutter || fault.kind == FaultKind::Garbled)) {
        // Just the first answer is repeated; any others are not sent.
        if (!answers.empty())
            talk(s, answers.front(), fault, fault.kind == FaultKind::Garbled);
        return;
    }
    if (faulted && fault.kind == FaultKind::Oversized)
        oversize(answers, fault.code);
    if (faulted && fault.kind == FaultKind::Dribble)
        cutData(answers, fault.pieceBytes);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        Packet &a = answers[i];
        if (faulted && fault.kind == FaultKind::WrongReply)
            a.reply = static_cast<std::uint16_t>(request.reply + 1);
        // Late holds each answer back by the same delay, while Paced and Dribble space them out:
        // with 50 ms, three answers go at 0, 50 and 100.
        const int delay = faulted && fault.kind == FaultKind::Late    ? fault.delayMs
                          : faulted && (fault.kind == FaultKind::Paced || fault.kind == FaultKind::Dribble)
                              ? static_cast<int>(i) * fault.delayMs
                                                                      : 0;
        const bool split = faulted && fault.kind == FaultKind::Split;
        queue(s, a, delay, split, fault.delayMs, closeAfter && i + 1 == answers.size());
    }
    // Comes after the replies are queued, so the client gets its acknowledgement before the first
    // enrolment event.
    if (request.command == cmd::STARTVERIFY && s.enrolArmed)
        scheduleEnrolment(s);
}

// Repeats a packet until talkMs is over: every 100 ms for 250 ms gives sends at 0, 100 and 200.
// The interval is at least 1 ms, since 0 would never end the loop.
void ZkTerminalServer::talk(Session &s, const Packet &packet, const Fault &fault, bool garbled)
{
    const int every = std::max(1, fault.delayMs);
    if (!garbled) {
        for (int at = 0; at < fault.talkMs; at += every)
            queue(s, packet, at);
        return;
    }
    record(s, false, packet);
    Bytes wire = s.transport == Transport::Tcp ? encodeTcpFrame(packet) : encodePacket(packet);
    // Flipping all bits surely changes the byte, so the checksum cannot match. The field begins at
    // 2 in a datagram and at 10 behind the TCP prefix.
    wire[(s.transport == Transport::Tcp ? kTcpPrefixSize : 0) + 2] ^= 0xFF; // the checksum's low byte
    const auto now = Clock::now();
    // Garbled copies are scheduled directly, because queue would encode the packet again with a
    // correct checksum. They were recorded once, as the packet before damage.
    for (int at = 0; at < fault.talkMs; at += every)
        m_scheduled.push_back(Scheduled{now + std::chrono::milliseconds(at), ++m_order, s.key, wire, false});
}

// Cuts the bytes without regard to frames: 10 bytes in pieces of 4 go as 4, 4 and 2, delayMs
// apart. It starts after any split still under way and moves splitUntil, so later packets wait for
// the last piece.
void ZkTerminalServer::sendInPieces(Session &s, const Bytes &wire, const Fault &fault)
{
    const std::size_t piece = std::max<std::size_t>(1, fault.pieceBytes);
    auto due = std::max(Clock::now(), s.splitUntil);
    for (std::size_t at = 0; at < wire.size(); at += piece) {
        Scheduled item;
        item.due = due;
        item.order = ++m_order;
        item.key = s.key;
        item.wire.assign(wire.begin() + static_cast<std::ptrdiff_t>(at),
                         wire.begin() + static_cast<std::ptrdiff_t>(std::min(wire.size(), at + piece)));
        s.splitUntil = due;
        m_scheduled.push_back(std::move(item));
        due += std::chrono::milliseconds(fault.delayMs);
    }
}

// Sends the same bytes at intervals as they are, with no framing and no record.
void ZkTerminalServer::repeatRaw(Session &s, const Bytes &bytes, const Fault &fault)
{
    const int every = std::max(1, fault.delayMs);
    const auto now = Clock::now();
    for (int at = 0; at < fault.talkMs; at += every)
        m_scheduled.push_back(Scheduled{now + std::chrono::milliseconds(at), ++m_order, s.key, bytes, false});
}

Packet ZkTerminalServer::floodEvent()
{
    return Packet{cmd::REG_EVENT, event::ATTLOG, 0, buildAttLogEvent(AttLogEvent{"1", {2024, 1, 1, 8, 0, 0}, 1, 0})};
}

// Splits long DATA packets into several complete ones with the same session and reply number: 1000
// bytes in pieces of 300 become 300, 300, 300 and 100. Other packets pass unchanged and in order.
void ZkTerminalServer::cutData(std::vector<Packet> &answers, std::size_t pieceBytes)
{
    const std::size_t piece = std::max<std::size_t>(1, pieceBytes);
    std::vector<Packet> cut;
    for (Packet &a : answers) {
        if (a.command != cmd::DATA || a.data.size() <= piece) {
            cut.push_back(std::move(a));
            continue;
        }
        for (std::size_t at = 0; at < a.data.size(); at += piece) {
            const auto from = a.data.begin() + static_cast<std::ptrdiff_t>(at);
            const auto to = a.data.begin() + static_cast<std::ptrdiff_t>(std::min(a.data.size(), at + piece));
            cut.push_back(Packet{a.command, a.session, a.reply, Bytes(from, to)});
        }
    }
    answers = std::move(cut);
}

// Makes an answer claim or carry too much, at the first packet that allows it: a stat block gets
// the largest 32-bit size, or a DATA packet is sent repeats more times.
void ZkTerminalServer::oversize(std::vector<Packet> &answers, int repeats)
{
    for (std::size_t i = 0; i < answers.size(); ++i) {
        Packet &a = answers[i];
        // A stat block has no mark of its own here and is known by its length in an ACK_OK.
        if (a.command == reply::ACK_OK && a.data.size() == buildStatBlock(0).size()) {
            a.data = buildStatBlock(0xFFFFFFFFu);
            return;
        }
        if (a.command == cmd::DATA) {
            const Packet frame = a;
            answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::size_t>(repeats), frame);
            return;
        }
    }
}

// Plays the presses of an enrolment as timed events. Disarming first means that another
// STARTVERIFY does not run it again.
void ZkTerminalServer::scheduleEnrolment(Session &s)
{
    s.enrolArmed = false;
    int delay = 0;
    const auto send = [&](std::uint16_t code, Bytes data) {
        // The delay grows even when the client's mask leaves the event out, so the timing of the
        // others stays the same. With 200 ms per step, the seventh and last event of a success
        // comes at 1400.
        delay += m_config.pressDelayMs;
        if (s.masked && (s.mask & code))
            queue(s, Packet{cmd::REG_EVENT, code, 0, std::move(data)}, delay);
    };
    if (!m_config.enrollSucceeds) {
        for (int press = 0; press < std::max(1, m_config.failedPresses); ++press) {
            send(event::FINGER, {});
            send(event::FPFTR, {0});
        }
        EnrollFingerEvent e;
        // A nonzero result makes the event its short two-byte form, without id or finger.
        e.result = 6;
        send(event::ENROLLFINGER, buildEnrollFingerEvent(e));
        return;
    }
    for (int press = 0; press < 3; ++press) {
        send(event::FINGER, {});
        send(event::FPFTR, {100});
    }
    TemplateEntry t;
    const UserEntry *user = m_store.userById(s.enrolId);
    // An id not in the store is added as a user without a name, since the template needs a user
    // number. User and template are stored now, before the delayed events go out.
    t.sn = user ? user->sn : m_store.addUser(s.enrolId, "");
    t.finger = s.enrolFinger;
    t.flag = s.enrolFlag;
    t.data = syntheticTemplate(s.enrolId, s.enrolFinger);
    m_store.putTemplate(t);
    EnrollFingerEvent e;
    e.result = 0;
    e.templateLength = static_cast<std::uint16_t>(t.data.size());
    e.id = s.enrolId;
    e.finger = s.enrolFinger;
    send(event::ENROLLFINGER, buildEnrollFingerEvent(e));
}

// Carries out a request and returns its packets in sending order. Each handler checks the data
// length before reading fields, and replies repeat the request's reply number.
std::vector<Packet> ZkTerminalServer::answer(Session &s, const Packet &p, bool &closeAfter)
{
    const auto make = [&](std::uint16_t code, Bytes data = {}) { return Packet{code, s.id, p.reply, std::move(data)}; };
    const auto ok = [&](Bytes data = {}) { return std::vector<Packet>{make(reply::ACK_OK, std::move(data))}; };
    const auto error = [&] { return std::vector<Packet>{make(reply::ACK_ERROR)}; };
    const auto okIf = [&](bool done) { return done ? ok() : error(); };
    const Bytes &d = p.data;

    if (p.command == cmd::CONNECT) {
        if (m_config.commKey)
            return {Packet{reply::ACK_UNAUTH, 0, p.reply, {}}};
        // 0 means not connected, so a counter that comes round to 0 steps on to 1.
        if (++m_nextSessionId == 0)
            ++m_nextSessionId;
        // Set before the reply is built, because that reply tells the client its new number.
        s.id = m_nextSessionId;
        return ok();
    }
    // Also refuses a number from before a second CONNECT, which replaces the old one.
    if (s.id == 0 || p.session != s.id)
        return {make(reply::ACK_UNAUTH)};

    switch (p.command) {
    case cmd::EXIT:
        closeAfter = true;
        return ok();
    case cmd::OPTIONS_WRQ:
        return ok();
    case cmd::OPTIONS_RRQ: {
        const std::string name = dataText(d);
        const auto it = m_config.options.find(name);
        if (it == m_config.options.end())
            return error();
        return ok(textData(name + "=" + it->second));
    }
    case cmd::ENABLEDEVICE:
        m_store.enabled = true;
        return ok();
    case cmd::DISABLEDEVICE:
        m_store.enabled = false;
        return ok();
    case cmd::REFRESHDATA:
    case cmd::STARTVERIFY:
        return ok();
    case cmd::CANCELCAPTURE:
        s.enrolArmed = false;
        return ok();
    case cmd::CLEAR_ADMIN:
        for (UserEntry &u : m_store.users)
            u.privilege = 0;
        return ok();
    case cmd::CLEAR_ATTLOG:
        m_store.attLog.clear();
        return ok();
    case cmd::TESTVOICE:
        m_store.voicesPlayed.push_back(d.size() >= 4 ? getU32(d.data()) : 0);
        return ok();
    case cmd::GET_FREE_SIZES:
        return ok(buildStatusBlock(m_store.counters(m_config)));
    case cmd::GET_TIME: {
        Bytes t;
        putU32(t, m_store.terminalTime());
        return ok(t);
    }
    case cmd::SET_TIME:
        if (d.size() < 4)
            return error();
        m_store.setTerminalTime(getU32(d.data()));
        return ok();
    case cmd::DATA_WRRQ: {
        const auto set = dataSetFromRequest(d);
        if (!set)
            return error();
        Bytes bytes = *set == DataSet::Users        ? buildUserSet(m_store.users)
                      : *set == DataSet::Templates ? buildTemplateSet(m_store.templates)
                                                   : buildAttSet(m_store.attLog);
        // The limit is compared with the whole set, including its 4-byte size. A small set goes
        // out at once and leaves an earlier prepared one as it was.
        if (bytes.size() <= m_config.smallSetLimit)
            return {make(cmd::DATA, std::move(bytes))};
        const auto size = static_cast<std::uint32_t>(bytes.size());
        // Kept for the DATA_RDY requests that follow, which fetch it by offset and size. The
        // client therefore reads one fixed copy even if the store changes meanwhile.
        s.prepared = std::move(bytes);
        return ok(buildStatBlock(size));
    }
    case cmd::DATA_RDY: {
        if (d.size() < 8)
            return error();
        const std::uint32_t offset = getU32(d.data());
        const std::uint32_t size = getU32(d.data() + 4);
        // The size is compared with what remains, not added to the offset, so large values cannot
        // wrap. With 1000 bytes prepared, offset 600 and size 500 fail because only 400 remain.
        if (size == 0 || offset > s.prepared.size() || size > s.prepared.size() - offset)
            return error();
        Bytes prepare;
        putU32(prepare, size);
        putU32(prepare, 0);
        std::vector<Packet> out{make(cmd::PREPARE_DATA, prepare)};
        // Over TCP the range goes in one packet. Over UDP it is cut to the limit, 2500 bytes at
        // 1000 giving 1000, 1000 and 500; the limit is the loop's step and must be above 0.
        const std::size_t piece = s.transport == Transport::Udp ? m_config.udpDataLimit : size;
        for (std::size_t at = offset; at < offset + size; at += piece) {
            const std::size_t end = std::min<std::size_t>(at + piece, offset + size);
            out.push_back(make(cmd::DATA, Bytes(s.prepared.begin() + static_cast<std::ptrdiff_t>(at),
                                                s.prepared.begin() + static_cast<std::ptrdiff_t>(end))));
        }
        out.push_back(make(reply::ACK_OK));
        return out;
    }
    case cmd::FREE_DATA:
        s.prepared.clear();
        s.upload.clear();
        return ok();
    case cmd::USER_WRQ:
        if (d.size() < kUserEntrySize)
            return error();
        m_store.upsertUser(getUserEntry(d.data()));
        return ok();
    case cmd::DELETE_USER:
        return okIf(d.size() >= 2 && m_store.removeUser(getU16(d.data())));
    case cmd::DELETE_USERTEMP:
        // Succeeds only if the user exists and at least one template was removed.
        return okIf(d.size() >= 2 && m_store.userBySn(getU16(d.data())) && m_store.removeTemplates(getU16(d.data())) > 0);
    case cmd::DEL_FPTMP: {
        if (d.size() < 25)
            return error();
        const UserEntry *u = m_store.userById(getText(d.data(), 24));
        return okIf(u && m_store.removeTemplate(u->sn, d[24]));
    }
    case cmd::VERIFY_WRQ:
        return okIf(d.size() >= 2 && m_store.userBySn(getU16(d.data())));
    case cmd::USERTEMP_RRQ: {
        if (d.size() < 3)
            return error();
        const TemplateEntry *t = m_store.templateOf(getU16(d.data()), d[2]);
        if (!t)
            return error();
        Bytes prepare;
        putU32(prepare, static_cast<std::uint32_t>(t->data.size()));
        putU32(prepare, 0);
        return {make(cmd::PREPARE_DATA, prepare), make(cmd::DATA, t->data), make(reply::ACK_OK)};
    }
    case cmd::PREPARE_DATA:
        s.upload.clear();
        return ok();
    case cmd::DATA:
        // Each DATA replaces the upload, it does not add to it, so a template must come in one
        // packet.
        s.upload = d;
        return ok();
    case cmd::CHECKSUM_BUFFER: {
        std::uint32_t sum = 0;
        for (std::uint8_t b : s.upload)
            sum += b;
        Bytes out;
        putU32(out, sum);
        return ok(out);
    }
    // Last step of an upload: PREPARE_DATA, then DATA, then this. Only the first length bytes are
    // stored, and the upload stays until it is replaced or cleared.
    case cmd::TMP_WRITE: {
        if (d.size() < 6)
            return error();
        const std::uint16_t sn = getU16(d.data());
        const std::uint16_t length = getU16(d.data() + 4);
        if (!m_store.userBySn(sn) || d[2] > 15 || length == 0 || length > s.upload.size())
            return error();
        m_store.putTemplate(TemplateEntry{sn, d[2], d[3], Bytes(s.upload.begin(), s.upload.begin() + length)});
        return ok();
    }
    case cmd::REG_EVENT:
        // The mask may come as four or two bytes; with less it is 0, and no event passes.
        s.mask = d.size() >= 4 ? getU32(d.data()) : (d.size() >= 2 ? getU16(d.data()) : 0);
        s.masked = true;
        return ok();
    // Only notes whose finger is to be enrolled; the presses start with STARTVERIFY, and
    // CANCELCAPTURE calls it off.
    case cmd::STARTENROLL:
        if (d.size() < 26 || d[24] > 9)
            return error();
        s.enrolArmed = true;
        s.enrolId = getText(d.data(), 24);
        s.enrolFinger = d[24];
        s.enrolFlag = d[25];
        return ok();
    default:
        return {make(reply::ACK_UNKNOWN)};
    }
}

// The punch enters the log and the event list under one lock, so the loop does not see one without
// the other. The wake comes after the lock is released; without it the event could wait for the
// poll timeout.
void ZkTerminalServer::injectPunch(const std::string &id, const DateTime &when, std::uint8_t verify,
                                   std::uint8_t state)
{
    {
        std::lock_guard lock(m_mutex);
        m_store.addPunch(id, when, verify, state);
        m_pendingEvents.push_back(Packet{cmd::REG_EVENT, event::ATTLOG, 0, buildAttLogEvent(AttLogEvent{id, when, verify, state})});
    }
    wake();
}

// Takes effect with the next request handled that it matches, behind faults added earlier.
void ZkTerminalServer::addFault(const Fault &fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

void ZkTerminalServer::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// Returns a copy, which stays unchanged while the loop goes on recording.
std::vector<RecordedFrame> ZkTerminalServer::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

void ZkTerminalServer::clearFrames()
{
    std::lock_guard lock(m_mutex);
    m_frames.clear();
}

int ZkTerminalServer::droppedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

int ZkTerminalServer::requestCount(std::uint16_t command) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_frames.begin(), m_frames.end(), [command](const RecordedFrame &f) {
        return f.fromClient && f.packet.command == command;
    }));
}

// Looks through all recorded frames every 2 ms until one matches, so a frame from before the call
// counts too. match runs with the lock held and should not call back into the server.
bool ZkTerminalServer::waitForFrame(const std::function<bool(const RecordedFrame &)> &match, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (std::any_of(m_frames.begin(), m_frames.end(), match))
                return true;
        }
        // Tested after the search, so even a timeout of 0 looks once.
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Counts clients that have connected successfully; a connection or UDP peer without a session
// number is left out.
int ZkTerminalServer::sessionCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_sessions.begin(), m_sessions.end(),
                                          [](const std::unique_ptr<Session> &s) { return !s->dead && s->id != 0; }));
}

} // namespace velmor::zk
