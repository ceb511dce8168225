#pragma once
// qwterm: plays a QW-family terminal on a local address, over TCP, UDP and
// pseudo-terminal serial lines (plain, or behind a modem's AT dialogue). It runs one
// thread of its own, answers every frame from the terminal's side, can be told to
// misbehave, and records every frame for assertions. Like a terminal set up for it, it can
// announce punches as they happen in real-time datagrams to a listening computer.

#include "GLogDatagram.h"
#include "GLogSender.h"
#include "qwterm/TerminalModel.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qwterm {

enum class LinkKind { Tcp, Udp, Serial };
enum class Direction { In, Out };

struct FrameRecord {
    LinkKind link = LinkKind::Tcp;
    Direction direction = Direction::In;
    std::vector<std::uint8_t> bytes;
};

struct HeaderRecord {
    LinkKind link = LinkKind::Tcp;
    vemlink::Header header;
};

// Fault switches. Counts: 0 off, -1 every header, n the next n headers.
struct Faults {
    int silent = 0;         // no acknowledgement, no reply
    int lateReplyMs = 0;    // every answer goes out this much later
    int splitReply = 0;     // answers go out in two pieces, 20 ms apart
    int wrongSequence = 0;  // network replies carry another sequence number
    int zeroSequence = 0;   // network replies carry sequence 0
    int wrongMachine = 0;   // replies carry another machine number
    int refuseBlock = -1;   // this block index of every data transfer is refused
    int dropConnection = 0; // the TCP connection is closed instead of answering
};

// Where real-time datagrams go and how they look. A listening control ignores datagrams
// from its computer's own address, so the terminal sends from another loopback address.
struct RealTimeSettings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 5005;
    std::string fromAddress = "127.0.0.2";
    std::uint16_t ackFlag = velmor::selvaro::kAckToSender; // 1: to the address the records name
    std::size_t noiseBytes = 0;                            // bytes before the datagram's marker
    std::string serialNumber = "QWTERM-0001";
};

inline const std::string kLoopback = "127.0.0.1";

class Emulator {
public:
    Emulator();
    ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // Each returns the port or device path it listens on; 0 or empty on failure. The
    // network links listen on one IPv4 address, the loopback address unless told
    // another (127.x.y.z lets suites that need the fixed port 5005 each have their own).
    std::uint16_t listenTcp(std::uint16_t port = 0, const std::string &address = kLoopback);
    std::uint16_t listenUdp(std::uint16_t port = 0, const std::string &address = kLoopback);
    std::string openSerial(bool modem);
    void stop();

    void setFaults(const Faults &faults);
    Faults faults() const;
    // Frame recording can be switched off for long transfers (benchmarks).
    void setRecording(bool on);
    std::vector<FrameRecord> frames() const;
    std::vector<HeaderRecord> headers() const;
    std::vector<std::string> atCommands() const;
    void clearLog();
    // Prints every frame to standard error as it passes (the program's --trace).
    void setTrace(bool on);

    // Real-time punches: opens the sending socket (false when it cannot be bound). Records
    // without a terminal address get the sender's address and port, the machine number as
    // device id and the settings' serial number.
    bool startRealTime(const RealTimeSettings &settings);
    bool realTimeStarted() const;
    std::uint16_t realTimePort() const;
    // Sends one datagram holding the punches; false when it could not be sent.
    bool sendRealTimePunches(std::span<const velmor::selvaro::GLogPunch> punches);
    // A punch on the terminal: stored in the attendance log and, when real-time sending is
    // on, announced in a datagram of its own.
    bool punch(std::uint32_t enrolNumber, int verifyMode, int inOutMode, int year, int month, int day, int hour,
               int minute, int second);
    // The next datagram that comes back to the sending socket (an acknowledgement).
    std::optional<velmor::selvaro::ReceivedReply> awaitRealTimeReply(int timeoutMs);

    // Runs `f` on the terminal's data under the emulator's lock.
    template <typename F>
    auto withModel(F &&f)
    {
        std::lock_guard guard(m_mutex);
        return f(m_model);
    }

private:
    struct Impl;
    mutable std::mutex m_mutex;
    TerminalModel m_model;
    std::unique_ptr<Impl> m_impl;
    mutable std::mutex m_realTimeMutex;
    RealTimeSettings m_realTime;
    std::unique_ptr<velmor::selvaro::GLogSender> m_sender;
};

// Text of a frame for traces; the parameter of the sign-on command is masked.
std::string describeFrame(const FrameRecord &frame);

} // namespace qwterm
