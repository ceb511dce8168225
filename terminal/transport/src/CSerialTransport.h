#pragma once
// CSerialTransport: the frames over a serial port (direct RS-232/485 line, modem line
// dialled with AT commands, or a USB terminal's virtual serial port). Serial frames carry
// a checksum; every header is acknowledged before its reply.

#include "LinkTransport.h"
#include "vemlink/LinkFrames.h"

#include <array>
#include <chrono>
#include <string>
#include <termios.h>

namespace vemlink {

class CSerialTransport : public LinkTransport {
public:
    explicit CSerialTransport(const LinkTimings &timings);
    ~CSerialTransport() override;
    CSerialTransport(const CSerialTransport &) = delete;
    CSerialTransport &operator=(const CSerialTransport &) = delete;

    // Opens COM<port> (its device path from the ports profile); 1 on success, else 0 with
    // the port closed. A modem link dials `dialString` after the AT set-up commands.
    int open(int port, bool modem, const char *dialString, int dialWaitSeconds);
    // Closes the port and puts back the line settings it had before the open.
    int closePort();
    void close() override { closePort(); }

    void setUsbChunking(std::int32_t flag) { m_usbChunking = flag; }
    int lineRate() const { return m_lineRate; }
    bool isOpen() const { return m_fd >= 0; }
    // The dial wait used by the last modem open, in seconds.
    int dialWait() const { return m_dialWait; }

    bool plainCommand(std::uint8_t machine, std::uint8_t command, std::uint32_t parameter, std::uint32_t &value,
                      std::uint16_t &status, int timeoutMs) override;
    bool dataRead(TransferRequest &request) override;
    bool dataWrite(TransferRequest &request) override;
    bool powerOffHeader(std::uint8_t machine, std::uint8_t command) override;
    bool wakeUp() override;

    // Writes a data frame, in pieces of at most 255 bytes when USB chunking is on.
    bool writeDataFrame(const std::uint8_t *frame, std::size_t length);

private:
    bool configureLine(int port, bool modem);
    bool sendAtCommand(const std::string &command);
    bool awaitAtAnswer(const std::string &command);
    bool sendHeader(const Header &header);
    bool writeAll(const std::uint8_t *data, std::size_t length, int limitMs);
    std::size_t readExact(std::uint8_t *data, std::size_t length, int limitMs);
    void waitTransmitEmpty(int limitMs);
    int readTimePerByteMs() const;
    int readLimit(int limitMs, std::size_t length) const;
    BlockOutcome exchangeReadBlock(TransferRequest &request, std::size_t k, BlockSpan span, std::uint32_t &value);
    BlockOutcome exchangeWriteBlock(TransferRequest &request, std::size_t k, BlockSpan span, std::uint32_t &value);

    const LinkTimings &m_timings;
    std::int32_t m_usbChunking = 0;
    int m_fd = -1;
    termios m_savedLine{};
    bool m_haveSavedLine = false;
    int m_lineRate = 0;
    bool m_modem = false;
    int m_dialWait = 10;
    std::chrono::steady_clock::time_point m_connectTime;
    std::array<std::uint8_t, kSerialFrameBufferSize> m_frame{};
};

} // namespace vemlink
