/*
 * Builds and reads the wire form of packets: a header of four 16-bit fields followed by data, bare
 * for datagrams or behind a magic and a 4-byte length on a stream. The checksum covers the whole
 * packet, so encoding writes the fields first and patches the sum in last, and decoding recomputes
 * it before filling anything in. TcpFrameReader gathers stream bytes through feed, or through
 * reserve and then commit, and hands out complete packets through next or nextPacket. Its bytes
 * between m_start and m_filled are the ones not yet read.
 */
#include "zkwire/ZkFrame.h"

#include "zkwire/ZkCodes.h"

#include <algorithm>
#include <cstring>

namespace velmor::zk {

// Reply number 0 tells a pushed event from a client's own REG_EVENT request, which shares the
// command.
bool Packet::isEvent() const
{
    return command == cmd::REG_EVENT && reply == 0;
}

// Adds the packet up as 16-bit words, low byte first, and returns the complement of the folded
// sum. Skipping the checksum field lets a received packet be checked with its sum still in place.
std::uint16_t checksum(const std::uint8_t *packet, std::size_t size)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < size; i += 2) {
        if (i == 2)
            continue; // the checksum field itself counts as 0
        // An odd last byte counts as a word with a zero high byte.
        const std::uint16_t word = (i + 1 < size) ? getU16(packet + i) : packet[i];
        sum += word;
    }
    // The carries above 16 bits are added back in: words 0xFFFF and 0x0002 sum to 0x10001, fold to
    // 2 and give 0xFFFD.
    std::uint64_t folded = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~folded & 0xFFFF);
}

Bytes encodePacket(const Packet &packet)
{
    Bytes out;
    out.reserve(kHeaderSize + packet.data.size());
    putU16(out, packet.command);
    putU16(out, 0);
    putU16(out, packet.session);
    putU16(out, packet.reply);
    out.insert(out.end(), packet.data.begin(), packet.data.end());
    const std::uint16_t sum = checksum(out.data(), out.size());
    out[2] = static_cast<std::uint8_t>(sum & 0xFF);
    out[3] = static_cast<std::uint8_t>(sum >> 8);
    return out;
}

Bytes encodeTcpFrame(const Packet &packet)
{
    Bytes out;
    appendTcpFrame(out, packet);
    return out;
}

// The length counts header and data but not the prefix. The buffer may already hold other frames,
// so the checksum is taken and patched relative to where this packet begins.
void appendTcpFrame(Bytes &out, const Packet &packet)
{
    const std::size_t start = out.size();
    const std::size_t length = kHeaderSize + packet.data.size();
    const std::size_t needed = start + kTcpPrefixSize + length;
    if (out.capacity() < needed)
        out.reserve(std::max(needed, out.capacity() * 2)); // frames added one by one stay amortised
    out.insert(out.end(), std::begin(kTcpMagic), std::end(kTcpMagic));
    putU32(out, static_cast<std::uint32_t>(length));
    const std::size_t at = out.size();
    putU16(out, packet.command);
    putU16(out, 0);
    putU16(out, packet.session);
    putU16(out, packet.reply);
    out.insert(out.end(), packet.data.begin(), packet.data.end());
    const std::uint16_t sum = checksum(out.data() + at, length);
    out[at + 2] = static_cast<std::uint8_t>(sum & 0xFF);
    out[at + 3] = static_cast<std::uint8_t>(sum >> 8);
}

// The size is checked before any field is read, and out stays untouched unless the result is Ok.
DecodeStatus decodePacket(const std::uint8_t *bytes, std::size_t size, Packet &out)
{
    if (size < kHeaderSize)
        return DecodeStatus::TooShort;
    if (checksum(bytes, size) != getU16(bytes + 2))
        return DecodeStatus::BadChecksum;
    out.command = getU16(bytes);
    out.session = getU16(bytes + 4);
    out.reply = getU16(bytes + 6);
    out.data.assign(bytes + kHeaderSize, bytes + size);
    return DecodeStatus::Ok;
}

void TcpFrameReader::feed(const std::uint8_t *bytes, std::size_t size)
{
    std::memcpy(reserve(size), bytes, size);
    commit(size);
}

namespace {
// A buffer above this that has been read through is given back.
constexpr std::size_t kKeptCapacity = 1024 * 1024;
} // namespace

// Gives room for size more bytes behind the filled ones. The pointer holds until the next reserve
// or clear, and the bytes count only once commit is called.
std::uint8_t *TcpFrameReader::reserve(std::size_t size)
{
    compact();
    const std::size_t needed = m_filled + size;
    if (m_capacity < needed) {
        // With 100000 bytes filling the buffer, a packet ending at 120000 and 10000 more wanted,
        // doubling would take 200000 but the cap takes 130000.
        std::size_t target = std::max(needed, m_capacity * 2);
        // A packet on its way gets room for itself and one read, however long it is.
        if (const std::size_t end = partialPacketEnd())
            target = std::min(target, std::max(needed, end + size));
        grow(target);
    }
    return m_buffer.get() + m_filled;
}

