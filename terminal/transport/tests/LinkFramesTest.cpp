// The frame codec on buffers: the byte layouts terminals expect, checksums, sequence
// numbers, the reply scan, the wake-up burst, block split and progress.

#include "vemlink/LinkFrames.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vemlink;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The encoder writes into memory the caller provides, so the buffer gets its full size first; an
// empty vector would give it nowhere to write.
Bytes serialHeader(const Header &h)
{
    Bytes out(kHeaderSize);
    encodeSerialHeader(h, out.data());
    return out;
}

// Index and length keep the defaults of Header. On the wire these show as FF FF in bytes 10 and 11
// and as 0 in bytes 12 and 13, which the first case below expects.
Header plain(std::uint8_t machine, std::uint8_t command, std::uint32_t parameter = 0, std::uint16_t value = 0)
{
    Header h;
    h.machine = machine;
    h.command = command;
    h.parameter = parameter;
    h.value = value;
    return h;
}

Bytes netReply(std::uint8_t machine, std::uint8_t status, std::uint32_t value, std::uint16_t sequence)
{
    Bytes out(kReplySize);
    encodeNetReply(machine, status, value, sequence, out.data());
    return out;
}

} // namespace

struct SerialHeaderCase {
    const char *name;
    Header header;
    Bytes expected;
};

TEST(SerialHeader, BytesOfKnownHeaders)
{
    // Every field of this header is non-zero and the multi-byte ones have differing bytes, so a
    // swapped byte order or a misplaced field shows. The parameter 0x01020304 must travel as 04 03
    // 02 01 and the length 452 (0x01C4) as C4 01.
    Header block = plain(3, 164, 0x01020304, 0xBEEF);
    block.index = 2;
    block.length = 452;
    const SerialHeaderCase cases[] = {
        {"machine 1 command 0xB4 plain",
         plain(1, 0xB4),
         {0x55, 0xAA, 0x01, 0xB4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xB2, 0x03}},
        {"block 2 of 452 bytes",
         block,
         {0x55, 0xAA, 0x03, 0xA4, 0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE, 0x02, 0x00, 0xC4, 0x01,
          // 0xFF + 3 + 0xA4 + 4+3+2+1 + 0xEF+0xBE + 2 + 0xC4+1
          static_cast<std::uint8_t>((0xFF + 3 + 0xA4 + 10 + 0xEF + 0xBE + 2 + 0xC4 + 1) & 0xFF),
          static_cast<std::uint8_t>((0xFF + 3 + 0xA4 + 10 + 0xEF + 0xBE + 2 + 0xC4 + 1) >> 8)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = serialHeader(c.header);
        EXPECT_EQ(bytes, c.expected);
        // The checksum equals the 16-bit sum of bytes 0 to 13.
        unsigned sum = 0;
        // The marker counts too. For the plain header 0x55 + 0xAA + 0x01 + 0xB4 + 0xFF + 0xFF
        // gives 0x03B2, stored low byte first as B2 03.
        for (int i = 0; i < 14; ++i)
            sum += bytes[i];
        EXPECT_EQ(getU16(bytes.data() + 14), sum & 0xFFFF);
        const auto decoded = decodeSerialHeader(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->command, c.header.command);
        EXPECT_EQ(decoded->index, c.header.index);
    }
}

TEST(SerialHeader, DecodingRejectsDamagedHeaders)
{
    Bytes good = serialHeader(plain(1, 0xB4));
    Bytes badSum = good;
    // Byte 15 is the high half of the checksum: 0x03B2 turns into 0x02B2 while the summed bytes
    // stay intact.
    badSum[15] ^= 1;
    Bytes badMarker = good;
    badMarker[0] = 0x54;
    EXPECT_TRUE(decodeSerialHeader(good.data(), good.size()));
    EXPECT_FALSE(decodeSerialHeader(badSum.data(), badSum.size()));
    EXPECT_FALSE(decodeSerialHeader(badMarker.data(), badMarker.size()));
    // One byte short of a header: the length is refused even though the bytes present are good.
    EXPECT_FALSE(decodeSerialHeader(good.data(), 15));
}

TEST(SerialReply, AcceptedRefusedAndDamaged)
{
    Bytes accepted(kReplySize);
    encodeSerialReply(1, 1, 0x12345678, accepted.data());
    // A reply's marker is the header's with its bytes swapped, AA 55. Machine, status and the
    // value (low byte first) follow, and the sum of these eight bytes, here 0x0215, closes the
    // ten.
    EXPECT_EQ(accepted, (Bytes{0xAA, 0x55, 0x01, 0x01, 0x78, 0x56, 0x34, 0x12,
                               static_cast<std::uint8_t>((0xFF + 1 + 1 + 0x78 + 0x56 + 0x34 + 0x12) & 0xFF),
                               static_cast<std::uint8_t>((0xFF + 1 + 1 + 0x78 + 0x56 + 0x34 + 0x12) >> 8)}));
    auto r = decodeSerialReply(accepted.data(), accepted.size(), 1);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->accepted);
    EXPECT_EQ(r->value, 0x12345678u);

    Bytes refused(kReplySize);
    encodeSerialReply(1, 2, 7, refused.data());
    // Status 2 is a well-formed refusal. The decoder must still return a result with its value,
    // because an empty result means that no valid reply was there at all.
    r = decodeSerialReply(refused.data(), refused.size(), 1);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->accepted);
    EXPECT_EQ(r->value, 7u);

    // The bytes are intact here; only the machine number asked for differs, so a reply from
    // another terminal on the line is not taken.
    EXPECT_FALSE(decodeSerialReply(accepted.data(), accepted.size(), 2)) << "foreign machine";
    Bytes badSum = accepted;
    badSum[9] ^= 0x40;
    EXPECT_FALSE(decodeSerialReply(badSum.data(), badSum.size(), 1));
    EXPECT_FALSE(decodeSerialReply(accepted.data(), 9, 1)) << "short";
}

