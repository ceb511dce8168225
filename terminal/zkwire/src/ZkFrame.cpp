#include "zkwire/ZkFrame.h"

#include "zkwire/ZkCodes.h"

#include <algorithm>
#include <cstring>

namespace velmor::zk {

bool Packet::isEvent() const
{
    return command == cmd::REG_EVENT && reply == 0;
}

std::uint16_t checksum(const std::uint8_t *packet, std::size_t size)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < size; i += 2) {
        if (i == 2)
            continue; // the checksum field itself counts as 0
        const std::uint16_t word = (i + 1 < size) ? getU16(packet + i) : packet[i];
        sum += word;
    }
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
    const Bytes body = encodePacket(packet);
    Bytes out;
    out.reserve(kTcpPrefixSize + body.size());
    out.insert(out.end(), std::begin(kTcpMagic), std::end(kTcpMagic));
    putU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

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
    compact();
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

void TcpFrameReader::compact()
{
    if (m_start == 0)
        return;
    if (m_start >= m_buffer.size()) {
        m_buffer.clear();
    } else if (m_start > 65536 || m_start * 2 > m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    } else {
        return;
    }
    m_start = 0;
}

std::optional<Bytes> TcpFrameReader::next()
{
    while (!m_broken) {
        const std::size_t available = m_buffer.size() - m_start;
        if (available < kTcpPrefixSize)
            return std::nullopt;
        const std::uint8_t *p = m_buffer.data() + m_start;
        if (std::memcmp(p, kTcpMagic, 4) != 0) {
            const auto *found = std::search(p + 1, p + available, std::begin(kTcpMagic), std::end(kTcpMagic));
            // Without a whole magic, keep the last three bytes: they may begin one.
            const std::size_t skip = found == p + available ? available - 3 : static_cast<std::size_t>(found - p);
            m_start += skip;
            continue;
        }
        const std::uint32_t length = getU32(p + 4);
        if (length > kMaxPacketSize) {
            m_broken = true;
            return std::nullopt;
        }
        if (available < kTcpPrefixSize + length)
            return std::nullopt;
        Bytes packet(p + kTcpPrefixSize, p + kTcpPrefixSize + length);
        m_start += kTcpPrefixSize + length;
        return packet;
    }
    return std::nullopt;
}

void TcpFrameReader::clear()
{
    m_buffer.clear();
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
