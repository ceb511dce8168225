#pragma once
// Frames of the ZK-family wire protocol, as pure functions on buffers.
//
// A packet is an 8-byte header (command, checksum, session id, reply number) and its
// data. Over TCP each packet travels behind an 8-byte prefix: the magic 50 50 82 7D and
// the packet's length. The length is read as 32 bits (offsets 4 to 7): every documented
// frame has zeros at 6 and 7, and large data sets need more than 16 bits. A UDP datagram
// carries the packet alone; the datagram gives its length.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmor::zk {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kTcpPrefixSize = 8;
inline constexpr std::uint8_t kTcpMagic[4] = {0x50, 0x50, 0x82, 0x7D};
// Larger packets are taken for a broken stream (a full log of 100 000 punches is 4 MB).
inline constexpr std::size_t kMaxPacketSize = 64u * 1024u * 1024u;

struct Packet {
    std::uint16_t command = 0;
    std::uint16_t session = 0; // events: the event code
    std::uint16_t reply = 0;
    Bytes data;

    bool isEvent() const;
};

// The checksum of a packet (header and data) with its checksum field counted as 0:
// the sum of 16-bit little-endian words (an odd last byte padded with 0), folded once
// into 16 bits and inverted; a carry out of the fold is dropped.
std::uint16_t checksum(const std::uint8_t *packet, std::size_t size);

// The packet's bytes with the checksum filled in.
Bytes encodePacket(const Packet &packet);
// Prefix and packet, ready for a TCP stream.
Bytes encodeTcpFrame(const Packet &packet);
// The same frame added to the end of `out`, in one copy of the packet's data.
void appendTcpFrame(Bytes &out, const Packet &packet);

// TooShort: fewer bytes than a header; Incomplete: a stream reader holds no whole packet yet.
enum class DecodeStatus { Ok, TooShort, BadChecksum, Incomplete };
DecodeStatus decodePacket(const std::uint8_t *bytes, std::size_t size, Packet &out);

// Reassembles packets from a TCP byte stream: reads may hold part of a frame or several.
// Bytes before a magic are skipped, so the reader finds its way back after garbage.
//
// The buffer grows with the bytes that arrive, by doubling, so a large packet costs a
// linear amount of copying; the room of a packet on its way is never made larger than the
// packet and one read, and never larger than twice what has arrived: a prefix alone makes
// no room for what it announces.
class TcpFrameReader {
public:
    void feed(const std::uint8_t *bytes, std::size_t size);
    // Room for `size` more bytes at the end of the buffer, to be filled by a read and then
    // confirmed with commit(n): a large packet is read straight into place.
    std::uint8_t *reserve(std::size_t size);
    void commit(std::size_t size);
    // The next whole packet's bytes (without the prefix), if one has arrived.
    std::optional<Bytes> next();
    // The same, decoded in place: Ok; Incomplete (nothing whole yet); TooShort or
    // BadChecksum (the packet was dropped, the next one may follow at once).
    DecodeStatus nextPacket(Packet &out);
    bool hasBuffered() const { return m_start < m_filled; }
    // True once a prefix announced a packet above kMaxPacketSize.
    bool broken() const { return m_broken; }
    // The bytes of the packet on its way that have arrived (its prefix included), when the
    // buffer begins with one whose prefix has come; 0 otherwise.
    std::size_t partialPacketBytes() const;
    // The bytes the buffer has room for.
    std::size_t capacity() const { return m_capacity; }
    void clear();

private:
    void compact();
    // Where the next whole packet starts and how long it is; false when none is whole yet.
    bool locate(std::size_t &at, std::size_t &length);
    // The end of the packet the buffer begins with, when its prefix has come and the
    // packet has not; 0 otherwise.
    std::size_t partialPacketEnd() const;
    void grow(std::size_t capacity);
    // Left uninitialised: a large packet is written once, by the read.
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_filled = 0; // valid bytes in m_buffer
    std::size_t m_start = 0;
    bool m_broken = false;
};

// Little-endian helpers shared by the records and the server.
inline void putU16(Bytes &out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putU32(Bytes &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
inline std::uint16_t getU16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t getU32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A text field: the bytes up to the first NUL (or the whole field), and back, padded
// with NULs and cut to the width.
std::string getText(const std::uint8_t *p, std::size_t width);
void putText(Bytes &out, const std::string &text, std::size_t width);
// A NUL-terminated text as packet data ("~Platform\0").
Bytes textData(const std::string &text);
std::string dataText(const Bytes &data);

} // namespace velmor::zk