TEST(SerialAck, MarkerMachineAndCode)
{
    Bytes ack(kAckSize);
    encodeSerialAck(5, ack.data());
    // An acknowledgement has no checksum. Marker, machine and the code 3 are what tells it from
    // noise, so each of them has to match.
    EXPECT_EQ(ack, (Bytes{0x5A, 0xA5, 0x05, 0x03, 0, 0}));
    EXPECT_TRUE(checkSerialAck(ack.data(), ack.size(), 5));
    EXPECT_FALSE(checkSerialAck(ack.data(), ack.size(), 6));
    ack[3] = 0x04;
    EXPECT_FALSE(checkSerialAck(ack.data(), ack.size(), 5));
}

TEST(SerialDataFrame, ChecksumOverMachineAndData)
{
    const Bytes data{0x10, 0x20, 0xFF};
    // The 5 extra bytes are the marker (2), the machine (1) and the checksum (2), which makes 8
    // for 3 data bytes.
    Bytes frame(data.size() + 5);
    EXPECT_EQ(encodeSerialDataFrame(9, data.data(), data.size(), frame.data()), 8u);
    // The sum 255 + 9 + 16 + 32 + 255 is 567, or 0x0237, stored as 37 02.
    EXPECT_EQ(frame, (Bytes{0x55, 0xAA, 0x09, 0x10, 0x20, 0xFF, 0x37, 0x02})); // 0xFF+9+0x10+0x20+0xFF
    EXPECT_TRUE(checkSerialDataFrame(frame.data(), frame.size(), 9));
    EXPECT_FALSE(checkSerialDataFrame(frame.data(), frame.size(), 8));
    // Turns the data byte 0x20 into 0x21, so the sum no longer agrees with the stored 0x0237.
    frame[4] ^= 1;
    EXPECT_FALSE(checkSerialDataFrame(frame.data(), frame.size(), 9));
}

