#pragma once
// The real-time punch control: opens UDP listening ports and raises OnReceiveGLogData for
// every punch record a QW-family terminal sends there.
//
// Ports are shared per process: a second control opening a port already open uses the same
// socket, and every control that opened a port receives its events; the socket closes when
// the last of them closes the port or is destroyed. Events arrive on the host's thread from
// CSelvaroApp::processEvents() or the host's SocketWatch (see CSelvaroApp.h).

#include "CSelvaroApp.h"
#include "GLogDatagram.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmor::selvaro {

class CSelvaroCtrl {
public:
    using GLogDataHandler = std::function<void(const GLogData &)>;

    CSelvaroCtrl();
    ~CSelvaroCtrl();  // closes every port this control opened
    CSelvaroCtrl(const CSelvaroCtrl &) = delete;
    CSelvaroCtrl &operator=(const CSelvaroCtrl &) = delete;

    // 1 listening (also when the port was already open), -2 failed or port outside 1..65535.
    std::int32_t OpenNetwork(std::int32_t anHostPort);
    // 1 closed for this control, -2 when this control has not opened the port, or port 0.
    std::int32_t CloseNetwork(std::int32_t anHostPort);

    // The event: called once per punch record, in record order.
    void setOnReceiveGLogData(GLogDataHandler handler);

    // The computer's address as found by the listener this control opened or joined.
    const std::string &localAddress() const { return m_localAddress; }
    // Records raised whose date fields form no valid date (their anLogDate is 0.0).
    std::uint64_t impossibleDateCount() const { return m_subscription->impossibleDates; }
    std::int32_t lastResult() const { return m_lastResult; }

private:
    std::shared_ptr<ControlSubscription> m_subscription;
    std::string m_localAddress;
    std::int32_t m_lastResult = 1;
};

} // namespace velmor::selvaro
