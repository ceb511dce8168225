/*
 * Plays the terminal's end of the link over TCP, UDP and pseudo-terminals on one background
 * thread. The thread polls all descriptors, appends what arrives to the peer's buffer, cuts frames
 * out of it, asks the model for an answer and writes that at once or queues it for later. The
 * model and all link state are guarded by one mutex, which the thread gives up only while it
 * polls; public calls take it briefly and wake the thread when a descriptor was added. Real-time
 * punches bypass the thread: they are sent from the caller's thread under a second mutex.
 */
#include "qwterm/Emulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qwterm {

using vemlink::Header;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSplitGapMs = 20;
// Larger than the biggest UDP payload, so a datagram is never cut short.
constexpr std::size_t kReadChunk = 65536;

// Says whether a fault applies now and uses up one count: 2 gives true, true, then false, while -1
// stays as it is and applies until it is reset.
bool takeFault(int &count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Writes everything to a non-blocking descriptor, waiting briefly when it is full.
void writeFully(int fd, const std::uint8_t *data, std::size_t length, bool socket)
{
    std::size_t done = 0;
    // Gives up after 2000 stalls of up to 5 ms, about ten seconds, and drops the rest. The loop
    // calls this with the lock held, so other callers wait that long too.
    for (int stalls = 0; done < length && stalls < 2000;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process; serial lines are no sockets and need write().
        const ssize_t n = socket ? ::send(fd, data + done, length - done, MSG_NOSIGNAL)
                                 : ::write(fd, data + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // Only a full buffer or an interrupted call is worth another try; after any other error
        // the remaining bytes are dropped.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 5);
        ++stalls;
    }
}

} // namespace

// State of the background thread. It refers to the Emulator's mutex and model, which are declared
// before m_impl and so outlive it.
struct Emulator::Impl {
    // One TCP connection, one UDP sender or one serial line. It is held by shared pointers because
    // a queued answer can still refer to it after it is closed.
    struct Connection {
        LinkKind kind = LinkKind::Tcp;
        // UDP peers all carry the shared udpFd here, so closeConnection() must not close it for
        // them.
        int fd = -1;
        bool closed = false;
        SessionState session;
        // Bytes received but not yet parsed; on TCP and serial lines an incomplete frame waits
        // here for the next read.
        std::vector<std::uint8_t> in;
        sockaddr_in peer{}; // UDP
        // Serial lines
        int keepFd = -1; // our own descriptor of the line's far end keeps it alive
        bool modem = false;
        // False on a modem line while it takes AT commands; a dial command sets it.
        bool dataMode = true;
        bool echo = true;
        // Set between the acknowledgement of a serial write header and its data frame;
        // pendingWrite has a meaning only during that time.
        bool awaitingData = false;
        Header pendingWrite;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    // An answer held back until its due time, either delayed on purpose or queued behind an
    // earlier one of the same peer.
    struct Pending {
        Clock::time_point due;
        ConnectionPtr connection;
        std::vector<std::uint8_t> bytes;
        bool close = false;
    };

    Impl(std::mutex &mutex, TerminalModel &model) : mutex(mutex), model(model)
    {
        int fds[2];
        // Both ends are non-blocking: the loop empties the read end until it would block, and
        // wake() must not hang on a full pipe.
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }

    ~Impl()
    {
        // The thread polls the pipe, so it has to be joined before the pipe's ends are closed.
        stop();
        for (int fd : {wakeRead, wakeWrite})
            if (fd >= 0)
                ::close(fd);
    }

    // Called after each link is opened, but only the first call starts the thread. After stop()
    // the next link starts a new one.
    void start()
    {
        if (!thread.joinable()) {
            running = true;
            thread = std::thread([this] { loop(); });
        }
    }

    // Makes poll() return early so that the loop rebuilds its descriptor list. A failed write to a
    // full pipe does no harm, since unread bytes wake the loop anyway.
    void wake()
    {
        const char c = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite, &c, 1);
    }

    // Can be called repeatedly, but not with the mutex held: the loop needs it to see the flag and
    // finish, so join() would wait forever.
    void stop()
    {
        if (thread.joinable()) {
            {
                // Released before the join for the same reason.
                std::lock_guard guard(mutex);
                running = false;
            }
            wake();
            thread.join();
        }
        // Only after the join, because the thread may have been polling or reading these
        // descriptors until then.
        for (auto &c : connections)
            closeConnection(*c);
        connections.clear();
        udpPeers.clear();
        pending.clear();
        for (int *fd : {&tcpListen, &udpFd}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    // Marks the entry and closes its own descriptors once. The entry stays in the list until the
    // loop removes it, so code that still holds it has to check `closed`.
    void closeConnection(Connection &c)
    {
        if (c.closed)
            return;
        c.closed = true;
        if (c.kind != LinkKind::Udp && c.fd >= 0)
            ::close(c.fd);
        if (c.keepFd >= 0)
            ::close(c.keepFd);
    }

    // ---- recording

    void record(LinkKind link, Direction direction, const std::uint8_t *bytes, std::size_t n)
    {
        FrameRecord frame{link, direction, std::vector<std::uint8_t>(bytes, bytes + n)};
        // Tracing does not depend on recording, so frames can be watched while the log is switched
        // off.
        if (trace)
            std::cerr << describeFrame(frame) << '\n';
        if (recording)
            frames.push_back(std::move(frame));
    }

    void recordHeader(LinkKind link, const Header &header)
    {
        if (recording)
            headers.push_back({link, header});
    }

    // ---- output

    void send(const ConnectionPtr &c, std::vector<std::uint8_t> bytes, bool isReply)
    {
        // Logged when the answer is made, not when it leaves, so a delayed answer appears in
        // frames() before the peer gets it.
        record(c->kind, Direction::Out, bytes.data(), bytes.size());
        Clock::time_point due = Clock::now();
        // Serial acknowledgements are sent with isReply false and keep their timing; only the
        // answer after them is late.
        if (isReply && faults.lateReplyMs > 0)
            due += std::chrono::milliseconds(faults.lateReplyMs);
        // A 9-byte answer leaves as 4 bytes and, 20 ms later, the other 5. Both pieces go through
        // the queue, also when the first is due at once.
        if (isReply && takeFault(faults.splitReply) && bytes.size() > 1) {
            const std::size_t half = bytes.size() / 2;
            pending.push_back({due, c, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + half), false});
            pending.push_back({due + std::chrono::milliseconds(kSplitGapMs), c,
                               std::vector<std::uint8_t>(bytes.begin() + half, bytes.end()), false});
            return;
        }
        // Bytes may be written directly only when nothing is waiting for the same peer; otherwise
        // they would overtake it, for instance the second half of a split answer.
        if (due <= Clock::now() && !hasPendingFor(c)) {
            deliver(*c, bytes);
            return;
        }
        pending.push_back({due, c, std::move(bytes), false});
    }

    bool hasPendingFor(const ConnectionPtr &c) const
    {
        return std::any_of(pending.begin(), pending.end(), [&](const Pending &p) { return p.connection == c; });
    }

    void deliver(Connection &c, const std::vector<std::uint8_t> &bytes)
    {
        // An answer can fall due after its connection was closed, and the descriptor number may
        // belong to something else by then.
        if (c.closed)
            return;
        if (c.kind == LinkKind::Udp) {
            ::sendto(c.fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&c.peer), sizeof c.peer);
            return;
        }
        writeFully(c.fd, bytes.data(), bytes.size(), c.kind == LinkKind::Tcp);
    }

    void flushPending()
    {
        const auto now = Clock::now();
        // A stable sort keeps answers with the same due time in the order in which they were
        // queued.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Pending &a, const Pending &b) { return a.due < b.due; });
        while (!pending.empty() && pending.front().due <= now) {
            Pending p = std::move(pending.front());
            pending.erase(pending.begin());
            if (p.close)
                closeConnection(*p.connection);
            else
                deliver(*p.connection, p.bytes);
        }
    }

    // Time until the next queued answer, at most 200 ms. The cast rounds down, so 3.7 ms counts as
    // 3 and the added 1 gives 4, which avoids waking just too early and spinning; an overdue
    // answer gives 0.
    int pollTimeout() const
    {
        if (pending.empty())
            return 200;
        auto first = std::min_element(pending.begin(), pending.end(),
                                      [](const Pending &a, const Pending &b) { return a.due < b.due; })->due;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(wait + 1, 0, 200));
    }

    // ---- the terminal's answers

    std::uint8_t replyMachine()
    {
        // The cast wraps the wrong number from 255 to 0.
        return takeFault(faults.wrongMachine) ? static_cast<std::uint8_t>(model.machine + 1) : model.machine;
    }

    // Decides whether a header is answered at all; false when it is ignored.
    bool acceptHeader(const ConnectionPtr &c, const Header &header, const std::uint8_t *raw)
    {
        // Recorded before any check, so a header that goes unanswered still shows in frames() and
        // headers().
        record(c->kind, Direction::In, raw, vemlink::kHeaderSize);
        recordHeader(c->kind, header);
        // Tested ahead of the faults so that headers meant for another machine do not use up their
        // counts.
        if (header.machine != model.machine)
            return false;
        if (takeFault(faults.silent))
            return false;
        // Only TCP has a connection to close; on the other links the count is used too, and the
        // header simply stays unanswered.
        if (takeFault(faults.dropConnection)) {
            if (c->kind == LinkKind::Tcp)
                closeConnection(*c);
            return false;
        }
        return true;
    }

    // Hands the header to the model as a plain command, a block read or a block write. `data` is
    // used only for writes and `readData` is filled only for reads.
    Answer answerFor(const ConnectionPtr &c, const Header &header, const std::uint8_t *data, std::size_t n,
                     std::vector<std::uint8_t> &readData)
    {
        const bool network = c->kind != LinkKind::Serial;
        const CommandKind kind = model.kindOf(header.command);
        Answer answer;
        // The plain index wins over the command's kind, so a read or write command sent with it is
        // treated as a plain one.
        if (header.index == vemlink::kPlainIndex || kind == CommandKind::Plain)
            answer = model.plain(header, c->session, network);
        else if (kind == CommandKind::Read)
            answer = model.readBlock(header, c->session, network, readData);
        else
            answer = model.writeBlock(header, data, n, c->session, network);
        // The status is overridden after the model has run, so the model has already taken or
        // supplied the block that is reported as refused.
        if (header.index != vemlink::kPlainIndex && faults.refuseBlock >= 0 && header.index == faults.refuseBlock)
            answer.status = 0;
        return answer;
    }

    void answerNetwork(const ConnectionPtr &c, const Header &header, const std::uint8_t *data, std::size_t n)
    {
        std::vector<std::uint8_t> readData;
        const Answer answer = answerFor(c, header, data, n, readData);
        // The reply repeats the number from the header's trailer, by which the two can be matched;
        // the two faults below break just that.
        std::uint16_t sequence = header.trailer;
        // At most one of the two faults applies to a reply, and zeroSequence keeps its count while
        // wrongSequence is active.
        if (takeFault(faults.wrongSequence))
            sequence = vemlink::nextSequence(sequence);
        else if (takeFault(faults.zeroSequence))
            sequence = 0;
        std::vector<std::uint8_t> bytes(vemlink::kReplySize);
        vemlink::encodeNetReply(replyMachine(), answer.status, answer.value, sequence, bytes.data());
        const bool isRead = header.index != vemlink::kPlainIndex && model.kindOf(header.command) == CommandKind::Read;
        // The block follows its reply in the same send, so over UDP both share one datagram. A
        // refused read gets the reply alone.
        if (isRead && answer.status == 1) {
            bytes.push_back(0x55);
            bytes.push_back(0xAA);
            bytes.insert(bytes.end(), readData.begin(), readData.end());
        }
        send(c, std::move(bytes), true);
    }

    // Parses what a network peer sent: headers, and data frames of write commands.
    void parseNetwork(const ConnectionPtr &c)
    {
        auto &in = c->in;
        std::size_t pos = 0;
        while (true) {
            // Skips to the next marker. The search stops at the last byte and keeps it, since it
            // may be the first half of a marker whose other half has not arrived.
            while (pos + 1 < in.size() && !(in[pos] == 0x55 && in[pos + 1] == 0xAA))
                ++pos;
            if (in.size() - pos < vemlink::kHeaderSize)
                break;
            const auto header = vemlink::decodeNetHeader(in.data() + pos, in.size() - pos);
            // A write block with a length brings its data right behind the header, and the two are
            // handled as one frame; a write of length 0 is a header alone.
            const bool write = header->index != vemlink::kPlainIndex && header->length > 0 &&
                               model.kindOf(header->command) == CommandKind::Write;
            const std::size_t frameLength =
                write ? header->length + vemlink::kNetDataFrameOverhead : vemlink::kHeaderSize;
            // Nothing is consumed yet, so the header is decoded again when more bytes come, and it
            // is recorded just once.
            if (in.size() - pos < frameLength)
                break;
            const std::uint8_t *frame = in.data() + pos;
            // Moves on before the header is judged, so the data of an ignored write is skipped
            // with it and not searched for markers.
            pos += frameLength;
            if (!acceptHeader(c, *header, frame))
                continue;
            if (write) {
                record(c->kind, Direction::In, frame + vemlink::kHeaderSize, frameLength - vemlink::kHeaderSize);
                // The data starts two bytes after the header, behind the data frame's own marker.
                answerNetwork(c, *header, frame + vemlink::kHeaderSize + 2, header->length);
            } else {
                answerNetwork(c, *header, nullptr, 0);
            }
            if (c->closed)
                break;
        }
        // Keeps only the unfinished tail for the next read.
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::min(pos, in.size())));
    }

    // A serial link gets an acknowledgement first and then the reply. A write is only acknowledged
    // here; its reply follows in answerSerialData() once the data frame has come.
    void answerSerialHeader(const ConnectionPtr &c, const Header &header)
    {
        // Taken once, so that acknowledgement, reply and data of this header show the same machine
        // number and a wrongMachine count is used only once here.
        const std::uint8_t machine = replyMachine();
        std::vector<std::uint8_t> ack(vemlink::kAckSize);
        vemlink::encodeSerialAck(machine, ack.data());
        const bool write = header.index != vemlink::kPlainIndex && header.length > 0 &&
                           model.kindOf(header.command) == CommandKind::Write;
        if (write) {
            send(c, std::move(ack), false);
            c->awaitingData = true;
            c->pendingWrite = header;
            return;
        }
        std::vector<std::uint8_t> readData;
        const Answer answer = answerFor(c, header, nullptr, 0, readData);
        std::vector<std::uint8_t> reply(vemlink::kReplySize);
        vemlink::encodeSerialReply(machine, answer.status, answer.value, reply.data());
        const bool isRead = header.index != vemlink::kPlainIndex && model.kindOf(header.command) == CommandKind::Read;
        if (isRead && answer.status == 1) {
            // The serial data frame adds five bytes around the block.
            std::vector<std::uint8_t> frame(readData.size() + 5);
            vemlink::encodeSerialDataFrame(machine, readData.data(), readData.size(), frame.data());
            reply.insert(reply.end(), frame.begin(), frame.end());
        }
        // With a timing fault the acknowledgement leaves at once by itself and only the reply is
        // late or split. The split count may be -1, hence the test against 0.
        if (faults.lateReplyMs > 0 || faults.splitReply != 0) {
            send(c, std::move(ack), false);
            send(c, std::move(reply), true);
            return;
        }
        // Acknowledgement and reply leave together, as a terminal's do: a link that
        // gives up on the acknowledgement clears its input before the next header.
        record(c->kind, Direction::Out, ack.data(), ack.size());
        // Joined only after the acknowledgement was recorded, so the log shows two frames although
        // one write carries both.
        ack.insert(ack.end(), reply.begin(), reply.end());
        record(c->kind, Direction::Out, reply.data(), reply.size());
        if (hasPendingFor(c))
            pending.push_back({Clock::now(), c, std::move(ack), false});
        else
            deliver(*c, ack);
    }

    // Completes the write whose header was acknowledged earlier. parseSerial() has already checked
    // the frame's length and contents.
    void answerSerialData(const ConnectionPtr &c, const std::uint8_t *frame, std::size_t frameLength)
    {
        c->awaitingData = false;
        const Header header = c->pendingWrite;
        record(c->kind, Direction::In, frame, frameLength);
        std::vector<std::uint8_t> unused;
        // Three bytes precede the data and two follow it: a 21-byte frame carries 16.
        const Answer answer = answerFor(c, header, frame + 3, frameLength - 5, unused);
        std::vector<std::uint8_t> reply(vemlink::kReplySize);
        vemlink::encodeSerialReply(replyMachine(), answer.status, answer.value, reply.data());
        send(c, std::move(reply), true);
    }

    // Takes one command line up to its carriage return. False means the line is still incomplete
    // and its bytes stay in the buffer; true means `pos` has moved past it, also when it was
    // blank.
    bool parseModemLine(const ConnectionPtr &c, std::size_t &pos)
    {
        auto &in = c->in;
        const auto cr = std::find(in.begin() + static_cast<std::ptrdiff_t>(pos), in.end(), '\r');
        if (cr == in.end())
            return false;
        std::string line(in.begin() + static_cast<std::ptrdiff_t>(pos), cr);
        pos = static_cast<std::size_t>(cr - in.begin()) + 1;
        // For a line of nothing but blanks the search finds no position and the whole line is
        // erased.
        line.erase(0, line.find_first_not_of(" \n"));
        if (line.empty())
            return true;
        atCommands.push_back(line);
        // Commands are compared in upper case, but atCommands() and the echo keep the text as it
        // was sent.
        std::string upper = line;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
        std::string answer;
        if (upper == "ATE0")
            c->echo = false;
        if (upper == "ATE1")
            c->echo = true;
        // The echo setting has already changed here, so ATE0 itself is not echoed while ATE1 is.
        if (c->echo)
            answer = line + "\r";
        // Any dial string connects, whatever number follows. Bytes behind this line are then
        // parsed as frames.
        if (upper.rfind("ATD", 0) == 0) {
            answer += "\r\nCONNECT 38400\r\n";
            c->dataMode = true;
        } else {
            answer += "\r\nOK\r\n";
        }
        // Modem answers go straight to the line: the faults do not touch them and frames() does
        // not list them.
        deliver(*c, std::vector<std::uint8_t>(answer.begin(), answer.end()));
        return true;
    }

    // A small state machine over the buffered bytes: AT commands while a modem line is not in data
    // mode, a data frame while a write is open, and headers otherwise. It stops at the first
    // incomplete item and leaves it for the next read.
    void parseSerial(const ConnectionPtr &c)
    {
        auto &in = c->in;
        std::size_t pos = 0;
        while (pos < in.size()) {
            // A modem line that was hung up: a new call begins with AT commands again.
            if (c->modem && (!c->dataMode || (in.size() - pos >= 2 && in[pos] == 'A' && in[pos + 1] == 'T'))) {
                // Covers the "AT" that arrives in data mode: the line goes back to commands until
                // the next dial.
                c->dataMode = false;
                if (!parseModemLine(c, pos))
                    break;
                continue;
            }
            if (c->awaitingData) {
                // The length comes from the acknowledged header; 16 data bytes make a frame of 21.
                const std::size_t frameLength = c->pendingWrite.length + 5u;
                if (in.size() - pos < frameLength)
                    break;
                if (vemlink::checkSerialDataFrame(in.data() + pos, frameLength, model.machine)) {
                    answerSerialData(c, in.data() + pos, frameLength);
                    pos += frameLength;
                    continue;
                }
                c->awaitingData = false; // no valid frame: look for the next header
            }
            if (in[pos] != 0x55) {
                ++pos;
                continue;
            }
            if (in.size() - pos < vemlink::kHeaderSize)
                break;
            const auto header = vemlink::decodeSerialHeader(in.data() + pos, in.size() - pos);
            // Moves on by one byte only, because the real header may begin inside the bytes that
            // failed to decode.
            if (!header) {
                ++pos;
                continue;
            }
            const std::uint8_t *raw = in.data() + pos;
            pos += vemlink::kHeaderSize;
            // Handled ahead of acceptHeader(), so it gets no answer, uses up no fault and is
            // missing from headers().
            if (header->machine == 0xAA && header->command == 0xAA) {
                record(c->kind, Direction::In, raw, vemlink::kHeaderSize); // wake-up burst
                continue;
            }
            if (acceptHeader(c, *header, raw))
                answerSerialHeader(c, *header);
        }
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::min(pos, in.size())));
    }

    // ---- the loop

    void acceptTcp()
    {
        // Takes every waiting connection; the listener is non-blocking, so the failing accept ends
        // the round.
        while (true) {
            const int fd = ::accept4(tcpListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // Without this the system may hold back a small reply to merge it with later data,
            // which would blur the delays and split answers.
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto c = std::make_shared<Connection>();
            c->kind = LinkKind::Tcp;
            c->fd = fd;
            connections.push_back(c);
        }
    }

    // Each sender address and port keeps its own Connection until stop(), so a sign-on or a
    // transfer under way carries over from one datagram to the next.
    void readUdp()
    {
        std::vector<std::uint8_t> buffer(kReadChunk);
        while (true) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n =
                ::recvfrom(udpFd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &size);
            if (n <= 0)
                return;
            const std::string key = std::to_string(from.sin_addr.s_addr) + ":" + std::to_string(from.sin_port);
            auto &c = udpPeers[key];
            if (!c) {
                c = std::make_shared<Connection>();
                c->kind = LinkKind::Udp;
                c->fd = udpFd;
                c->peer = from;
            }
            // A datagram stands for itself: the buffer is replaced, and an unfinished frame is not
            // completed by the next one.
            c->in.assign(buffer.begin(), buffer.begin() + n);
            parseNetwork(c);
            c->in.clear();
        }
    }

    void readConnection(const ConnectionPtr &c)
    {
        std::uint8_t buffer[kReadChunk];
        while (!c->closed) {
            const ssize_t n = ::read(c->fd, buffer, sizeof buffer);
            if (n > 0) {
                c->in.insert(c->in.end(), buffer, buffer + n);
                continue;
            }
            // A read of 0 bytes means the peer has closed a TCP connection. Other results end the
            // round and leave the connection as it is.
            if (n == 0 && c->kind == LinkKind::Tcp)
                closeConnection(*c);
            break;
        }
        if (c->closed)
            return;
        if (c->kind == LinkKind::Serial)
            parseSerial(c);
        else
            parseNetwork(c);
    }

    // Holds the lock throughout except during poll(), so a public call sees the state between two
    // rounds and never in the middle of an answer.
    void loop()
    {
        std::unique_lock lock(mutex);
        while (running) {
            std::vector<pollfd> fds;
            // Runs parallel to fds from index `fixed` on. The shared pointers keep the entries
            // alive, and connections accepted in this round are polled in the next.
            std::vector<ConnectionPtr> polled;
            fds.push_back({wakeRead, POLLIN, 0});
            if (tcpListen >= 0)
                fds.push_back({tcpListen, POLLIN, 0});
            if (udpFd >= 0)
                fds.push_back({udpFd, POLLIN, 0});
            const std::size_t fixed = fds.size();
            for (auto &c : connections) {
                if (!c->closed) {
                    fds.push_back({c->fd, POLLIN, 0});
                    polled.push_back(c);
                }
            }
            const int timeout = pollTimeout();
            lock.unlock();
            ::poll(fds.data(), fds.size(), timeout);
            lock.lock();
            // stop() may have cleared the flag while the lock was free.
            if (!running)
                break;
            if (fds[0].revents) {
                char scratch[64];
                // Empties the pipe, because a byte left in it would make each following poll
                // return at once.
                while (::read(wakeRead, scratch, sizeof scratch) > 0) {
                }
            }
            for (std::size_t i = 1; i < fixed; ++i) {
                if (!fds[i].revents)
                    continue;
                if (fds[i].fd == tcpListen)
                    acceptTcp();
                else
                    readUdp();
            }
            for (std::size_t i = 0; i < polled.size(); ++i)
                if (fds[fixed + i].revents)
                    readConnection(polled[i]);
            // Runs after the reads, so an answer queued in this round that is already due leaves
            // without another poll.
            flushPending();
            // A closed connection is kept while answers for it are queued; deliver() discards
            // those when they fall due, and a later round removes the entry.
            connections.erase(std::remove_if(connections.begin(), connections.end(),
                                             [&](const ConnectionPtr &c) { return c->closed && !hasPendingFor(c); }),
                              connections.end());
        }
    }

    std::mutex &mutex;
    TerminalModel &model;
    std::thread thread;
    // Changed and read under the mutex once the thread runs.
    bool running = false;
    int wakeRead = -1;
    int wakeWrite = -1;
    int tcpListen = -1;
    int udpFd = -1;
    std::vector<ConnectionPtr> connections;
    std::map<std::string, ConnectionPtr> udpPeers;
    std::vector<Pending> pending;
    Faults faults;
    bool recording = true;
    bool trace = false;
    std::vector<FrameRecord> frames;
    std::vector<HeaderRecord> headers;
    std::vector<std::string> atCommands;
};