void TcpFrameReader::grow(std::size_t capacity)
{
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (m_filled)
        std::memcpy(bigger.get(), m_buffer.get(), m_filled);
    m_buffer = std::move(bigger);
    m_capacity = capacity;
}

// Returns the buffer offset where an unfinished packet will end, or 0 when none is known. A real
// end lies past the prefix, so 0 is unambiguous.
std::size_t TcpFrameReader::partialPacketEnd() const
{
    if (m_broken || m_filled - m_start < kTcpPrefixSize)
        return 0;
    const std::uint8_t *p = m_buffer.get() + m_start;
    if (std::memcmp(p, kTcpMagic, 4) != 0)
        return 0;
    const std::uint32_t announced = getU32(p + 4);
    if (announced > kMaxPacketSize)
        return 0;
    const std::size_t end = m_start + kTcpPrefixSize + announced;
    return end > m_filled ? end : 0;
}

std::size_t TcpFrameReader::partialPacketBytes() const
{
    return partialPacketEnd() ? m_filled - m_start : 0;
}

void TcpFrameReader::commit(std::size_t size)
{
    m_filled += size;
}

// Moves buffer contents, so offsets from locate hold only until the next reserve.
void TcpFrameReader::compact()
{
    if (m_start == 0)
        return;
    if (m_start >= m_filled) {
        m_filled = 0;
        if (m_capacity > kKeptCapacity) {
            m_buffer.reset();
            m_capacity = 0;
        }
    } else if (m_start > 65536 || m_start * 2 > m_filled) {
        // Moving waits until it pays: with 1000 bytes filled, a start of 600 moves the last 400
        // down, while a start of 300 leaves everything in place.
        std::memmove(m_buffer.get(), m_buffer.get() + m_start, m_filled - m_start);
        m_filled -= m_start;
    } else {
        return;
    }
    m_start = 0;
}

// Finds the next complete packet and steps m_start past it. On false, at and length are unchanged
// and an incomplete packet stays for the next call.
bool TcpFrameReader::locate(std::size_t &at, std::size_t &length)
{
    while (!m_broken) {
        const std::size_t available = m_filled - m_start;
        if (available < kTcpPrefixSize)
            return false;
        const std::uint8_t *p = m_buffer.get() + m_start;
        if (std::memcmp(p, kTcpMagic, 4) != 0) {
            const auto *found = std::search(p + 1, p + available, std::begin(kTcpMagic), std::end(kTcpMagic));
            // Without a whole magic, keep the last three bytes: they may begin one.
            const std::size_t skip = found == p + available ? available - 3 : static_cast<std::size_t>(found - p);
            // At least eight bytes are available here, so skip is above 0 and the loop advances.
            m_start += skip;
            continue;
        }
        const std::uint32_t announced = getU32(p + 4);
        if (announced > kMaxPacketSize) {
            // An impossible length ends reading until clear, instead of a search for another
            // magic.
            m_broken = true;
            return false;
        }
        if (available < kTcpPrefixSize + announced)
            return false;
        at = m_start + kTcpPrefixSize;
        length = announced;
        m_start += kTcpPrefixSize + announced;
        return true;
    }
    return false;
}

std::optional<Bytes> TcpFrameReader::next()
{
    std::size_t at = 0, length = 0;
    if (!locate(at, length))
        return std::nullopt;
    return Bytes(m_buffer.get() + at, m_buffer.get() + at + length);
}

// Decodes without a copy of the frame. A frame that fails to decode is used up too, so the next
// call goes on behind it.
DecodeStatus TcpFrameReader::nextPacket(Packet &out)
{
    std::size_t at = 0, length = 0;
    if (!locate(at, length))
        return DecodeStatus::Incomplete;
    return decodePacket(m_buffer.get() + at, length, out);
}

void TcpFrameReader::clear()
{
    m_buffer.reset();
    m_capacity = 0;
    m_filled = 0;
    m_start = 0;
    m_broken = false;
}

std::string getText(const std::uint8_t *p, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char *>(p), n);
}

// Text as long as the field is written without a closing zero, which getText accepts because it
// also stops at the width.
void putText(Bytes &out, const std::string &text, std::size_t width)
{
    const std::size_t n = std::min(text.size(), width);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), width - n, 0);
}

Bytes textData(const std::string &text)
{
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

std::string dataText(const Bytes &data)
{
    return getText(data.data(), data.size());
}

} // namespace velmor::zk
