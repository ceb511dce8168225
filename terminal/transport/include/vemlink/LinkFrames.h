#pragma once
// The bytes of the QW link protocol: command headers, acknowledgements, replies, data
// frames and the wake-up burst, for serial links (checksum) and network links (sequence
// number). Every function here works on buffers only; the transports do the I/O.
// Multi-byte fields are little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vemlink {

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kAckSize = 6;
inline constexpr std::size_t kReplySize = 10;
inline constexpr std::uint16_t kPlainIndex = 0xFFFF;

// Serial links: one frame buffer holds marker, machine, at most 10000 data bytes, checksum.
inline constexpr std::size_t kSerialMaxData = 10000;
inline constexpr std::size_t kSerialFrameBufferSize = kSerialMaxData + 5;
// Network links: fixed send and receive buffers; a data frame is header + marker + data
// + 2 reserved bytes and must fit the send buffer.
inline constexpr std::size_t kNetBufferSize = 64000;
inline constexpr std::size_t kNetDataFrameOverhead = kHeaderSize + 4;
inline constexpr std::size_t kNetMaxWriteBlock = kNetBufferSize - kNetDataFrameOverhead;
// A read reply carries the reply, the 0x55 0xAA marker and the block's data.
inline constexpr std::size_t kNetReadReplyOverhead = kReplySize + 2;
inline constexpr std::size_t kNetMaxReadBlock = kNetBufferSize - kNetReadReplyOverhead;

// Progress message code sent to a host's progress sink after each block (WM_USER + 256).
inline constexpr unsigned kProgressMessage = 0x0500;

struct Header {
    std::uint8_t machine = 0;
    std::uint8_t command = 0;
    std::uint32_t parameter = 0;
    std::uint16_t value = 0;
    std::uint16_t index = kPlainIndex;
    std::uint16_t length = 0;
    std::uint16_t trailer = 0; // checksum (serial) or sequence number (network)
};

struct Reply {
    std::uint8_t machine = 0;
    bool accepted = false;   // status byte 1
    std::uint8_t status = 0; // the raw status byte
    std::uint32_t value = 0;
    std::uint16_t trailer = 0; // checksum (serial) or sequence number (network)
};

std::uint16_t getU16(const std::uint8_t *p);
std::uint32_t getU32(const std::uint8_t *p);
void putU16(std::uint8_t *p, std::uint16_t v);
void putU32(std::uint8_t *p, std::uint32_t v);

// 0xFF plus the sum of bytes 2 to 13 of a header, kept to 16 bits.
std::uint16_t serialHeaderChecksum(const std::uint8_t *header);
// 0xFF plus the sum of bytes 2 to 7 of a reply.
std::uint16_t serialReplyChecksum(const std::uint8_t *reply);
// 0xFF plus the machine number plus the sum of the data bytes.
std::uint16_t serialDataChecksum(std::uint8_t machine, const std::uint8_t *data, std::size_t n);

// Headers. The serial form computes its checksum, the network form carries `sequence`.
void encodeHeaderFields(const Header &h, std::uint8_t *out); // bytes 0..13 only
void encodeSerialHeader(const Header &h, std::uint8_t *out);
void encodeNetHeader(const Header &h, std::uint16_t sequence, std::uint8_t *out);
// Decoding checks the marker; the serial form also checks the checksum.
std::optional<Header> decodeSerialHeader(const std::uint8_t *in, std::size_t n);
std::optional<Header> decodeNetHeader(const std::uint8_t *in, std::size_t n);

// Serial acknowledgement (terminal -> computer): 5A A5 machine 03 and 2 bytes not examined.
void encodeSerialAck(std::uint8_t machine, std::uint8_t *out);
bool checkSerialAck(const std::uint8_t *in, std::size_t n, std::uint8_t machine);

// Serial reply (terminal -> computer): AA 55 machine status value checksum.
void encodeSerialReply(std::uint8_t machine, std::uint8_t status, std::uint32_t value, std::uint8_t *out);
std::optional<Reply> decodeSerialReply(const std::uint8_t *in, std::size_t n, std::uint8_t machine);

// Serial data frame, either direction: 55 AA machine data checksum. Returns n + 5.
std::size_t encodeSerialDataFrame(std::uint8_t machine, const std::uint8_t *data, std::size_t n,
                                  std::uint8_t *out);
// Checks markers, machine and checksum of an n + 5 byte frame holding n data bytes.
bool checkSerialDataFrame(const std::uint8_t *in, std::size_t frameLength, std::uint8_t machine);

// Network data frame (computer -> terminal): header with length n, 55 AA, data, 2 reserved
// bytes (sent as zero). Returns n + 20, or 0 when n exceeds kNetMaxWriteBlock.
std::size_t encodeNetDataFrame(const Header &h, std::uint16_t sequence, const std::uint8_t *data,
                               std::size_t n, std::uint8_t *out);

// Network reply (terminal -> computer): AA 55 machine status value sequence.
void encodeNetReply(std::uint8_t machine, std::uint8_t status, std::uint32_t value, std::uint16_t sequence,
                    std::uint8_t *out);

// Result of scanning received network bytes for the reply to the last header sent.
enum class ScanState {
    Incomplete, // no reply yet, or a reply whose data has not all arrived: receive more
    Complete,   // reply found (and, for an accepted read, all its data)
    Broken,     // a reply was found but what follows it is not a data block
};
struct ScanResult {
    ScanState state = ScanState::Incomplete;
    std::size_t offset = 0; // where the reply starts
    Reply reply;
    // Bytes that can be dropped from the front of the buffer without losing a reply that
    // may still be completed by the next receive.
    std::size_t discardable = 0;
};
// Looks for AA 55 machine with a sequence field equal to `sequence` or 0 (terminals
// answer some commands with 0, at any time). With `expectedData` > 0 an accepted reply must be followed by
// 55 AA and that many data bytes (they begin at offset + 12).
ScanResult scanNetReply(const std::uint8_t *buf, std::size_t received, std::uint8_t machine,
                        std::uint16_t sequence, std::size_t expectedData);

// Network sequence numbers: 16 bits, 0 is never sent, after 0xFFFF comes 1.
std::uint16_t nextSequence(std::uint16_t current);

// The wake-up burst: 55, thirteen AA, F7 08 (a valid header of all-AA fields).
std::array<std::uint8_t, kHeaderSize> wakeUpBurst();
// How many bursts wake terminals at a line rate: 20 at 1200/2400, 25 at 4800, else 30.
int wakeUpRepeats(int baudRate);

// Block transfers: block k carries bytes k*B .. min((k+1)*B, length) - 1.
struct BlockSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::size_t blockCount(std::size_t length, std::size_t blockSize);
BlockSpan blockSpan(std::size_t k, std::size_t length, std::size_t blockSize);
// Progress after `done` blocks (counting from 1): min(100, done*B*100/length + 1).
int blockProgress(std::size_t done, std::size_t length, std::size_t blockSize);
// The network write reports 100 as soon as less than one block remains to be sent.
int netWriteProgress(std::size_t done, std::size_t length, std::size_t blockSize);

} // namespace vemlink
