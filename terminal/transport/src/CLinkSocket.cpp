/*
 * Carries bytes between the host and one terminal over a non-blocking IPv4 socket, TCP or UDP, and
 * keeps a locked map of open sockets that is worked through when the library exits. An open call
 * has to succeed first; send and receive then rely on waitReady, which polls in slices and runs
 * the pump hook between them. A pumped message may call back into the same object, so the busy
 * flag and the descriptor act as shared signals. They turn nested transfers away, and a nested
 * close resets both so that the outer wait ends.
 */
#include "CLinkSocket.h"

#include "WaitClock.h"
#include "vemlink/LinkHooks.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace vemlink {

namespace {

// The map holds plain pointers and owns nothing, so a socket has to be unregistered before it is
// destroyed. Its key is the address text given to the open call, which is empty for a broadcasting
// UDP link.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::string, CLinkSocket *> sockets{10};
};

// Never destroyed, so that link objects that outlive the library's exit can still
// unregister safely.
Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}

// A static object whose destructor runs at program exit or library unload; the registry is still
// usable then because it is never destroyed.
struct LibraryExit {
    ~LibraryExit() { CLinkApp::closeAll(); }
} g_libraryExit;

// Marks the busy flag for one operation and clears it on every way out.
class BusyScope {
public:
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
};

} // namespace

void CLinkApp::registerSocket(const std::string &address, CLinkSocket *socket)
{
    std::lock_guard guard(registry().lock);
    registry().sockets[address] = socket;
}

// The pointer is compared as well as the address: when a later socket has taken over the entry for
// the same address, the earlier one must not remove it.
void CLinkApp::unregisterSocket(const std::string &address, CLinkSocket *socket)
{
    std::lock_guard guard(registry().lock);
    auto it = registry().sockets.find(address);
    if (it != registry().sockets.end() && it->second == socket)
        registry().sockets.erase(it);
}

// The map is swapped out under the lock and the sockets are closed after its release, because each
// close pauses and would otherwise keep other threads out of the registry meanwhile.
void CLinkApp::closeAll()
{
    std::unordered_map<std::string, CLinkSocket *> open;
    {
        std::lock_guard guard(registry().lock);
        open.swap(registry().sockets);
    }
    for (auto &[address, socket] : open)
        socket->close();
}

CLinkSocket::CLinkSocket(const LinkTimings &timings) : m_timings(timings) {}

// Closes the descriptor directly instead of through close(), which would add the pause after
// closing.
CLinkSocket::~CLinkSocket()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }
}

// Must directly follow the failing call: errno is saved first because ::close may overwrite it.
// The fixed result 0 lets the open methods end with "return fail()".
int CLinkSocket::fail()
{
    m_lastError = errno;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    return 0;
}

int CLinkSocket::tcpConnect(const char *address, int port, int timeoutMs)
{
    close();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton returns 1 only for a valid dotted address, so a host name such as "localhost" ends
    // here with EINVAL, before a socket exists.
    if (address == nullptr || inet_pton(AF_INET, address, &peer.sin_addr) != 1) {
        m_lastError = EINVAL;
        return 0;
    }
    const Deadline deadline(timeoutMs);
    // Non-blocking mode lets connect return at once with EINPROGRESS, so that the wait can be
    // sliced; SOCK_CLOEXEC keeps the descriptor out of programs the host starts.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return fail();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        return fail();
    // Lingering is off, so ::close returns at once and the system delivers unsent data in the
    // background.
    linger noLinger{0, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    // Sends small frames immediately instead of holding them back to be merged with later ones.
    int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS)
            return fail();
        while (true) {
            pollfd p{m_fd, POLLOUT, 0};
            // The shorter time wins: with 10 ms slices and 4 ms left, the poll waits 4 ms.
            const int ready = ::poll(&p, 1, std::min(m_timings.waitSliceMs, deadline.remainingMs()));
            if (ready > 0)
                break;
            if (ready < 0 && errno != EINTR)
                return fail();
            if (deadline.passed()) {
                errno = ETIMEDOUT;
                return fail();
            }
            runPumpHook();
        }
        // A socket also turns writable when the connection attempt has failed, so SO_ERROR has to
        // tell the two cases apart.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            errno = error ? error : errno;
            return fail();
        }
    }
    m_address = address;
    m_port = static_cast<std::uint16_t>(port);
    m_peer = peer;
    m_udp = false;
    return 1;
}

// Nothing is exchanged with the terminal here, so success only means that the local socket is
// ready. A null address is treated like an empty one.
int CLinkSocket::udpOpen(const char *address, int port)
{
    close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return fail();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        return fail();
    int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    m_address = address ? address : "";
    m_port = static_cast<std::uint16_t>(port);
    // Only family and port are known yet; send() fills in the IP address.
    m_peer = sockaddr_in{};
    m_peer.sin_family = AF_INET;
    m_peer.sin_port = htons(m_port);
    m_udp = true;
    return 1;
}

