/*
 * Speaks a framed request and reply protocol with a terminal over a tty, set to raw mode and read
 * without blocking. A successful open leaves a configured line, dialled first if it is a modem
 * link, and the block transfers and plain commands then run over it. Each exchange sends a header,
 * waits for its acknowledgement and then the reply, with a data frame before or after that reply
 * when a block moves. Lost or damaged answers restart the exchange from the header. The
 * descriptor, line rate and frame buffer are shared without a lock, so exchanges must not overlap.
 */
#include "CSerialTransport.h"

#include "PortProfile.h"
#include "SerialSpeed.h"
#include "WaitClock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vemlink {

namespace {

constexpr int kAtStepMs = 50;
constexpr std::size_t kAtAnswerSize = 256;
constexpr std::size_t kUsbChunk = 255;
constexpr int kWritePerByteMs = 2;

// Only the text is folded to upper case, so the prefix must be given in capitals: "atd5" matches
// "ATD", but a prefix of "atd" would match nothing.
bool startsWithNoCase(const std::string &text, const char *prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

void setModemLines(int fd, int lines, bool on)
{
    // Pseudo-terminals and some adapters have no modem lines; that is not an error.
    (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines);
}

} // namespace

CSerialTransport::CSerialTransport(const LinkTimings &timings) : m_timings(timings) {}

CSerialTransport::~CSerialTransport()
{
    closePort();
}

int CSerialTransport::readTimePerByteMs() const
{
    // Integer division gives 2 ms a byte at 9600, 1 at 19200 and 0 at higher rates, where the
    // caller's limit alone applies. Until a rate is set, 10 ms is assumed.
    return m_lineRate > 0 ? 19200 / m_lineRate : 10;
}

int CSerialTransport::readLimit(int limitMs, std::size_t length) const
{
    // At 9600, a limit of 100 ms for 10 bytes becomes 100 + 10 * 2 = 120 ms.
    return limitMs + static_cast<int>(length) * readTimePerByteMs();
}

int CSerialTransport::open(int port, bool modem, const char *dialString, int dialWaitSeconds)
{
    m_modem = modem;
    if (modem && (dialString == nullptr || *dialString == '\0'))
        return 0;
    closePort();

    const std::string path = comDevicePath(port);
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the process's controlling terminal.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return 0;
    // Exclusive use is claimed so that another ordinary open of the port fails; a device that does
    // not know the request is still accepted.
    if (ioctl(m_fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        closePort();
        return 0;
    }
    // The saved settings are both the base for configureLine and what closePort restores, so a
    // port whose settings cannot be read is not used.
    m_haveSavedLine = tcgetattr(m_fd, &m_savedLine) == 0;
    if (!m_haveSavedLine || !configureLine(port, modem)) {
        closePort();
        return 0;
    }
    tcflush(m_fd, TCIOFLUSH);
    if (!modem)
        return 1;

    // A wait outside 10 to 60 seconds is replaced by 10, not clamped: 90 becomes 10, not 60.
    m_dialWait = (dialWaitSeconds >= 10 && dialWaitSeconds <= 60) ? dialWaitSeconds : 10;
    // Order matters: ATE1 turns the echo on, and awaitAtAnswer needs the echoed "ATD" to accept a
    // CONNECT. Each command must be answered before the next is sent.
    const std::string commands[] = {"AT&F", "ATE1", "ATN1", "ATH0", "ATS0=1", std::string("ATD") + dialString};
    for (const auto &command : commands) {
        if (!sendAtCommand(command) || !awaitAtAnswer(command)) {
            closePort();
            return 0;
        }
    }
    pauseMs(1000);
    m_connectTime = std::chrono::steady_clock::now();
    return 1;
}

bool CSerialTransport::configureLine(int port, bool modem)
{
    LineSettings line;
    if (!(modem ? modemLineSettings(port, line) : directLineSettings(port, line)))
        return false;
    termios tio = m_savedLine;
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // Software flow control must be off, since frames are binary and bytes equal to XON or XOFF
    // would otherwise be swallowed.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    // 'n' means no parity and 'o' odd; any other value selects even, because PARENB is set without
    // PARODD.
    if (line.parity != 'n') {
        tio.c_cflag |= PARENB;
        if (line.parity == 'o')
            tio.c_cflag |= PARODD;
        tio.c_iflag |= INPCK;
    }
    if (line.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // With both at zero a read returns at once with whatever has arrived, so readExact takes a
    // count of 0 as "nothing yet" and does its waiting in poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0 || !setLineRate(m_fd, line.rate))
        return false;
    setModemLines(m_fd, TIOCM_DTR | TIOCM_RTS, modem);
    // Stored only once the line has accepted the rate, since read limits and the wake-up repeat
    // count are worked out from it.
    m_lineRate = line.rate;
    return true;
}

int CSerialTransport::closePort()
{
    if (m_fd < 0)
        return 1;
    setModemLines(m_fd, TIOCM_DTR, false);
    tcflush(m_fd, TCIOFLUSH);
    if (m_modem) {
        // The guard time counts from the connection, not from the hang-up: with a guard of 3000 ms
        // and a link up for 1200 ms, 1800 ms are left to wait.
        const auto up = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              m_connectTime);
        pauseMs(m_timings.modemHangupGuardMs - static_cast<int>(up.count()));
    }
    if (m_haveSavedLine)
        tcsetattr(m_fd, TCSANOW, &m_savedLine);
    ::close(m_fd);
    m_fd = -1;
    m_haveSavedLine = false;
    return 1;
}

// Handles partial writes by continuing from the first unsent byte until a single deadline covering
// the whole buffer passes. Ten bytes with a limit of 100 ms get 120 ms. On false, some of the
// bytes may already have gone out.
bool CSerialTransport::writeAll(const std::uint8_t *data, std::size_t length, int limitMs)
{
    if (m_fd < 0)
        return false;
    const Deadline deadline(limitMs + static_cast<int>(length) * kWritePerByteMs);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(m_fd, data + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{m_fd, POLLOUT, 0};
        const int left = deadline.remainingMs();
        if (left == 0 || ::poll(&p, 1, left) <= 0)
            return false;
    }
    return true;
}

// Returns the number of bytes received, and callers treat anything short of the length as failure.
// The limit covers the whole read rather than each byte, so callers first stretch it with
// readLimit.
std::size_t CSerialTransport::readExact(std::uint8_t *data, std::size_t length, int limitMs)
{
    if (m_fd < 0)
        return 0;
    const Deadline deadline(limitMs);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(m_fd, data + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        pollfd p{m_fd, POLLIN, 0};
        const int left = deadline.remainingMs();
        if (left == 0 || ::poll(&p, 1, left) <= 0)
            break;
        // Without this exit, poll would keep returning at once on a broken descriptor and the loop
        // would spin until the deadline.
        if (p.revents & (POLLERR | POLLNVAL))
            break;
    }
    return done;
}

// Polls the driver's output queue every millisecond. It reports nothing: an expired limit or a
// device that cannot give the count simply ends the wait.
void CSerialTransport::waitTransmitEmpty(int limitMs)
{
    const Deadline deadline(limitMs);
    int pending = 0;
    while (ioctl(m_fd, TIOCOUTQ, &pending) == 0 && pending > 0 && !deadline.passed())
        pauseMs(1);
}

// Input is flushed before the header is written, so a late answer to an earlier attempt is not
// taken for the answer to this one. That is what lets the exchange loops simply send the header
// again.
bool CSerialTransport::sendHeader(const Header &header)
{
    std::uint8_t bytes[kHeaderSize];
    encodeSerialHeader(header, bytes);
    // Stale input is thrown away; output is not, since the bytes already written (a
    // wake-up burst, the previous frame) must still reach the terminal.
    tcflush(m_fd, TCIFLUSH);
    pauseMs(1);
    if (!writeAll(bytes, kHeaderSize, m_timings.serialHeaderWriteMs))
        return false;
    waitTransmitEmpty(m_timings.serialHeaderWriteMs);
    pauseMs(1);
    return true;
}

// With chunking on, 600 bytes go out as 255, 255 and 90, and the output queue is given time to
// drain after each piece. With it off, the whole frame is one piece.
bool CSerialTransport::writeDataFrame(const std::uint8_t *frame, std::size_t length)
{
    const std::size_t piece = m_usbChunking ? kUsbChunk : length;
    for (std::size_t offset = 0; offset < length; offset += piece) {
        const std::size_t n = std::min(piece, length - offset);
        if (!writeAll(frame + offset, n, m_timings.serialFrameWriteMs))
            return false;
        waitTransmitEmpty(m_timings.serialFrameWriteMs);
    }
    return true;
}

// True means that a valid reply came, not that the terminal agreed: a refusal also returns true,
// with status 0. `value` is both input, cut to its low 16 bits, and output; on false, it and
// `status` are unchanged. A lost reply makes the header go out again, so the terminal can see one
// command more than once.
bool CSerialTransport::plainCommand(std::uint8_t machine, std::uint8_t command, std::uint32_t parameter,
                                    std::uint32_t &value, std::uint16_t &status, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    Header header;
    header.machine = machine;
    header.command = command;
    header.parameter = parameter;
    header.value = static_cast<std::uint16_t>(value);
    for (int attempt = 0; attempt < m_timings.serialAttempts; ++attempt) {
        if (!sendHeader(header))
            return false;
        std::uint8_t ack[kAckSize];
        if (readExact(ack, kAckSize, readLimit(m_timings.ackWaitMs, kAckSize)) != kAckSize ||
            !checkSerialAck(ack, kAckSize, machine))
            continue;
        std::uint8_t bytes[kReplySize];
        if (readExact(bytes, kReplySize, readLimit(timeoutMs, kReplySize)) != kReplySize)
            continue;
        const auto reply = decodeSerialReply(bytes, kReplySize, machine);
        if (!reply)
            continue;
        status = reply->accepted ? 1 : 0;
        value = reply->value;
        return true;
    }
    return false;
}

BlockOutcome CSerialTransport::exchangeReadBlock(TransferRequest &request, std::size_t k, BlockSpan span,
                                                 std::uint32_t &value)
{
    // Built once, before the loop, because a reply overwrites `value` even if its data frame then
    // fails the check; a retry must repeat the original header.
    const Header header = blockHeader(request, k, span, value);
    for (int attempt = 0; attempt < m_timings.serialAttempts; ++attempt) {
        if (!sendHeader(header))
            return BlockOutcome::Failed;
        std::uint8_t ack[kAckSize];
        if (readExact(ack, kAckSize, readLimit(m_timings.ackWaitMs, kAckSize)) != kAckSize ||
            !checkSerialAck(ack, kAckSize, request.machine))
            continue;
        std::uint8_t bytes[kReplySize];
        if (readExact(bytes, kReplySize, readLimit(request.timeoutMs, kReplySize)) != kReplySize)
            continue;
        const auto reply = decodeSerialReply(bytes, kReplySize, request.machine);
        if (!reply)
            continue;
        value = reply->value;
        if (!reply->accepted)
            return BlockOutcome::Refused;
        // The data starts at offset 3 and two bytes follow it, so a span of 100 bytes arrives as a
        // frame of 105.
        const std::size_t frameLength = span.length + 5;
        if (readExact(m_frame.data(), frameLength, readLimit(request.timeoutMs, frameLength)) != frameLength ||
            !checkSerialDataFrame(m_frame.data(), frameLength, request.machine))
            continue;
        // Copied only after the frame check, so a damaged frame never reaches the caller's buffer.
        std::copy_n(m_frame.data() + 3, span.length, request.buffer + span.offset);
        return BlockOutcome::Accepted;
    }
    return BlockOutcome::Failed;
}

BlockOutcome CSerialTransport::exchangeWriteBlock(TransferRequest &request, std::size_t k, BlockSpan span,
                                                  std::uint32_t &value)
{
    const Header header = blockHeader(request, k, span, value);
    // The frame is encoded once and stays in m_frame, so each retry sends the same bytes, but only
    // after its header has been acknowledged again.
    const std::size_t frameLength =
        encodeSerialDataFrame(request.machine, request.buffer + span.offset, span.length, m_frame.data());
    for (int attempt = 0; attempt < m_timings.serialAttempts; ++attempt) {
        if (!sendHeader(header))
            return BlockOutcome::Failed;
        std::uint8_t ack[kAckSize];
        if (readExact(ack, kAckSize, readLimit(m_timings.ackWaitMs, kAckSize)) != kAckSize ||
            !checkSerialAck(ack, kAckSize, request.machine))
            continue;
        if (!writeDataFrame(m_frame.data(), frameLength))
            return BlockOutcome::Failed;
        std::uint8_t bytes[kReplySize];
        if (readExact(bytes, kReplySize, readLimit(request.timeoutMs, kReplySize)) != kReplySize)
            continue;
        const auto reply = decodeSerialReply(bytes, kReplySize, request.machine);
        if (!reply)
            continue;
        value = reply->value;
        return reply->accepted ? BlockOutcome::Accepted : BlockOutcome::Refused;
    }
    return BlockOutcome::Failed;
}

bool CSerialTransport::dataRead(TransferRequest &request)
{
    // Blocks pass through the fixed-size m_frame, so an oversized block is refused before anything
    // is sent.
    if (m_fd < 0 || request.blockSize > kSerialMaxData)
        return false;
    return runBlockTransfer(request, false, [&](std::size_t k, BlockSpan span, std::uint32_t &value) {
        return exchangeReadBlock(request, k, span, value);
    });
}

bool CSerialTransport::dataWrite(TransferRequest &request)
{
    if (m_fd < 0 || request.blockSize > kSerialMaxData)
        return false;
    return runBlockTransfer(request, false, [&](std::size_t k, BlockSpan span, std::uint32_t &value) {
        return exchangeWriteBlock(request, k, span, value);
    });
}

// Does not wait for an acknowledgement, so true says only that the header was written.
bool CSerialTransport::powerOffHeader(std::uint8_t machine, std::uint8_t command)
{
    if (m_fd < 0)
        return false;
    Header header;
    header.machine = machine;
    header.command = command;
    header.index = kPlainIndex;
    return sendHeader(header);
}

// Sends the burst as often as the line rate calls for and lets it drain. No answer is read, so
// true does not show that the terminal is awake.
bool CSerialTransport::wakeUp()
{
    if (m_fd < 0)
        return false;
    const auto burst = wakeUpBurst();
    tcflush(m_fd, TCIFLUSH);
    pauseMs(1);
    const int repeats = wakeUpRepeats(m_lineRate);
    for (int i = 0; i < repeats; ++i)
        if (!writeAll(burst.data(), burst.size(), m_timings.serialHeaderWriteMs))
            return false;
    waitTransmitEmpty(m_timings.serialFrameWriteMs);
    pauseMs(1);
    return true;
}

bool CSerialTransport::sendAtCommand(const std::string &command)
{
    // Old input is dropped so that an earlier "OK" cannot be taken as the answer to this command.
    tcflush(m_fd, TCIFLUSH);
    pauseMs(1);
    const std::string line = command + "\r";
    return writeAll(reinterpret_cast<const std::uint8_t *>(line.data()), line.size(),
                    m_timings.serialHeaderWriteMs);
}

bool CSerialTransport::awaitAtAnswer(const std::string &command)
{
    const bool dial = startsWithNoCase(command, "ATD");
    // Ordinary commands get 20 steps of 50 ms, one second; a dial wait of 10 seconds gives 200
    // steps.
    const int steps = dial ? m_dialWait * 20 : 20;
    const Deadline deadline(steps * kAtStepMs);
    std::string answer;
    while (!deadline.passed()) {
        std::uint8_t chunk[kAtAnswerSize];
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, std::min(kAtStepMs, deadline.remainingMs())) > 0) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            // Text collects across reads, as an answer may arrive in parts; past 256 bytes the
            // rest is read but dropped.
            if (n > 0)
                answer.append(reinterpret_cast<const char *>(chunk),
                              std::min<std::size_t>(static_cast<std::size_t>(n), kAtAnswerSize - answer.size()));
        }
        if (answer.find('\r') == std::string::npos)
            continue;
        // CONNECT counts only when the collected text begins with the echoed dial command. Any
        // other answer, such as a busy report, does not end the wait early.
        if (answer.find("OK") != std::string::npos ||
            (startsWithNoCase(answer, "ATD") && answer.find("CONNECT") != std::string::npos))
            return true;
    }
    return false;
}

} // namespace vemlink