Emulator::Emulator() : m_impl(std::make_unique<Impl>(m_mutex, m_model)) {}

Emulator::~Emulator()
{
    // Ends the thread while the mutex and the model it uses still exist.
    m_impl->stop();
}

namespace {

// A socket bound to the dotted IPv4 address and port (0: any free port); -1 when it
// cannot be had.
int bindTo(int type, const std::string &dotted, std::uint16_t port, std::uint16_t &bound)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, dotted.c_str(), &address.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Lets a fixed port be bound again soon after a stop(), while old TCP connections still linger
    // in the system.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t size = sizeof address;
    // getsockname() writes the real port back into `address`, which is how a request for port 0
    // learns the one it was given.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 16) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return fd;
}

} // namespace

// Opens the socket without the lock and swaps it in under it. A second call replaces the earlier
// listener but keeps the connections it accepted. 0 can only mean failure, since a bound port is
// never 0.
std::uint16_t Emulator::listenTcp(std::uint16_t port, const std::string &address)
{
    std::uint16_t bound = 0;
    const int fd = bindTo(SOCK_STREAM, address, port, bound);
    if (fd < 0)
        return 0;
    {
        std::lock_guard guard(m_mutex);
        if (m_impl->tcpListen >= 0)
            ::close(m_impl->tcpListen);
        m_impl->tcpListen = fd;
    }
    m_impl->start();
    // A thread that is already running polls an older descriptor list and would notice the new
    // socket only after its timeout.
    m_impl->wake();
    return bound;
}

