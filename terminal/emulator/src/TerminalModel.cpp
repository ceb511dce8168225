#include "qwterm/TerminalModel.h"

#include <algorithm>

namespace qwterm {

using vemlink::Header;

TerminalModel::TerminalModel()
{
    deviceHeader[15] = 1; // attendance log: 8-byte records
    deviceHeader[14] = 1; // management log: 16-byte records
}

CommandKind TerminalModel::kindOf(std::uint8_t command) const
{
    if (readAreas.count(command))
        return CommandKind::Read;
    if (writtenAreas.count(command))
        return CommandKind::Write;
    switch (command) {
    case kCmdDeviceHeader:
        return CommandKind::Read;
    default:
        return CommandKind::Plain;
    }
}

bool TerminalModel::mayAnswer(const Header &header, const SessionState &session, bool network) const
{
    return !network || password == 0 || session.signedOn || header.command == kCmdSignOn;
}

Answer TerminalModel::plain(const Header &header, SessionState &session, bool network)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    switch (header.command) {
    case kCmdSignOn:
        session.signedOn = password == 0 || header.parameter == password;
        return session.signedOn ? Answer{1, 0} : Answer{0, 0};
    case kCmdDeviceStatus: {
        const auto it = statusValues.find(header.parameter);
        return {1, it == statusValues.end() ? 0u : it->second};
    }
    default:
        return {0, 0}; // a command this terminal does not know
    }
}

Answer TerminalModel::readImage(const Header &header, std::vector<std::uint8_t> &image)
{
    if (const auto it = readAreas.find(header.command); it != readAreas.end()) {
        image = it->second;
        return {1, static_cast<std::uint32_t>(image.size())};
    }
    if (header.command == kCmdDeviceHeader) {
        image.assign(deviceHeader.begin(), deviceHeader.end());
        return {1, 0};
    }
    return {0, 0};
}

Answer TerminalModel::readBlock(const Header &header, SessionState &session, bool network,
                                std::vector<std::uint8_t> &data)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    if (header.index == 0 || session.readCommand != header.command) {
        session.readCommand = header.command;
        session.readFirstBlock = header.length;
        const Answer answer = readImage(header, session.readImage);
        if (answer.status != 1) {
            session.readImage.clear();
            return answer;
        }
    }
    const std::size_t offset = static_cast<std::size_t>(header.index) * session.readFirstBlock;
    data.assign(header.length, 0);
    if (offset < session.readImage.size()) {
        const std::size_t n = std::min<std::size_t>(header.length, session.readImage.size() - offset);
        std::copy_n(session.readImage.begin() + static_cast<std::ptrdiff_t>(offset), n, data.begin());
    }
    return {1, static_cast<std::uint32_t>(session.readImage.size())};
}

Answer TerminalModel::takeWrite(const Header &header, const std::vector<std::uint8_t> &soFar)
{
    if (const auto it = writtenAreas.find(header.command); it != writtenAreas.end()) {
        it->second = soFar;
        const auto answer = writeAnswers.find(header.command);
        return answer == writeAnswers.end() ? Answer{1, 0} : answer->second;
    }
    return {0, 0};
}

Answer TerminalModel::writeBlock(const Header &header, const std::uint8_t *data, std::size_t length,
                                 SessionState &session, bool network)
{
    if (!mayAnswer(header, session, network))
        return {0, 0};
    if (header.index == 0) {
        session.writeBuffer.clear();
        session.writeFirstBlock = length;
    }
    const std::size_t offset = static_cast<std::size_t>(header.index) * session.writeFirstBlock;
    if (session.writeBuffer.size() < offset + length)
        session.writeBuffer.resize(offset + length);
    std::copy_n(data, length, session.writeBuffer.begin() + static_cast<std::ptrdiff_t>(offset));
    return takeWrite(header, session.writeBuffer);
}

} // namespace qwterm