TEST(NetFrames, HeaderCarriesSequenceAndDataFrameHasMarker)
{
    Bytes header(kHeaderSize);
    encodeNetHeader(plain(1, 0xB4), 1, header.data());
    // Bytes 14 and 15 hold the sequence number here, where the serial header has its checksum; the
    // other fields lie at the same places.
    EXPECT_EQ(header, (Bytes{0x55, 0xAA, 0x01, 0xB4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x01, 0x00}));

    Header h = plain(1, 152);
    h.index = 0;
    const Bytes data{1, 2, 3};
    Bytes frame(data.size() + kNetDataFrameOverhead);
    // 23 is the 16-byte header, a 2-byte marker, 3 data bytes and 2 closing zero bytes. The length
    // field of h was never set: the encoder fills it in from the data size.
    ASSERT_EQ(encodeNetDataFrame(h, 0x1234, data.data(), data.size(), frame.data()), 23u);
    EXPECT_EQ(getU16(frame.data() + 12), 3u) << "block length";
    EXPECT_EQ(getU16(frame.data() + 14), 0x1234u);
    EXPECT_EQ(Bytes(frame.begin() + 16, frame.end()), (Bytes{0x55, 0xAA, 1, 2, 3, 0, 0}));
}

TEST(NetFrames, WriteBlockMustFitTheSendBuffer)
{
    Bytes data(kNetMaxWriteBlock + 1);
    Bytes frame(kNetBufferSize + 16);
    EXPECT_EQ(kNetMaxWriteBlock, 63980u);
    // With 20 bytes of overhead, 63980 data bytes make a frame of exactly 64000. One byte more
    // gives 0, which callers must take as "nothing to send".
    EXPECT_EQ(encodeNetDataFrame(plain(1, 152), 1, data.data(), 63981, frame.data()), 0u);
    EXPECT_EQ(encodeNetDataFrame(plain(1, 152), 1, data.data(), 63980, frame.data()), 64000u);
}

TEST(Sequence, NeverZeroAndWrapsToOne)
{
    // A reply with sequence 0 is matched to any header by the reply scan, so 0 cannot identify a
    // header and the count goes from 0xFFFF straight to 1.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {{0, 1}, {1, 2}, {0xFFFE, 0xFFFF}, {0xFFFF, 1}};
    for (auto [current, next] : cases)
        EXPECT_EQ(nextSequence(current), next) << current;
}

// Offset, accepted and value are compared for complete scans only; in the other cases they are
// mere fillers.
struct ScanCase {
    const char *name;
    Bytes received;
    std::uint16_t sequence;
    std::size_t expectedData;
    ScanState state;
    std::size_t offset;
    bool accepted;
    std::uint32_t value;
};