std::uint16_t Emulator::listenUdp(std::uint16_t port, const std::string &address)
{
    std::uint16_t bound = 0;
    const int fd = bindTo(SOCK_DGRAM, address, port, bound);
    if (fd < 0)
        return 0;
    {
        std::lock_guard guard(m_mutex);
        if (m_impl->udpFd >= 0)
            ::close(m_impl->udpFd);
        m_impl->udpFd = fd;
    }
    m_impl->start();
    m_impl->wake();
    return bound;
}

// Creates a pseudo-terminal, keeps the master side for the loop and returns the path of the far
// end for the link to open. Each call adds another line.
std::string Emulator::openSerial(bool modem)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return {};
    }
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return {};
    }
    // Holding the far end open keeps the line up between the link's opens and closes.
    const int keep = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keep < 0) {
        ::close(master);
        return {};
    }
    // Raw mode switches off echo, line editing and newline translation, which would send frames
    // back and alter their bytes.
    termios tio{};
    ::tcgetattr(keep, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(keep, TCSANOW, &tio);
    // The loop reads until nothing is left, so a blocking master would stall it with the lock
    // held.
    setNonBlocking(master);
    auto c = std::make_shared<Impl::Connection>();
    c->kind = LinkKind::Serial;
    c->fd = master;
    c->keepFd = keep;
    c->modem = modem;
    // A plain line carries frames from the start; a modem line has to be dialled first.
    c->dataMode = !modem;
    {
        std::lock_guard guard(m_mutex);
        m_impl->connections.push_back(c);
    }
    m_impl->start();
    m_impl->wake();
    return name;
}

