#pragma once
// The data of one emulated QW terminal and its answers to the commands of the link
// protocol. The emulator calls it under its lock, one header at a time.

#include "vemlink/LinkFrames.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace qwterm {

struct Answer {
    std::uint8_t status = 1; // 1 accepted, else refused
    std::uint32_t value = 0;
};

enum class CommandKind { Plain, Read, Write };

// Per connection (or per serial line): sign-on and the transfer under way.
struct SessionState {
    bool signedOn = false;
    std::uint8_t readCommand = 0;
    std::vector<std::uint8_t> readImage;
    std::size_t readFirstBlock = 0;
    std::vector<std::uint8_t> writeBuffer;
    std::size_t writeFirstBlock = 0;
};

inline constexpr std::uint8_t kCmdDeviceHeader = 19;
inline constexpr std::uint8_t kCmdSignOn = 128;
inline constexpr std::uint8_t kCmdDeviceStatus = 180;

class TerminalModel {
public:
    TerminalModel();

    std::uint8_t machine = 1;
    std::uint32_t password = 0; // 0: no sign-on needed
    std::array<std::uint8_t, 48> deviceHeader{};
    std::map<std::uint32_t, std::uint32_t> statusValues; // answers of command 180 by kind
    // Data areas that tests give to any command code: reads return them, writes fill them.
    std::map<std::uint8_t, std::vector<std::uint8_t>> readAreas;
    std::map<std::uint8_t, std::vector<std::uint8_t>> writtenAreas;
    std::map<std::uint8_t, Answer> writeAnswers; // answer to each block of a written area

    CommandKind kindOf(std::uint8_t command) const;
    // Answers a plain command; `network` links need the sign-on when a password is set.
    Answer plain(const vemlink::Header &header, SessionState &session, bool network);
    // Answers block `header.index` of a read; fills `data` with header.length bytes.
    Answer readBlock(const vemlink::Header &header, SessionState &session, bool network,
                     std::vector<std::uint8_t> &data);
    // Takes block `header.index` of a write.
    Answer writeBlock(const vemlink::Header &header, const std::uint8_t *data, std::size_t length,
                      SessionState &session, bool network);

private:
    bool mayAnswer(const vemlink::Header &header, const SessionState &session, bool network) const;
    Answer readImage(const vemlink::Header &header, std::vector<std::uint8_t> &image);
    Answer takeWrite(const vemlink::Header &header, const std::vector<std::uint8_t> &soFar);
};

} // namespace qwterm
