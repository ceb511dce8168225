#pragma once
// The process-wide table of listening ports shared by every real-time control, and the
// receiving procedure that turns a waiting datagram into events and an acknowledgement.
//
// Nothing here runs on a thread of its own: the host's thread hands over readiness, either
// by calling processEvents() in its own loop or through a SocketWatch that adds the listening
// sockets to its event loop (the Qt wrapper does this). Every call comes from that one thread.

#include "CLogListener.h"
#include "GLogDatagram.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace velmor::selvaro {

// What one control has asked for: the ports it opened and where its events go.
struct ControlSubscription {
    std::function<void(const GLogData &)> onReceiveGLogData;
    std::set<int> ports;
    std::uint64_t impossibleDates = 0;  // records raised whose date fields form no valid date
};

// Lets an event loop watch the listening sockets. socketOpened: call
// CSelvaroApp::instance().handleSocketReady(socket) whenever the socket is readable, until
// socketClosed names it.
class SocketWatch {
public:
    virtual ~SocketWatch() = default;
    virtual void socketOpened(int socket) = 0;
    virtual void socketClosed(int socket) = 0;
};

class CSelvaroApp {
public:
    static CSelvaroApp &instance();
    ~CSelvaroApp();

    // 1 when the control now receives the port's events (a new socket or the port's existing
    // one), -2 when no socket could be opened.
    int subscribe(const std::shared_ptr<ControlSubscription> &control, int port, std::string &localAddress);
    // 1 when the control had the port open; its socket closes with the last control.
    int unsubscribe(const std::shared_ptr<ControlSubscription> &control, int port);

    // Runs the receiving procedure once for the socket: one datagram is taken and handled.
    // False when no datagram was waiting.
    bool handleSocketReady(int socket);
    // Waits at most timeoutMs for data on any listening socket, then handles the waiting
    // datagrams, one a socket in turn, up to kDatagramsPerCall or until kHandlingBudget has
    // passed (and the handler of the datagram under way has returned); the rest are left
    // for the next call. Returns the number of datagrams taken.
    int processEvents(int timeoutMs);
    static constexpr int kDatagramsPerCall = 64;
    static constexpr std::chrono::milliseconds kHandlingBudget{10};

    // The watch is told about every socket already open and every later one; nullptr removes it.
    void setSocketWatch(SocketWatch *watch);

    std::size_t listenerCount() const { return m_listeners.size(); }
    int listenerSocket(int port) const;

private:
    CSelvaroApp() = default;

    struct PortEntry {
        std::shared_ptr<CLogListener> listener;
        std::vector<std::shared_ptr<ControlSubscription>> controls;  // in opening order
    };

    void handleDatagram(const std::shared_ptr<CLogListener> &listener, const ReceivedDatagram &datagram);
    void deliver(int port, const GLogPunch &punch);
    std::vector<std::shared_ptr<ControlSubscription>> controlsOf(int port) const;

    std::map<int, PortEntry> m_listeners;
    SocketWatch *m_watch = nullptr;
};

} // namespace velmor::selvaro
