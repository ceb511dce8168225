// The ZK client over its UDP channel against a terminal that answers with the input: a
// script of answers, one per request datagram the client sends, each a datagram count
// and the datagrams. A datagram is a packet (command, data length and data, all
// little-endian) encoded with the request's reply number and the session, or, when its
// first byte is odd, raw bytes sent as they are (bad checksums, cut or oversized
// datagrams). The client connects, reads the user and attendance sets in chunks, a
// template, the status block, the clock and an option, and says goodbye.

#include "FuzzTarget.h"
#include "ZkSession.h"
#include "zkwire/ZkClient.h"
#include "zkwire/ZkCodes.h"
#include "zkwire/ZkFrame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace velmor::zk;

constexpr std::uint16_t kSession = 0x5A5A;

// A fresh datagram socket on the loopback address for each input, so no datagram of an
// earlier run is left waiting.
int terminalSocket(std::uint16_t &port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    port = ntohs(address.sin_port);
    return s;
}

// Answers each request datagram with the next answer of the script, to where it came from,
// until the script is used up or the client is done (a byte on `done`). The socket is then
// closed, so a further request is refused at once instead of waiting out its time-out.
void serveThenClose(int fd, int done, std::vector<std::uint8_t> script);

void serve(int fd, int done, std::vector<std::uint8_t> script)
{
    velmor::fuzz::FuzzInput answers(script.data(), script.size());
    const std::size_t left = script.size();
    std::size_t used = 0;
    std::uint8_t buffer[65536];
    while (used < left) {
        pollfd readable[2] = {{fd, POLLIN, 0}, {done, POLLIN, 0}};
        if (::poll(readable, 2, 2000) < 1 || readable[1].revents != 0 || !(readable[0].revents & POLLIN))
            return;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n <= 0)
            return;
        Packet request;
        if (decodePacket(buffer, static_cast<std::size_t>(n), request) != DecodeStatus::Ok)
            continue;
        if (request.command >= 2000 && request.command < 5000)
            continue; // the client's acknowledgement of an event
        if (request.command == cmd::EXIT) {
            Packet bye;
            bye.command = reply::ACK_OK;
            bye.session = kSession;
            bye.reply = request.reply;
            const Bytes frame = encodePacket(bye);
            ::sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr *>(&from), fromLength);
            return;
        }
        const std::size_t datagrams = answers.byte();
        ++used;
        for (std::size_t i = 0; i < datagrams && used < left; ++i) {
            const std::uint8_t kind = answers.byte();
            Bytes datagram;
            Packet answer;
            answer.command = static_cast<std::uint16_t>(answers.byte() | answers.byte() << 8);
            std::size_t length = static_cast<std::size_t>(answers.byte() | answers.byte() << 8);
            used += 5;
            length = std::min(length, left - std::min(used, left));
            for (std::size_t k = 0; k < length; ++k)
                answer.data.push_back(answers.byte());
            used += length;
            if (kind & 1) {
                datagram = answer.data;
            } else {
                answer.session = kSession;
                answer.reply = request.reply;
                datagram = encodePacket(answer);
            }
            ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&from), fromLength);
        }
    }
}

void serveThenClose(int fd, int done, std::vector<std::uint8_t> script)
{
    serve(fd, done, std::move(script));
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::uint16_t port = 0;
    const int fd = terminalSocket(port);
    if (fd < 0)
        return 0;
    int done[2];
    if (::pipe(done) != 0) {
        ::close(fd);
        return 0;
    }
    std::thread terminal(serveThenClose, fd, done[0], std::vector<std::uint8_t>(data, data + size));
    {
        ZkClient client;
        client.settings().transport = Transport::Udp;
        client.settings().udpChunkSize = 1024;
        velmor::fuzz::runZkSession(client, port);
    }
    const char bye = 1;
    [[maybe_unused]] const ssize_t n = ::write(done[1], &bye, 1);
    terminal.join();
    ::close(done[0]);
    ::close(done[1]);
    return 0;
}
