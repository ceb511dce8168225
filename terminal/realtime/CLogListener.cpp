/*
 * Wraps one non-blocking UDP socket that receives datagrams and sends replies from the same port.
 * open() creates and binds it, receive() takes one waiting datagram with its sender, and sendTo()
 * answers. The socket number doubles as the state: below zero means closed, and receive() and
 * sendTo() then fail without a system call. Addresses and ports are in host order outside and
 * converted here.
 */
#include "CLogListener.h"

#include "GLogDatagram.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace velmor::selvaro {

std::string hostIPv4Address()
{
    // The zeroed buffer and the size one short keep the name terminated even if it is cut.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const std::string text = dottedAddress(ntohl(address->sin_addr.s_addr));
    freeaddrinfo(found);
    return text;
}

CLogListener::CLogListener(int port) : m_port(port), m_localAddress(hostIPv4Address()) {}

CLogListener::~CLogListener() { close(); }

bool CLogListener::open()
{
    // Opening again first releases the old socket, which would otherwise leak.
    close();
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    if (setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0
        || bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    return true;
}

void CLogListener::close()
{
    if (m_socket < 0)
        return;
    shutdown(m_socket, SHUT_RDWR);
    ::close(m_socket);
    m_socket = -1;
}

std::optional<ReceivedDatagram> CLogListener::receive()
{
    if (m_socket < 0)
        return std::nullopt;
    ReceivedDatagram datagram;
    datagram.bytes.resize(kGLogMaxDatagram);
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    ssize_t got;
    do {
        // A signal only repeats the call. A longer datagram is cut to the buffer.
        got = recvfrom(m_socket, datagram.bytes.data(), datagram.bytes.size(), 0,
                       reinterpret_cast<sockaddr *>(&sender), &senderSize);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return std::nullopt;
    // An empty datagram gives an empty vector, not nullopt.
    datagram.bytes.resize(static_cast<std::size_t>(got));
    datagram.senderAddress = ntohl(sender.sin_addr.s_addr);
    datagram.senderPort = ntohs(sender.sin_port);
    return datagram;
}

bool CLogListener::sendTo(std::span<const std::uint8_t> bytes, std::uint32_t address, std::uint16_t port)
{
    if (m_socket < 0)
        return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address);
    target.sin_port = htons(port);
    const ssize_t sent = sendto(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr *>(&target), sizeof target);
    return sent == static_cast<ssize_t>(bytes.size());
}

} // namespace velmor::selvaro
