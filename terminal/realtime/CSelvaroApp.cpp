#include "CSelvaroApp.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace velmor::selvaro {

CSelvaroApp &CSelvaroApp::instance()
{
    static CSelvaroApp app;
    return app;
}

CSelvaroApp::~CSelvaroApp()
{
    // The watch may already be gone at process end; the sockets just close.
    m_watch = nullptr;
    m_listeners.clear();
}

int CSelvaroApp::subscribe(const std::shared_ptr<ControlSubscription> &control, int port, std::string &localAddress)
{
    auto found = m_listeners.find(port);
    if (found == m_listeners.end()) {
        auto listener = std::make_shared<CLogListener>(port);
        if (!listener->open())
            return -2;
        found = m_listeners.emplace(port, PortEntry{listener, {}}).first;
        if (m_watch)
            m_watch->socketOpened(listener->socket());
    }
    auto &controls = found->second.controls;
    if (std::find(controls.begin(), controls.end(), control) == controls.end())
        controls.push_back(control);
    control->ports.insert(port);
    localAddress = found->second.listener->localAddress();
    return 1;
}

int CSelvaroApp::unsubscribe(const std::shared_ptr<ControlSubscription> &control, int port)
{
    auto found = m_listeners.find(port);
    if (found == m_listeners.end() || control->ports.erase(port) == 0)
        return -2;
    auto &controls = found->second.controls;
    controls.erase(std::remove(controls.begin(), controls.end(), control), controls.end());
    if (controls.empty()) {
        const auto listener = found->second.listener;
        m_listeners.erase(found);
        if (m_watch)
            m_watch->socketClosed(listener->socket());
        listener->close();
    }
    return 1;
}

int CSelvaroApp::listenerSocket(int port) const
{
    const auto found = m_listeners.find(port);
    return found == m_listeners.end() ? -1 : found->second.listener->socket();
}

void CSelvaroApp::setSocketWatch(SocketWatch *watch)
{
    m_watch = watch;
    if (m_watch)
        for (const auto &[port, entry] : m_listeners)
            m_watch->socketOpened(entry.listener->socket());
}

std::vector<std::shared_ptr<ControlSubscription>> CSelvaroApp::controlsOf(int port) const
{
    const auto found = m_listeners.find(port);
    return found == m_listeners.end() ? std::vector<std::shared_ptr<ControlSubscription>>{} : found->second.controls;
}

bool CSelvaroApp::handleSocketReady(int socket)
{
    const auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
                                    [socket](const auto &entry) { return entry.second.listener->socket() == socket; });
    if (found == m_listeners.end())
        return false;
    // Held here so that a handler closing the port cannot pull the socket from under us.
    const auto listener = found->second.listener;
    const auto datagram = listener->receive();
    if (!datagram)
        return false;
    // A datagram too short to hold a head is taken off the socket and dropped, so it cannot
    // stay at the front of the queue and block every later one.
    if (datagram->bytes.size() >= kGLogHeadSize)
        handleDatagram(listener, *datagram);
    return true;
}

void CSelvaroApp::handleDatagram(const std::shared_ptr<CLogListener> &listener, const ReceivedDatagram &datagram)
{
    // Datagrams sent by this very computer (its own broadcasts) are not punches.
    if (!listener->localAddress().empty() && listener->localAddress() == dottedAddress(datagram.senderAddress))
        return;
    const auto decoded = decodeGLogDatagram(datagram.bytes);
    if (!decoded)
        return;
    for (const auto &punch : decoded->punches)
        deliver(listener->port(), punch);
    if (decoded->punches.empty() || !listener->isOpen())
        return;
    const auto &last = decoded->punches.back();
    const auto ack = buildGLogAcknowledgement(last.deviceId);
    if (decoded->ackFlag == kAckToSender)
        listener->sendTo(ack, datagram.senderAddress, datagram.senderPort);
    else if (decoded->ackFlag == kAckToRecordAddress)
        listener->sendTo(ack, last.deviceAddress, last.devicePort);
}

void CSelvaroApp::deliver(int port, const GLogPunch &punch)
{
    // Every whole record is raised, an impossible date too: the datagram is acknowledged,
    // and the terminal then takes its punches as delivered.
    const GLogData data = toGLogData(punch);
    // A copy: a handler may open or close ports, or destroy its control, while we go on.
    for (const auto &control : controlsOf(port)) {
        if (!control->ports.contains(port))
            continue;
        if (!data.validDate)
            ++control->impossibleDates;
        if (const auto handler = control->onReceiveGLogData)
            handler(data);
    }
}

int CSelvaroApp::processEvents(int timeoutMs)
{
    std::vector<pollfd> fds;
    for (const auto &[port, entry] : m_listeners)
        fds.push_back(pollfd{entry.listener->socket(), POLLIN, 0});
    if (fds.empty())
        return 0;
    int ready;
    do {
        ready = poll(fds.data(), fds.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return 0;
    // One datagram a socket in turn, as each notification takes one, and no more than a
    // bounded number or a short while in all: a sender faster than the host's handler
    // must not keep the host's thread inside one call. What is left waits for the next.
    const auto until = std::chrono::steady_clock::now() + kHandlingBudget;
    int handled = 0;
    bool more = true;
    while (more && handled < kDatagramsPerCall) {
        more = false;
        for (auto &fd : fds) {
            if (!(fd.revents & POLLIN))
                continue;
            if (!handleSocketReady(fd.fd)) {
                fd.revents = 0;
                continue;
            }
            more = true;
            if (++handled >= kDatagramsPerCall || std::chrono::steady_clock::now() >= until)
                return handled;
        }
    }
    return handled;
}

} // namespace velmor::selvaro
