#include "CSelvaroCtrl.h"

namespace velmor::selvaro {

CSelvaroCtrl::CSelvaroCtrl() : m_subscription(std::make_shared<ControlSubscription>())
{
    // The port table is made first, so that it outlives controls that live until process end.
    CSelvaroApp::instance();
}

CSelvaroCtrl::~CSelvaroCtrl()
{
    // A control that is gone can receive nothing: leave its ports, so no event reaches a
    // destroyed host and a port nobody listens to is released.
    const auto ports = m_subscription->ports;
    for (const int port : ports)
        CSelvaroApp::instance().unsubscribe(m_subscription, port);
}

std::int32_t CSelvaroCtrl::OpenNetwork(std::int32_t anHostPort)
{
    m_lastResult = -2;
    if (anHostPort < 1 || anHostPort > 65535)
        return m_lastResult;
    m_lastResult = CSelvaroApp::instance().subscribe(m_subscription, anHostPort, m_localAddress);
    return m_lastResult;
}

std::int32_t CSelvaroCtrl::CloseNetwork(std::int32_t anHostPort)
{
    m_lastResult = -2;
    if (anHostPort == 0)
        return m_lastResult;
    m_lastResult = CSelvaroApp::instance().unsubscribe(m_subscription, anHostPort);
    return m_lastResult;
}

void CSelvaroCtrl::setOnReceiveGLogData(GLogDataHandler handler)
{
    m_subscription->onReceiveGLogData = std::move(handler);
}

} // namespace velmor::selvaro