// Closes all links. The recorded frames, headers and AT commands stay readable, and links can be
// opened again afterwards.
void Emulator::stop()
{
    m_impl->stop();
}

void Emulator::setFaults(const Faults &faults)
{
    std::lock_guard guard(m_mutex);
    m_impl->faults = faults;
}

// The counts are those still left, since the thread lowers them as faults are applied.
Faults Emulator::faults() const
{
    std::lock_guard guard(m_mutex);
    return m_impl->faults;
}

void Emulator::setRecording(bool on)
{
    std::lock_guard guard(m_mutex);
    m_impl->recording = on;
}

// Returns a copy, because the thread may go on appending after the lock is released.
std::vector<FrameRecord> Emulator::frames() const
{
    std::lock_guard guard(m_mutex);
    return m_impl->frames;
}

std::vector<HeaderRecord> Emulator::headers() const
{
    std::lock_guard guard(m_mutex);
    return m_impl->headers;
}

std::vector<std::string> Emulator::atCommands() const
{
    std::lock_guard guard(m_mutex);
    return m_impl->atCommands;
}

void Emulator::clearLog()
{
    std::lock_guard guard(m_mutex);
    m_impl->frames.clear();
    m_impl->headers.clear();
    m_impl->atCommands.clear();
}

void Emulator::setTrace(bool on)
{
    std::lock_guard guard(m_mutex);
    m_impl->trace = on;
}