TEST(ReplyScan, FindsTheReplyToTheLastHeader)
{
    auto concat = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const auto &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The 0xAA without a following 0x55 is a false start that the scan has to step over before it
    // finds the reply at offset 3.
    const Bytes junk{0x00, 0xAA, 0x13};
    // The expected data size of 3 leaves out the two marker bytes, so a complete read takes 10 + 2
    // + 3 = 15 bytes. A wrong marker breaks the read at once, while missing bytes only leave it
    // incomplete.
    const Bytes readData{0x55, 0xAA, 9, 8, 7};
    const ScanCase cases[] = {
        {"reply behind junk", concat({junk, netReply(1, 1, 42, 7)}), 7, 0, ScanState::Complete, 3, true, 42},
        {"other sequence skipped", concat({netReply(1, 1, 1, 6), netReply(1, 1, 2, 7)}), 7, 0,
         ScanState::Complete, 10, true, 2},
        {"sequence 0 taken", netReply(1, 1, 5, 0), 7, 0, ScanState::Complete, 0, true, 5},
        {"sequence 0 behind a reply to an earlier header", concat({netReply(1, 1, 1, 6), netReply(1, 1, 5, 0)}), 7,
         0, ScanState::Complete, 10, true, 5},
        {"other machine skipped", netReply(2, 1, 5, 7), 7, 0, ScanState::Incomplete, 0, false, 0},
        {"first half of a reply", Bytes{0xAA, 0x55, 0x01, 0x01, 0, 0}, 7, 0, ScanState::Incomplete, 0, false,
         0},
        {"refused read carries no data", netReply(1, 0, 3, 7), 7, 3, ScanState::Complete, 0, false, 3},
        {"read with its data", concat({netReply(1, 1, 0, 7), readData}), 7, 3, ScanState::Complete, 0, true, 0},
        {"read data still coming", concat({netReply(1, 1, 0, 7), Bytes{0x55, 0xAA, 9}}), 7, 3,
         ScanState::Incomplete, 0, true, 0},
        {"read without data marker", concat({netReply(1, 1, 0, 7), Bytes{0x00, 0xAA, 9, 8, 7}}), 7, 3,
         ScanState::Broken, 0, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScanResult r =
            scanNetReply(c.received.data(), c.received.size(), 1, c.sequence, c.expectedData);
        EXPECT_EQ(r.state, c.state);
        // An offset of 10 in the table means that one whole reply, also 10 bytes long, was passed
        // over as belonging to another header.
        if (r.state == ScanState::Complete) {
            EXPECT_EQ(r.offset, c.offset);
            EXPECT_EQ(r.reply.accepted, c.accepted);
            EXPECT_EQ(r.reply.value, c.value);
        }
    }
}

TEST(ReplyScan, KeepsTheTailThatMayStartAReply)
{
    const Bytes bytes(30, 0x00);
    const ScanResult r = scanNetReply(bytes.data(), bytes.size(), 1, 1, 0);
    EXPECT_EQ(r.state, ScanState::Incomplete);
    // A reply takes 10 bytes, so the last 9 of the 30 could still be the start of one. Only 30 - 9
    // = 21 may be dropped; dropping more could lose a reply cut in two by the receive.
    EXPECT_EQ(r.discardable, 21u);
}

TEST(WakeUp, BurstAndRepeatsPerRate)
{
    const auto burst = wakeUpBurst();
    EXPECT_EQ(burst[0], 0x55);
    for (int i = 1; i <= 13; ++i)
        EXPECT_EQ(burst[i], 0xAA);
    // 0x55 + 13 * 0xAA is 2295, or 0x08F7, so the last two bytes are the checksum of the fourteen
    // before them.
    EXPECT_EQ(burst[14], 0xF7);
    EXPECT_EQ(burst[15], 0x08);
    EXPECT_TRUE(decodeSerialHeader(burst.data(), burst.size())) << "the burst is a header with a valid checksum";

    // Slow rates get fewer repeats, and a rate of 0 falls in with the fast ones at 30.
    const std::pair<int, int> repeats[] = {{1200, 20}, {2400, 20}, {4800, 25}, {9600, 30}, {38400, 30}, {0, 30}};
    for (auto [rate, count] : repeats)
        EXPECT_EQ(wakeUpRepeats(rate), count) << rate;
}

TEST(Blocks, SplitAndProgressOfA2500ByteTransfer)
{
    // Two full blocks cover 2048 bytes and the third carries the remaining 452.
    ASSERT_EQ(blockCount(2500, 1024), 3u);
    const BlockSpan expected[] = {{0, 1024}, {1024, 1024}, {2048, 452}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(blockSpan(k, 2500, 1024).offset, expected[k].offset);
        EXPECT_EQ(blockSpan(k, 2500, 1024).length, expected[k].length);
    }
    // Progress goes by bytes: 1024 of 2500 is 40.96 %, reported as 41, where cutting off the
    // fraction would give 40. A share of the block count would give 33.
    EXPECT_EQ(blockProgress(1, 2500, 1024), 41);
    EXPECT_EQ(blockProgress(2, 2500, 1024), 82);
    EXPECT_EQ(blockProgress(3, 2500, 1024), 100);
    EXPECT_EQ(netWriteProgress(1, 2500, 1024), 41);
    // Network writes already report 100 at the second of three blocks, where the common formula
    // gives 82.
    EXPECT_EQ(netWriteProgress(2, 2500, 1024), 100);
    EXPECT_EQ(netWriteProgress(3, 2500, 1024), 100);
    // An empty transfer has no block, and an exact multiple of the block size is not followed by
    // an empty one.
    EXPECT_EQ(blockCount(0, 1024), 0u);
    EXPECT_EQ(blockCount(1024, 1024), 1u);
}
