// ZK packets: one datagram decoded whole, and a TCP stream cut into pieces as the socket
// delivers them.

#include "FuzzTarget.h"
#include "zkwire/ZkFrame.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::zk;
    velmor::fuzz::FuzzInput input(data, size);
    const std::size_t piece = 1 + input.byte() % 64;
    const std::vector<std::uint8_t> bytes = input.rest();
    Packet packet;
    decodePacket(bytes.data(), bytes.size(), packet);

    TcpFrameReader reader;
    for (std::size_t at = 0; at < bytes.size() && !reader.broken(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        if (at % 2)
            reader.feed(bytes.data() + at, n);
        else {
            std::memcpy(reader.reserve(n), bytes.data() + at, n);
            reader.commit(n);
        }
        while (!reader.broken() && reader.nextPacket(packet) != DecodeStatus::TooShort) {
        }
    }
    return 0;
}
