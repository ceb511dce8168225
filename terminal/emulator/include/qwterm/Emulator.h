#pragma once
// qwterm: plays a QW-family terminal on the loopback address, over TCP, UDP and
// pseudo-terminal serial lines (plain, or behind a modem's AT dialogue). It runs one
// thread of its own, answers every frame from the terminal's side, can be told to
// misbehave, and records every frame for assertions.

#include "qwterm/TerminalModel.h"

#include <cstdint>
#include <memory>
#include <mutex>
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
    int wrongMachine = 0;   // replies carry another machine number
    int refuseBlock = -1;   // this block index of every data transfer is refused
    int dropConnection = 0; // the TCP connection is closed instead of answering
};

class Emulator {
public:
    Emulator();
    ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // Each returns the port or device path it listens on; 0 or empty on failure.
    std::uint16_t listenTcp(std::uint16_t port = 0);
    std::uint16_t listenUdp(std::uint16_t port = 0);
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
};

// Text of a frame for traces; the parameter of the sign-on command is masked.
std::string describeFrame(const FrameRecord &frame);

} // namespace qwterm
