#pragma once
// An emulated ZK-family terminal for tests and demos: it listens on one port for TCP and
// UDP on a loopback address, answers the wire protocol from its store, sends real-time
// events, injects faults on request and records every frame.
//
// It runs on a thread of its own; every public call is safe from any thread. A host
// program needs only:
//     velmor::zk::ZkTerminalServer zk;
//     zk.start(4370);      // ... and zk.stop() at the end (the destructor stops too)

#include "zkwire/ZkChannel.h"
#include "zkwire/ZkTerminalStore.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmor::zk {

enum class FaultKind {
    Silence,     // the request is ignored and gets no answer
    Late,        // the answer goes out after delayMs
    Split,       // TCP: each answer frame goes out in pieces, delayMs apart
    WrongReply,  // the answer carries another reply number
    Error,       // the answer is `code` (ACK_ERROR unless set), the request has no effect
    Drop,        // the connection is closed instead of answering
    Oversized,   // a large read's stat block claims 4 GiB; a template read's data frame
                 // is repeated `code` times
    Paced,       // the answer's frames go out delayMs apart
    Dribble,     // as Paced, with the data of a large or a template read cut into DATA
                 // frames of pieceBytes each
    // A terminal that keeps talking instead of answering, for talkMs:
    Chatter,     // every delayMs a reply to the number before the request's
    EventFlood,  // an ATTLOG event at once, and another one for every acknowledgement
    Stutter,     // the answer's first frame every delayMs, the rest never
    Garbled,     // the answer every delayMs, with a checksum that does not hold
    Junk,        // TCP: bytes that hold no frame's magic every delayMs, never the answer
    Trickle,     // TCP: instead of the answer, a frame announcing kMaxPacketSize bytes,
                 // of which pieceBytes go out every delayMs
    // TCP, the answer given:
    ShortFrame,  // in the same write behind a frame that announces `code` bytes (at most
                 // 7, fewer than a header)
    SlowLink,    // pieceBytes of its frames every delayMs, as a slow but steady link
    Crossed,     // the answer to another request, `code` with crossData, under the
                 // request's own reply number
};

struct Fault {
    FaultKind kind = FaultKind::Silence;
    std::uint16_t command = 0; // the request it applies to; 0 = any but CONNECT
    int delayMs = 50;
    std::uint16_t code = 2001; // ACK_ERROR
    int times = 1;             // how many requests it hits; -1 = all of them
    int talkMs = 2000;         // Chatter, EventFlood, Stutter, Junk, Trickle: how long the talk goes on
    std::size_t pieceBytes = 1024; // Junk, Trickle, SlowLink, Dribble: the bytes sent every delayMs
    Bytes crossData{};             // Crossed: the data of the request whose answer is sent
};

struct RecordedFrame {
    bool fromClient = false;
    Transport transport = Transport::Tcp;
    std::uint64_t connection = 0; // the same for every frame of one connection
    Packet packet;
};

class ZkTerminalServer {
public:
    explicit ZkTerminalServer(ZkTerminalConfig config = {});
    ~ZkTerminalServer();
    ZkTerminalServer(const ZkTerminalServer &) = delete;
    ZkTerminalServer &operator=(const ZkTerminalServer &) = delete;

    // Listens on TCP and UDP at the same port (0: a free one); false when it cannot.
    bool start(std::uint16_t port = 0, const std::string &address = "127.0.0.1");
    void stop();
    bool running() const { return m_running; }
    std::uint16_t port() const { return m_port; }

    // Runs `f` on the store (and the configuration) under the server's lock.
    template <class F>
    auto withStore(F &&f)
    {
        std::lock_guard lock(m_mutex);
        return f(m_store);
    }
    template <class F>
    auto withConfig(F &&f)
    {
        std::lock_guard lock(m_mutex);
        return f(m_config);
    }

    // A punch as if made at the terminal: a log entry, and ATTLOG to every session whose
    // event mask asks for it.
    void injectPunch(const std::string &id, const DateTime &when, std::uint8_t verify = 1, std::uint8_t state = 0);

    void addFault(const Fault &fault);
    void clearFaults();

    std::vector<RecordedFrame> frames() const;
    void clearFrames();
    int droppedFrames() const;
    // Requests of that command received so far.
    int requestCount(std::uint16_t command) const;
    // Waits (polling briefly) until a recorded frame matches; false after timeoutMs.
    bool waitForFrame(const std::function<bool(const RecordedFrame &)> &match, int timeoutMs) const;
    int sessionCount() const;

private:
    struct Session;
    struct Scheduled;
    void loop();
    void wake();
    void acceptClients();
    void readUdp();
    void readTcp(Session &s);
    void flushTcp(Session &s);
    void handleFrame(Session &s, const std::uint8_t *bytes, std::size_t size);
    std::vector<Packet> answer(Session &s, const Packet &request, bool &closeAfter);
    void scheduleEnrolment(Session &s);
    static void oversize(std::vector<Packet> &answers, int repeats);
    // The DATA frames of `answers` cut into frames of at most pieceBytes.
    static void cutData(std::vector<Packet> &answers, std::size_t pieceBytes);
    // Sends `packet` every fault.delayMs for fault.talkMs; `garbled`: with a wrong checksum.
    void talk(Session &s, const Packet &packet, const Fault &fault, bool garbled = false);
    static Packet floodEvent();
    // Sends `wire` from now on, fault.pieceBytes every fault.delayMs.
    void sendInPieces(Session &s, const Bytes &wire, const Fault &fault);
    // Raw bytes every fault.delayMs for fault.talkMs.
    void repeatRaw(Session &s, const Bytes &bytes, const Fault &fault);
    void queue(Session &s, const Packet &packet, int delayMs = 0, bool split = false, int splitDelayMs = 0,
               bool closeAfter = false);
    void transmit(Session &s, const Bytes &wire);
    void runScheduled();
    void broadcastPending();
    void closeSession(Session &s);
    void record(const Session &s, bool fromClient, const Packet &p);
    Session *sessionByKey(std::uint64_t key);
    int pollTimeout() const;

    ZkTerminalConfig m_config;
    ZkTerminalStore m_store;
    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
    std::vector<RecordedFrame> m_frames;
    std::vector<Packet> m_pendingEvents;
    int m_dropped = 0;

    std::vector<std::unique_ptr<Session>> m_sessions;
    std::vector<Scheduled> m_scheduled;
    std::uint64_t m_nextKey = 1;
    std::uint64_t m_order = 0;
    std::uint16_t m_nextSessionId = 0x5A17;

    int m_tcpListen = -1;
    int m_udp = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace velmor::zk
