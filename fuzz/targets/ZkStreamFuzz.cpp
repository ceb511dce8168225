// A terminal's TCP stream as the channel reads it: frames, bytes that are no frame, frames
// shorter than a header, frames with a checksum that does not hold and large frames, read
// into reserved room in pieces of random sizes. The packets are those a scan of the whole
// stream finds, and the buffer never holds much more than the largest frame and one read.

#include "FuzzTarget.h"
#include "ZkWholeStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
using namespace velmor::zk;

// The channel asks for this much room for each read.
constexpr std::size_t kRead = 256 * 1024;
constexpr std::size_t kLargestStream = 1024 * 1024;

void append(Bytes &stream, const Bytes &bytes)
{
    stream.insert(stream.end(), bytes.begin(), bytes.end());
}

Bytes prefixOf(std::uint32_t announced)
{
    Bytes prefix(std::begin(kTcpMagic), std::end(kTcpMagic));
    putU32(prefix, announced);
    return prefix;
}

// The stream the input describes, one item per choice byte.
Bytes streamOf(velmor::fuzz::FuzzInput &input)
{
    Bytes stream;
    for (int items = 0; items < 64 && stream.size() < kLargestStream; ++items) {
        const std::uint8_t kind = input.byte();
        const std::uint8_t a = input.byte();
        const std::uint8_t b = input.byte();
        Packet p{static_cast<std::uint16_t>(a | (b << 8)), 0x5A17, a, {}};
        switch (kind % 6) {
        case 0: // a frame with a few bytes of data
            for (int i = 0; i < b % 32; ++i)
                p.data.push_back(input.byte());
            append(stream, encodeTcpFrame(p));
            break;
        case 1: // bytes that are no frame (they may hold a magic's start)
            for (int i = 0; i < 1 + a % 64; ++i)
                stream.push_back(input.byte());
            break;
        case 2: { // a frame shorter than a header
            const std::uint32_t announced = a % kHeaderSize;
            append(stream, prefixOf(announced));
            for (std::uint32_t i = 0; i < announced; ++i)
                stream.push_back(input.byte());
            break;
        }
        case 3: { // a frame whose checksum does not hold
            p.data.assign(b % 16, a);
            Bytes frame = encodeTcpFrame(p);
            frame[kTcpPrefixSize + 2] ^= 0x5A;
            append(stream, frame);
            break;
        }
        case 4: // a large frame, up to 512 KiB (twice the room of a read)
            p.data.assign(std::size_t(a + 1) * std::size_t(b + 1) * 8, static_cast<std::uint8_t>(a ^ b));
            append(stream, encodeTcpFrame(p));
            break;
        default: // the end of the input: the rest as it comes
            if (input.byte() == 0) {
                append(stream, input.rest());
                return stream;
            }
            break;
        }
    }
    return stream;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    velmor::fuzz::FuzzInput input(data, size);
    const std::uint8_t pieces = input.byte();
    std::uint32_t random = 0x9E3779B9u ^ input.byte();
    const Bytes stream = streamOf(input);
    const velmor::fuzz::WholeStream whole = velmor::fuzz::decodeWholeStream(stream.data(), stream.size());
    // Reads of at most 1 to 65 536 bytes, or as much as the room asked for.
    const std::size_t largestRead = pieces >= 17 * 15 ? kRead : std::size_t(1) << (pieces % 17);
    const std::size_t roomBound = std::max(2 * (65544 + kRead), 65544 + kRead + whole.largestFrame);

    TcpFrameReader reader;
    std::size_t got = 0;
    for (std::size_t at = 0; at < stream.size() && !reader.broken();) {
        random = random * 1103515245u + 12345u;
        // At most about 2048 reads, however small the pieces.
        const std::size_t piece = std::max(std::size_t(1) + (random >> 8) % largestRead, stream.size() / 2048);
        const std::size_t n = std::min({stream.size() - at, piece, kRead});
        std::memcpy(reader.reserve(kRead), stream.data() + at, n);
        reader.commit(n);
        at += n;
        if (reader.capacity() > roomBound)
            std::abort();
        velmor::fuzz::drainPackets(reader, whole, got);
    }
    velmor::fuzz::expectWholeStream(reader, whole, got);
    return 0;
}
