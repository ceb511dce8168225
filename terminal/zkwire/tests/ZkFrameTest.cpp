#include "zkwire/ZkCodes.h"
#include "zkwire/ZkFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmor::zk;

namespace {
Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

struct ChecksumCase {
    Bytes packet; // with the checksum bytes in place
    std::uint16_t expected;
};
} // namespace

TEST(ZkFrame, ChecksumOfKnownPackets)
{
    Bytes version = bytesOf({0x0b, 0x00, 0x5a, 0x17, 0xf3, 0x8d, 0x03, 0x00});
    for (char c : std::string("ZKFaceVersion"))
        version.push_back(static_cast<std::uint8_t>(c));
    version.push_back(0);
    const ChecksumCase cases[] = {
        {version, 0x175A},
        {bytesOf({0xd0, 0x07, 0x29, 0x6a, 0xf3, 0x8d, 0x0a, 0x00, 0x09}), 0x6A29},
        {bytesOf({0x0b, 0x00, 0x58, 0xef, 0xc5, 0xc0, 0x05, 0x00, 0x7e, 0x4f, 0x53, 0x00}), 0xEF58},
    };
    for (const ChecksumCase &c : cases) {
        EXPECT_EQ(checksum(c.packet.data(), c.packet.size()), c.expected);
        // The checksum field does not take part: any value there gives the same sum.
        Bytes other = c.packet;
        other[2] ^= 0xFF;
        EXPECT_EQ(checksum(other.data(), other.size()), c.expected);
        Packet decoded;
        ASSERT_EQ(decodePacket(c.packet.data(), c.packet.size(), decoded), DecodeStatus::Ok);
        EXPECT_EQ(encodePacket(decoded), c.packet);
    }
}

TEST(ZkFrame, DecodeRefusesShortAndCorruptedPackets)
{
    Packet p{cmd::GET_TIME, 0x1234, 7, bytesOf({1, 2, 3})};
    Bytes bytes = encodePacket(p);
    Packet out;
    EXPECT_EQ(decodePacket(bytes.data(), 7, out), DecodeStatus::TooShort);
    bytes.back() ^= 0x01;
    EXPECT_EQ(decodePacket(bytes.data(), bytes.size(), out), DecodeStatus::BadChecksum);
}

TEST(ZkFrame, TcpFrameCarriesMagicAndLength)
{
    const Bytes frame = encodeTcpFrame(Packet{cmd::CONNECT, 0, 0, {}});
    ASSERT_EQ(frame.size(), 16u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 8), bytesOf({0x50, 0x50, 0x82, 0x7D, 8, 0, 0, 0}));
    EXPECT_EQ(getU16(frame.data() + 8), cmd::CONNECT);
}

TEST(ZkFrame, ReaderReassemblesAStreamCutAnywhere)
{
    const Packet first{reply::ACK_OK, 0x2222, 3, bytesOf({9, 8, 7})};
    const Packet second{cmd::DATA, 0x2222, 4, Bytes(3000, 0xAB)};
    Bytes stream = encodeTcpFrame(first);
    const Bytes tail = encodeTcpFrame(second);
    stream.insert(stream.end(), tail.begin(), tail.end());

    for (std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(17), stream.size()}) {
        TcpFrameReader reader;
        std::vector<Packet> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
            while (auto bytes = reader.next()) {
                Packet p;
                ASSERT_EQ(decodePacket(bytes->data(), bytes->size(), p), DecodeStatus::Ok);
                got.push_back(p);
            }
        }
        ASSERT_EQ(got.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(got[0].data, first.data);
        EXPECT_EQ(got[1].data, second.data);
        EXPECT_EQ(got[1].reply, 4);
    }
}

TEST(ZkFrame, ALargePacketIsReadIntoRoomOfItsSizeWhichIsGivenBackOnceReadThrough)
{
    // A terminal's log in one DATA frame, then the ACK_OK, read as the channel reads: into
    // reserved room, 256 KiB at a time, the last read bringing the end of both.
    const Packet log{cmd::DATA, 0x2222, 4, Bytes(8 * 1024 * 1024 + 123, 0xAB)};
    Bytes stream = encodeTcpFrame(log);
    const Bytes ack = encodeTcpFrame(Packet{reply::ACK_OK, 0x2222, 4, {}});
    stream.insert(stream.end(), ack.begin(), ack.end());
    constexpr std::size_t kRead = 256 * 1024;
    TcpFrameReader reader;
    std::vector<Packet> got;
    std::size_t mostRoom = 0;
    for (std::size_t at = 0; at < stream.size(); at += kRead) {
        const std::size_t n = std::min(kRead, stream.size() - at);
        std::copy_n(stream.data() + at, n, reader.reserve(kRead));
        reader.commit(n);
        mostRoom = std::max(mostRoom, reader.capacity());
        Packet p;
        while (reader.nextPacket(p) == DecodeStatus::Ok)
            got.push_back(p);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data, log.data);
    EXPECT_EQ(got[1].command, reply::ACK_OK);
    EXPECT_LE(mostRoom, log.data.size() + 2 * kRead) << "room for the packet, not twice as much";
    reader.reserve(kRead);
    EXPECT_LE(reader.capacity(), 1024u * 1024u) << "the packet's room is given back";
}

