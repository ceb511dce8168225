#pragma once
// The packets of a whole TCP byte stream, found by a plain scan of the stream at once: what
// a frame reader fed the same stream in pieces must give.

#include "zkwire/ZkFrame.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace velmor::fuzz {

struct StreamPacket {
    zk::DecodeStatus status = zk::DecodeStatus::Ok;
    zk::Packet packet; // Ok only
};

struct WholeStream {
    std::vector<StreamPacket> packets;
    bool broken = false;          // a prefix announced more than kMaxPacketSize
    std::size_t largestFrame = 0; // the longest packet a prefix announced, within the limit
};

// From each magic on: its prefix, then the packet it announces; bytes before a magic are
// skipped; the scan ends at a frame that is not whole.
inline WholeStream decodeWholeStream(const std::uint8_t *bytes, std::size_t size)
{
    using namespace zk;
    WholeStream out;
    std::size_t at = 0;
    for (;;) {
        const std::uint8_t *found = std::search(bytes + at, bytes + size, std::begin(kTcpMagic), std::end(kTcpMagic));
        at = static_cast<std::size_t>(found - bytes);
        if (size - at < kTcpPrefixSize)
            return out;
        const std::uint32_t announced = getU32(bytes + at + 4);
        if (announced > kMaxPacketSize) {
            out.broken = true;
            return out;
        }
        out.largestFrame = std::max<std::size_t>(out.largestFrame, announced);
        if (size - at - kTcpPrefixSize < announced)
            return out;
        StreamPacket p;
        p.status = decodePacket(bytes + at + kTcpPrefixSize, announced, p.packet);
        if (p.status != DecodeStatus::Ok)
            p.packet = {};
        out.packets.push_back(std::move(p));
        at += kTcpPrefixSize + announced;
    }
}

// Stops the run when a packet the reader gave is not the next one of the whole stream.
inline void expectPacket(const WholeStream &whole, std::size_t index, zk::DecodeStatus status, const zk::Packet &packet)
{
    if (index >= whole.packets.size())
        std::abort();
    const StreamPacket &want = whole.packets[index];
    if (want.status != status)
        std::abort();
    if (status == zk::DecodeStatus::Ok
        && (want.packet.command != packet.command || want.packet.session != packet.session
            || want.packet.reply != packet.reply || want.packet.data != packet.data))
        std::abort();
}

// Takes every packet the reader holds whole, each checked against the next one of the
// whole stream; `got` counts them.
inline void drainPackets(zk::TcpFrameReader &reader, const WholeStream &whole, std::size_t &got)
{
    zk::Packet packet;
    for (;;) {
        const zk::DecodeStatus status = reader.nextPacket(packet);
        if (status == zk::DecodeStatus::Incomplete || reader.broken())
            return;
        expectPacket(whole, got++, status, packet);
    }
}

// Stops the run when the reader, at the end of the stream, gave other packets than the
// whole stream holds or disagrees on whether it broke.
inline void expectWholeStream(const zk::TcpFrameReader &reader, const WholeStream &whole, std::size_t got)
{
    if (got != whole.packets.size() || reader.broken() != whole.broken)
        std::abort();
}

} // namespace velmor::fuzz
