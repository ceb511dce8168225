// ZK packets: one datagram decoded whole, and a TCP stream cut into pieces as the socket
// delivers them, which gives the packets a scan of the whole stream finds, in a buffer
// that grows with what has arrived, never with what a prefix announces.

#include "FuzzTarget.h"
#include "ZkWholeStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::zk;
    velmor::fuzz::FuzzInput input(data, size);
    const std::size_t piece = 1 + input.byte() % 64;
    const std::vector<std::uint8_t> bytes = input.rest();
    Packet packet;
    decodePacket(bytes.data(), bytes.size(), packet);

    const velmor::fuzz::WholeStream whole = velmor::fuzz::decodeWholeStream(bytes.data(), bytes.size());
    TcpFrameReader reader;
    std::size_t got = 0;
    std::size_t fed = 0;
    for (std::size_t at = 0; at < bytes.size() && !reader.broken(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        if (at % 2)
            reader.feed(bytes.data() + at, n);
        else {
            std::memcpy(reader.reserve(n), bytes.data() + at, n);
            reader.commit(n);
        }
        fed += n;
        if (reader.capacity() > 2 * (fed + piece) + 64)
            std::abort(); // room for more than has arrived
        velmor::fuzz::drainPackets(reader, whole, got);
    }
    velmor::fuzz::expectWholeStream(reader, whole, got);
    return 0;
}
