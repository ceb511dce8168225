/*
 * Builds and checks the byte frames of the serial and network links, and works out how a transfer
 * is cut into blocks. Numbers wider than a byte travel lowest byte first. Serial frames end in an
 * additive checksum, while a network header or reply has the same layout with a sequence number in
 * that place. Nothing is kept between calls: the encoders write into the caller's buffer, which
 * must have room for the whole frame, and the decoders test the length before they read a byte.
 * The block functions at the end turn a length and a block size into counts, spans and
 * percentages.
 */
#include "vemlink/LinkFrames.h"

#include <algorithm>

namespace vemlink {

std::uint16_t getU16(const std::uint8_t *p)
{
    // The bytes 34 12 give 0x1234 whatever the byte order of the host.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t getU32(const std::uint8_t *p)
{
    // Widened to unsigned before the shift, because a top byte of 0x80 or more shifted by 24 as an
    // int would run into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void putU16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

namespace {

std::uint16_t sum16(const std::uint8_t *p, std::size_t n)
{
    // Added up in a wider type and cut to 16 bits at the end, so long data wraps: 258 bytes of
    // 0xFF add up to 65790 and give 254.
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i];
    return static_cast<std::uint16_t>(sum);
}

} // namespace

std::uint16_t serialHeaderChecksum(const std::uint8_t *header)
{
    // Covers bytes 2 to 13, leaving out the two marker bytes and the checksum's own place. With
    // machine 1, command 2 and zeros elsewhere the result is 0xFF + 3 = 0x102.
    return static_cast<std::uint16_t>(0xFF + sum16(header + 2, 12));
}

std::uint16_t serialReplyChecksum(const std::uint8_t *reply)
{
    return static_cast<std::uint16_t>(0xFF + sum16(reply + 2, 6));
}

std::uint16_t serialDataChecksum(std::uint8_t machine, const std::uint8_t *data, std::size_t n)
{
    // The machine byte is added separately because `data` points at the payload alone; the markers
    // are not part of the sum.
    return static_cast<std::uint16_t>(0xFF + machine + sum16(data, n));
}

void encodeHeaderFields(const Header &h, std::uint8_t *out)
{
    out[0] = 0x55;
    out[1] = 0xAA;
    out[2] = h.machine;
    out[3] = h.command;
    putU32(out + 4, h.parameter);
    putU16(out + 8, h.value);
    putU16(out + 10, h.index);
    putU16(out + 12, h.length);
}

void encodeSerialHeader(const Header &h, std::uint8_t *out)
{
    // The fields must be written first, since the checksum is computed from the bytes already in
    // `out`.
    encodeHeaderFields(h, out);
    putU16(out + 14, serialHeaderChecksum(out));
}

void encodeNetHeader(const Header &h, std::uint16_t sequence, std::uint8_t *out)
{
    encodeHeaderFields(h, out);
    putU16(out + 14, sequence);
}

namespace {

std::optional<Header> decodeHeaderFields(const std::uint8_t *in, std::size_t n)
{
    // The length test stands first so that a short or empty input is refused before its markers
    // are read.
    if (n < kHeaderSize || in[0] != 0x55 || in[1] != 0xAA)
        return std::nullopt;
    Header h;
    h.machine = in[2];
    h.command = in[3];
    h.parameter = getU32(in + 4);
    h.value = getU16(in + 8);
    h.index = getU16(in + 10);
    h.length = getU16(in + 12);
    // Stored unjudged, because it means a checksum on the serial link and a sequence number on the
    // network.
    h.trailer = getU16(in + 14);
    return h;
}

} // namespace

std::optional<Header> decodeSerialHeader(const std::uint8_t *in, std::size_t n)
{
    auto h = decodeHeaderFields(in, n);
    // The sum reads 14 bytes of `in`, which is allowed only because a filled `h` proves that the
    // input was long enough.
    if (h && h->trailer != serialHeaderChecksum(in))
        return std::nullopt;
    return h;
}

std::optional<Header> decodeNetHeader(const std::uint8_t *in, std::size_t n)
{
    return decodeHeaderFields(in, n);
}

void encodeSerialAck(std::uint8_t machine, std::uint8_t *out)
{
    out[0] = 0x5A;
    out[1] = 0xA5;
    out[2] = machine;
    out[3] = 0x03;
    out[4] = 0;
    out[5] = 0;
}

bool checkSerialAck(const std::uint8_t *in, std::size_t n, std::uint8_t machine)
{
    // Bytes 4 and 5 are not compared, although the encoder writes them as zero.
    return n >= kAckSize && in[0] == 0x5A && in[1] == 0xA5 && in[2] == machine && in[3] == 0x03;
}

void encodeSerialReply(std::uint8_t machine, std::uint8_t status, std::uint32_t value, std::uint8_t *out)
{
    out[0] = 0xAA;
    out[1] = 0x55;
    out[2] = machine;
    out[3] = status;
    putU32(out + 4, value);
    // Has to come last, as it sums bytes 2 to 7 of the finished reply.
    putU16(out + 8, serialReplyChecksum(out));
}

std::optional<Reply> decodeSerialReply(const std::uint8_t *in, std::size_t n, std::uint8_t machine)
{
    if (n < kReplySize || in[0] != 0xAA || in[1] != 0x55 || in[2] != machine)
        return std::nullopt;
    if (getU16(in + 8) != serialReplyChecksum(in))
        return std::nullopt;
    Reply r;
    r.machine = in[2];
    r.status = in[3];
    // A status other than 1 still decodes as a valid reply, only with `accepted` false.
    r.accepted = in[3] == 1;
    r.value = getU32(in + 4);
    r.trailer = getU16(in + 8);
    return r;
}

std::size_t encodeSerialDataFrame(std::uint8_t machine, const std::uint8_t *data, std::size_t n,
                                  std::uint8_t *out)
{
    out[0] = 0x55;
    out[1] = 0xAA;
    out[2] = machine;
    std::copy(data, data + n, out + 3);
    putU16(out + 3 + n, serialDataChecksum(machine, data, n));
    // Two markers, the machine byte and two checksum bytes surround the data, so 3 data bytes make
    // a frame of 8.
    return n + 5;
}

bool checkSerialDataFrame(const std::uint8_t *in, std::size_t frameLength, std::uint8_t machine)
{
    if (frameLength < 5 || in[0] != 0x55 || in[1] != 0xAA || in[2] != machine)
        return false;
    // Cannot wrap, as shorter frames were refused above; a frame of exactly 5 bytes carries no
    // data and can still be valid.
    const std::size_t n = frameLength - 5;
    return getU16(in + 3 + n) == serialDataChecksum(machine, in + 3, n);
}

std::size_t encodeNetDataFrame(const Header &h, std::uint16_t sequence, const std::uint8_t *data,
                               std::size_t n, std::uint8_t *out)
{
    // Returns 0 with `out` untouched, so a caller has to take 0 as "no frame built".
    if (n > kNetMaxWriteBlock)
        return 0;
    // Works on a copy so that the length field agrees with `n`, whatever the caller left in the
    // header.
    Header withLength = h;
    withLength.length = static_cast<std::uint16_t>(n);
    encodeNetHeader(withLength, sequence, out);
    out[kHeaderSize] = 0x55;
    out[kHeaderSize + 1] = 0xAA;
    std::copy(data, data + n, out + kHeaderSize + 2);
    // The two closing bytes are plain zeros here, where the serial data frame carries its
    // checksum.
    out[kHeaderSize + 2 + n] = 0;
    out[kHeaderSize + 3 + n] = 0;
    return n + kNetDataFrameOverhead;
}

void encodeNetReply(std::uint8_t machine, std::uint8_t status, std::uint32_t value, std::uint16_t sequence,
                    std::uint8_t *out)
{
    out[0] = 0xAA;
    out[1] = 0x55;
    out[2] = machine;
    out[3] = status;
    putU32(out + 4, value);
    putU16(out + 8, sequence);
}

ScanResult scanNetReply(const std::uint8_t *buf, std::size_t received, std::uint8_t machine,
                        std::uint16_t sequence, std::size_t expectedData)
{
    ScanResult result;
    // A reply may begin in the last nine bytes and be completed by the next receive.
    result.discardable = received >= kReplySize ? received - (kReplySize - 1) : 0;
    if (received < kReplySize)
        return result;
    // The condition keeps a whole reply inside the received bytes, so reads up to `buf[i + 9]`
    // stay in range.
    for (std::size_t i = 0; i + kReplySize <= received; ++i) {
        if (buf[i] != 0xAA || buf[i + 1] != 0x55 || buf[i + 2] != machine)
            continue;
        const std::uint16_t seq = getU16(buf + i + 8);
        // A reply with sequence 0 is accepted for any request. Other numbers are passed over and
        // the search goes on, so a late reply to an earlier request does not hide the wanted one.
        if (seq != sequence && seq != 0)
            continue;
        result.offset = i;
        // Only the bytes before the reply may go; the reply itself must stay in the buffer while
        // its data is still arriving.
        result.discardable = i;
        result.reply.machine = machine;
        result.reply.status = buf[i + 3];
        result.reply.accepted = buf[i + 3] == 1;
        result.reply.value = getU32(buf + i + 4);
        result.reply.trailer = seq;
        // A refused reply is finished without data, even when the caller expected some.
        if (expectedData == 0 || !result.reply.accepted) {
            result.state = ScanState::Complete;
            return result;
        }
        const std::size_t have = received - i;
        // Each data marker is tested as soon as it has arrived, so a wrong one ends the scan
        // without waiting for the full length.
        if (have >= kReplySize + 1 && buf[i + 10] != 0x55) {
            result.state = ScanState::Broken;
            return result;
        }
        if (have >= kReplySize + 2 && buf[i + 11] != 0xAA) {
            result.state = ScanState::Broken;
            return result;
        }
        result.state = have >= kNetReadReplyOverhead + expectedData ? ScanState::Complete : ScanState::Incomplete;
        return result;
    }
    // No reply was found: of 25 received bytes the first 16 may be dropped and the last nine are
    // kept.
    return result;
}

std::uint16_t nextSequence(std::uint16_t current)
{
    // Skips 0 on wrap-around, because `scanNetReply` lets a 0 match every request.
    return current == 0xFFFF ? 1 : static_cast<std::uint16_t>(current + 1);
}

std::array<std::uint8_t, kHeaderSize> wakeUpBurst()
{
    std::array<std::uint8_t, kHeaderSize> burst{};
    burst.fill(0xAA);
    burst[0] = 0x55;
    burst[14] = 0xF7;
    burst[15] = 0x08;
    return burst;
}

int wakeUpRepeats(int baudRate)
{
    if (baudRate == 1200 || baudRate == 2400)
        return 20;
    if (baudRate == 4800)
        return 25;
    return 30;
}

std::size_t blockCount(std::size_t length, std::size_t blockSize)
{
    if (blockSize == 0)
        return 0;
    // Rounds up: 2500 bytes in blocks of 1024 give 3523 / 1024 = 3 blocks, and length 0 gives
    // none.
    return (length + blockSize - 1) / blockSize;
}

BlockSpan blockSpan(std::size_t k, std::size_t length, std::size_t blockSize)
{
    BlockSpan span;
    // Both ends are held to `length`. For 2500 bytes in blocks of 1024, block 2 starts at 2048
    // with 452 bytes, and block 3 would be empty at 2500.
    span.offset = std::min(k * blockSize, length);
    span.length = std::min(span.offset + blockSize, length) - span.offset;
    return span;
}

int blockProgress(std::size_t done, std::size_t length, std::size_t blockSize)
{
    if (length == 0)
        return 100;
    // Multiplied in 64 bits to leave room for the factor 100. With 2500 bytes and blocks of 1024
    // the steps are 41, 82 and, capped from 123, 100.
    const unsigned long long percent =
        static_cast<unsigned long long>(done) * blockSize * 100ULL / length + 1ULL;
    return static_cast<int>(std::min<unsigned long long>(100ULL, percent));
}

int netWriteProgress(std::size_t done, std::size_t length, std::size_t blockSize)
{
    const std::size_t sent = std::min(done * blockSize, length);
    // Gives 100 as soon as less than a full block is left: for 2500 bytes in blocks of 1024 that
    // is after the second block, with 452 bytes still to go.
    if (length - sent < blockSize)
        return 100;
    return blockProgress(done, length, blockSize);
}

} // namespace vemlink
