/*
 * Plays a terminal on the network: the constructor binds one IPv4 UDP socket, send() passes
 * ready-made datagrams through it, and receive() waits on the same socket for an answer. When
 * construction fails the descriptor stays -1, and both calls then fail without touching the
 * network.
 */
#include "GLogSender.h"

#include "GLogDatagram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::selvaro {

namespace {

bool toSocketAddress(const std::string &address, std::uint16_t port, sockaddr_in &out)
{
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    // Only a dotted numeric address is accepted; a host name makes this false.
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

} // namespace

GLogSender::GLogSender(const std::string &localAddress, std::uint16_t localPort)
{
    sockaddr_in local{};
    if (!toSocketAddress(localAddress, localPort, local))
        return;
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    socklen_t size = sizeof local;
    // getsockname overwrites the requested port with the bound one, which is how port 0 turns into
    // a real number.
    if (bind(m_socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0
        || getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &size) != 0) {
        ::close(m_socket);
        // Keeps the destructor from closing the descriptor a second time.
        m_socket = -1;
        return;
    }
    m_localPort = ntohs(local.sin_port);
}

GLogSender::~GLogSender()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool GLogSender::send(std::span<const std::uint8_t> datagram, const std::string &address, std::uint16_t port)
{
    sockaddr_in target{};
    if (m_socket < 0 || !toSocketAddress(address, port, target))
        return false;
    const ssize_t sent = sendto(m_socket, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr *>(&target), sizeof target);
    return sent == static_cast<ssize_t>(datagram.size());
}

std::optional<ReceivedReply> GLogSender::receive(int timeoutMs)
{
    if (m_socket < 0)
        return std::nullopt;
    pollfd fd{m_socket, POLLIN, 0};
    int ready;
    // A signal that interrupts the wait is no timeout, so poll starts again with the full
    // timeoutMs.
    do {
        ready = poll(&fd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return std::nullopt;
    ReceivedReply reply;
    reply.bytes.resize(kGLogMaxDatagram);
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    // Readiness does not guarantee a datagram, so the read must not block beyond the timeout.
    const ssize_t got = recvfrom(m_socket, reply.bytes.data(), reply.bytes.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr *>(&sender), &size);
    // Zero is a valid result: an empty datagram gives a reply without bytes.
    if (got < 0)
        return std::nullopt;
    reply.bytes.resize(static_cast<std::size_t>(got));
    // dottedAddress expects the first address part in the top byte, hence the conversion from
    // network order.
    reply.senderAddress = dottedAddress(ntohl(sender.sin_addr.s_addr));
    reply.senderPort = ntohs(sender.sin_port);
    return reply;
}

} // namespace velmor::selvaro