// ---- real-time punches

namespace {

std::uint32_t ipv4Number(const std::string &dotted)
{
    in_addr address{};
    if (::inet_pton(AF_INET, dotted.c_str(), &address) != 1)
        return 0;
    return ntohl(address.s_addr);
}

// Bytes a line may carry before a datagram: never the marker's first byte.
std::vector<std::uint8_t> noise(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The pattern repeats every 15 bytes: the first is 0x11 + 7 = 0x18, and the fifteenth,
        // 0xFF + 7, wraps to 0x06.
        bytes[i] = static_cast<std::uint8_t>(0x11 * (i % 15 + 1) + 7);
        if (bytes[i] == 0x33)
            bytes[i] = 0x34;
    }
    return bytes;
}

} // namespace

// The new socket is opened before the old one is given up, so after a failure the previous sender
// and settings stay in use.
bool Emulator::startRealTime(const RealTimeSettings &settings)
{
    std::lock_guard guard(m_realTimeMutex);
    auto sender = std::make_unique<velmor::selvaro::GLogSender>(settings.fromAddress);
    if (!sender->isOpen())
        return false;
    m_sender = std::move(sender);
    m_realTime = settings;
    return true;
}

bool Emulator::realTimeStarted() const
{
    std::lock_guard guard(m_realTimeMutex);
    return m_sender != nullptr;
}