// Gives one of three outcomes for the caller's operation, which must have set the busy flag. The
// poll comes before the deadline check, so even a limit of 0 gets one look at the socket.
CLinkSocket::Ready CLinkSocket::waitReady(short events, int limitMs)
{
    const Deadline deadline(limitMs);
    while (true) {
        if (!m_busy || m_fd < 0)
            return Ready::Failed; // closed by a message handled meanwhile
        pollfd p{m_fd, events, 0};
        const int ready = ::poll(&p, 1, std::min(m_timings.waitSliceMs, deadline.remainingMs()));
        // An error flag together with the wanted event still counts as ready: the following read
        // or write then gets the remaining data or the error itself.
        if (ready > 0)
            return (p.revents & (POLLERR | POLLNVAL)) && !(p.revents & events) ? Ready::Failed : Ready::Yes;
        if (ready < 0 && errno != EINTR)
            return Ready::Failed;
        if (deadline.passed())
            return Ready::TimedOut;
        runPumpHook();
    }
}

// Over TCP the limit covers the whole buffer, not each piece: if the system takes 600 of 1000
// bytes, the loop waits for room and sends the other 400 within the time left. A failure returns 0
// even when part of the data has gone out.
int CLinkSocket::send(const std::uint8_t *data, std::size_t length, int limitMs)
{
    if (m_busy || m_fd < 0)
        return 0;
    BusyScope busy(m_busy);
    if (m_udp) {
        sockaddr_in to = m_peer;
        if (m_address.empty()) {
            to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        } else if (inet_pton(AF_INET, m_address.c_str(), &to.sin_addr) != 1) {
            char name[256] = {};
            std::memcpy(name, m_address.data(), std::min(m_address.size(), sizeof name - 1));
            if (!hostLookup(name) || inet_pton(AF_INET, name, &to.sin_addr) != 1)
                return 0;
        }
        // Stored before sending, because receive() compares the sender of each datagram with this
        // address and port.
        m_peer = to;
        const ssize_t n = ::sendto(m_fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&to), sizeof to);
        if (n < 0)
            m_lastError = errno;
        return n == static_cast<ssize_t>(length) ? static_cast<int>(n) : 0;
    }
    const Deadline deadline(limitMs);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::send(m_fd, data + done, length - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A full send buffer or an interrupting signal is no failure; the loop waits for room and
        // tries again.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_lastError = errno;
            return 0;
        }
        if (waitReady(POLLOUT, deadline.remainingMs()) != Ready::Yes)
            return 0;
    }
    return static_cast<int>(done);
}

// Callers depend on the difference between 0 and -1: after 0 they may go on waiting, after -1 the
// socket gives nothing more to this operation.
int CLinkSocket::receive(std::uint8_t *buffer, std::size_t size, int limitMs)
{
    if (m_busy || m_fd < 0)
        return -1;
    BusyScope busy(m_busy);
    const Ready ready = waitReady(POLLIN, limitMs);
    if (ready == Ready::TimedOut)
        return 0;
    if (ready == Ready::Failed || m_fd < 0)
        return -1;
    if (m_udp) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, size, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (n < 0) {
            m_lastError = errno;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
        }
        // Only the terminal's own address and port count as an answer.
        if (from.sin_addr.s_addr != m_peer.sin_addr.s_addr || from.sin_port != m_peer.sin_port)
            return 0;
        return static_cast<int>(n);
    }
    const ssize_t n = ::recv(m_fd, buffer, size, 0);
    if (n > 0)
        return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    // A result of 0 is an orderly close by the peer and sets no errno, so ECONNRESET is recorded
    // in its place.
    m_lastError = n == 0 ? ECONNRESET : errno;
    return -1; // the terminal closed the connection
}

void CLinkSocket::drain()
{
    if (m_busy || m_fd < 0)
        return;
    std::uint8_t scratch[4096];
    // The limit of 64 reads, at most 262144 bytes, keeps a peer that sends without pause from
    // holding the caller here.
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n <= 0)
            return;
    }
}

// Does nothing on a closed socket. The descriptor and busy flag are reset before the pause, and
// waitReady checks both after each pump call.
void CLinkSocket::close()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_fd = -1;
        m_busy = false;
        pauseMs(m_timings.socketClosePauseMs);
    }
}

// The lookup blocks without running the pump hook. The buffer is touched only after full success,
// and then all 256 bytes are rewritten, so a smaller one would be overrun.
int CLinkSocket::hostLookup(char *name)
{
    if (name == nullptr)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return 0;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted) != nullptr;
    ::freeaddrinfo(found);
    if (!ok)
        return 0;
    std::memset(name, 0, 256);
    std::memcpy(name, dotted, strnlen(dotted, sizeof dotted));
    return 1;
}

} // namespace vemlink
