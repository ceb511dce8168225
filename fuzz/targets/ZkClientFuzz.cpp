// The ZK client over its TCP channel against a terminal that answers with the input: a
// script of answers, one per request the client sends, each a frame count and the frames
// (command, data length and data, all little-endian) that go back with the request's
// reply number. The client connects, reads the user and attendance sets, a template, the
// status block, the clock and an option, and says goodbye.

#include "FuzzTarget.h"
#include "ZkSession.h"
#include "zkwire/ZkClient.h"
#include "zkwire/ZkCodes.h"
#include "zkwire/ZkFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace velmor::zk;

constexpr std::uint16_t kSession = 0x5A5A;

// A listening socket on the loopback address, for the life of the process.
int listener(std::uint16_t &port)
{
    static std::uint16_t boundPort = 0;
    static const int fd = [] {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(s, 4) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return -1;
        boundPort = ntohs(address.sin_port);
        return s;
    }();
    port = boundPort;
    return fd;
}

// Answers each request of one connection with the next answer of the script.
void serve(int listening, std::vector<std::uint8_t> script)
{
    pollfd waiting{listening, POLLIN, 0};
    if (::poll(&waiting, 1, 2000) != 1)
        return;
    const int fd = ::accept(listening, nullptr, nullptr);
    if (fd < 0)
        return;
    velmor::fuzz::FuzzInput answers(script.data(), script.size());
    std::size_t left = script.size();
    std::size_t used = 0;
    TcpFrameReader reader;
    std::uint8_t buffer[4096];
    while (used < left) {
        Packet request;
        while (reader.nextPacket(request) != DecodeStatus::Ok) {
            pollfd readable{fd, POLLIN, 0};
            const ssize_t n = ::poll(&readable, 1, 2000) == 1 ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
            if (n <= 0 || reader.broken()) {
                ::close(fd);
                return;
            }
            reader.feed(buffer, static_cast<std::size_t>(n));
        }
        if (request.command >= 2000 && request.command < 5000)
            continue; // the client's acknowledgement of an event
        const std::size_t frames = answers.byte();
        ++used;
        for (std::size_t i = 0; i < frames && used < left; ++i) {
            Packet answer;
            answer.command = static_cast<std::uint16_t>(answers.byte() | answers.byte() << 8);
            std::size_t length = static_cast<std::size_t>(answers.byte() | answers.byte() << 8);
            used += 4;
            length = std::min(length, left - std::min(used, left));
            for (std::size_t k = 0; k < length; ++k)
                answer.data.push_back(answers.byte());
            used += length;
            answer.session = kSession;
            answer.reply = request.reply;
            const Bytes frame = encodeTcpFrame(answer);
            if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
                ::close(fd);
                return;
            }
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::uint16_t port = 0;
    const int listening = listener(port);
    if (listening < 0)
        return 0;
    std::thread terminal(serve, listening, std::vector<std::uint8_t>(data, data + size));
    ZkClient client;
    client.settings().chunkSize = 1024;
    velmor::fuzz::runZkSession(client, port);
    terminal.join();
    return 0;
}