std::uint16_t Emulator::realTimePort() const
{
    std::lock_guard guard(m_realTimeMutex);
    return m_sender ? m_sender->localPort() : 0;
}

bool Emulator::sendRealTimePunches(std::span<const velmor::selvaro::GLogPunch> punches)
{
    // Read before the real-time lock is taken, so the two mutexes are not held together and cannot
    // block each other.
    const std::uint8_t machine = withModel([](TerminalModel &m) { return m.machine; });
    std::lock_guard guard(m_realTimeMutex);
    if (!m_sender)
        return false;
    std::vector<velmor::selvaro::GLogPunch> records(punches.begin(), punches.end());
    for (auto &r : records) {
        // Address and port are filled in together; a record that names its own terminal address
        // keeps the port it came with.
        if (r.deviceAddress == 0) {
            r.deviceAddress = ipv4Number(m_realTime.fromAddress);
            r.devicePort = m_sender->localPort();
        }
        if (r.deviceId == 0)
            r.deviceId = machine;
        if (r.serialNumber.empty())
            r.serialNumber = m_realTime.serialNumber;
    }
    std::vector<std::uint8_t> datagram = noise(m_realTime.noiseBytes);
    const auto body = velmor::selvaro::buildGLogDatagram(records, m_realTime.ackFlag);
    datagram.insert(datagram.end(), body.begin(), body.end());
    return m_sender->send(datagram, m_realTime.address, m_realTime.port);
}