// A large packet read as the channel reads it, into 256 KiB of room at a time in the pieces
// TCP delivers: the buffer grows by doubling, not with each read, never past the packet and
// one read; a prefix alone makes no room for what it announces.
TEST(ZkFrame, ALargePacketGrowsTheBufferByDoublingWithinThePacketAndOneRead)
{
    constexpr std::size_t kRead = 256 * 1024;
    constexpr std::size_t kSegment = 1448;
    const Packet log{cmd::DATA, 0x2222, 4, Bytes(8 * 1024 * 1024 + 123, 0xAB)};
    const Bytes stream = encodeTcpFrame(log);
    TcpFrameReader reader;
    std::copy_n(stream.data(), kTcpPrefixSize, reader.reserve(kRead));
    reader.commit(kTcpPrefixSize);
    Packet p;
    EXPECT_EQ(reader.nextPacket(p), DecodeStatus::Incomplete);
    reader.reserve(kRead);
    EXPECT_LE(reader.capacity(), 2 * kRead) << "room made for what the prefix announces";
    EXPECT_EQ(reader.partialPacketBytes(), kTcpPrefixSize);
    int growths = 0;
    std::size_t room = reader.capacity();
    for (std::size_t at = kTcpPrefixSize; at < stream.size(); at += kSegment) {
        const std::size_t n = std::min(kSegment, stream.size() - at);
        std::copy_n(stream.data() + at, n, reader.reserve(kRead));
        reader.commit(n);
        growths += reader.capacity() != room;
        room = reader.capacity();
    }
    EXPECT_EQ(reader.partialPacketBytes(), 0u);
    ASSERT_EQ(reader.nextPacket(p), DecodeStatus::Ok);
    EXPECT_EQ(p.data, log.data);
    EXPECT_LE(growths, 8) << "the buffer grew, and was copied, with the reads";
    EXPECT_LE(room, stream.size() + kRead);
}

// A frame that announces fewer bytes than a header is dropped as such, and the packet
// behind it in the same read is given at once, not taken for a packet still to come.
TEST(ZkFrame, AFrameShorterThanAHeaderIsDroppedAndThePacketBehindItFollows)
{
    for (std::uint32_t announced : {0u, 4u, 7u}) {
        SCOPED_TRACE(announced);
        Bytes stream(std::begin(kTcpMagic), std::end(kTcpMagic));
        putU32(stream, announced);
        stream.insert(stream.end(), announced, 0);
        const Bytes reply = encodeTcpFrame(Packet{reply::ACK_OK, 0x1234, 9, {}});
        stream.insert(stream.end(), reply.begin(), reply.end());
        TcpFrameReader reader;
        reader.feed(stream.data(), stream.size());
        Packet p;
        EXPECT_EQ(reader.nextPacket(p), DecodeStatus::TooShort);
        ASSERT_EQ(reader.nextPacket(p), DecodeStatus::Ok);
        EXPECT_EQ(p.reply, 9);
        EXPECT_EQ(reader.nextPacket(p), DecodeStatus::Incomplete);
    }
}

TEST(ZkFrame, ReaderSkipsGarbageAndKeepsAPartialMagic)
{
    const Bytes frame = encodeTcpFrame(Packet{cmd::EXIT, 5, 6, {}});
    TcpFrameReader reader;
    // Garbage that ends with the first three bytes of a magic, then the frame from its
    // fourth byte: the reader must not lose the magic that spans the two reads.
    Bytes garbage = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    garbage.insert(garbage.end(), frame.begin(), frame.begin() + 3);
    reader.feed(garbage.data(), garbage.size());
    EXPECT_FALSE(reader.next());
    reader.feed(frame.data() + 3, frame.size() - 3);
    const auto bytes = reader.next();
    ASSERT_TRUE(bytes);
    Packet p;
    ASSERT_EQ(decodePacket(bytes->data(), bytes->size(), p), DecodeStatus::Ok);
    EXPECT_EQ(p.command, cmd::EXIT);
}

TEST(ZkFrame, ReaderGivesUpOnAnAbsurdLength)
{
    TcpFrameReader reader;
    const Bytes prefix = bytesOf({0x50, 0x50, 0x82, 0x7D, 0xFF, 0xFF, 0xFF, 0x7F});
    reader.feed(prefix.data(), prefix.size());
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.broken());
}

TEST(ZkFrame, TextFieldsStopAtTheFirstNulAndArePadded)
{
    Bytes out;
    putText(out, "12345678901", 9);
    EXPECT_EQ(getText(out.data(), 9), "123456789");
    out.clear();
    putText(out, "AB", 5);
    EXPECT_EQ(out, bytesOf({'A', 'B', 0, 0, 0}));
    const Bytes junk = bytesOf({'p', 'w', 0, 'x', 'y'});
    EXPECT_EQ(getText(junk.data(), 5), "pw");
}