// The punch is stored first and stays in the log even when sending fails. With real-time sending
// off, storing it is enough for true.
bool Emulator::punch(std::uint32_t enrolNumber, int verifyMode, int inOutMode, int year, int month, int day,
                     int hour, int minute, int second)
{
    withModel([&](TerminalModel &m) {
        m.addAttendance(enrolNumber, verifyMode, inOutMode, year, month, day, hour, minute, second);
    });
    if (!realTimeStarted())
        return true;
    velmor::selvaro::GLogPunch record;
    record.enrollNumber = enrolNumber;
    record.verifyMode = static_cast<std::uint8_t>(verifyMode);
    record.inOutMode = static_cast<std::uint8_t>(inOutMode);
    record.year = year;
    record.month = month;
    record.day = day;
    record.hour = hour;
    record.minute = minute;
    record.second = second;
    return sendRealTimePunches(std::span(&record, 1));
}

// Holds the real-time lock for the whole wait, so other real-time calls can be delayed by up to
// the timeout; the link thread is not affected.
std::optional<velmor::selvaro::ReceivedReply> Emulator::awaitRealTimeReply(int timeoutMs)
{
    std::lock_guard guard(m_realTimeMutex);
    if (!m_sender)
        return std::nullopt;
    return m_sender->receive(timeoutMs);
}

std::string describeFrame(const FrameRecord &frame)
{
    std::ostringstream text;
    text << (frame.link == LinkKind::Tcp ? "tcp" : frame.link == LinkKind::Udp ? "udp" : "serial")
         << (frame.direction == Direction::In ? " <" : " >");
    // Masks only incoming frames that start with 55 AA and carry the sign-on command in byte 3;
    // bytes 4 to 7, the parameter, are then printed as asterisks.
    const bool signOn = frame.direction == Direction::In && frame.bytes.size() >= vemlink::kHeaderSize &&
                        frame.bytes[0] == 0x55 && frame.bytes[1] == 0xAA && frame.bytes[3] == kCmdSignOn;
    // At most 48 bytes are printed; a frame of 100 bytes ends with its total, "... (100 bytes)".
    const std::size_t shown = std::min<std::size_t>(frame.bytes.size(), 48);
    for (std::size_t i = 0; i < shown; ++i) {
        char hex[4];
        const bool masked = signOn && i >= 4 && i < 8;
        std::snprintf(hex, sizeof hex, "%02X", frame.bytes[i]);
        text << ' ' << (masked ? "**" : hex);
    }
    if (frame.bytes.size() > shown)
        text << " ... (" << frame.bytes.size() << " bytes)";
    return text.str();
}

} // namespace qwterm
