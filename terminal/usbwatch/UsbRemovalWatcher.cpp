/*
 * Closes the links of USB terminals when their devices are unplugged. Callers register a device
 * and a callback with watch, then call dispatchPending or waitAndDispatch, which drain the event
 * source and pass the events to handle. There removalConcerns compares a removal with each watched
 * device, and the matching watches are taken out of the table before their callbacks run.
 * Callbacks run inside the dispatching call.
 */
#include "UsbRemovalWatcher.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace velmor::usbwatch {

namespace {

// True when path lies inside the device-tree folder `folder` (or is it).
bool isWithin(const std::string &path, const std::string &folder)
{
    // The character after the common part must be a slash, or the removal of .../1-20 would seem
    // to lie inside .../1-2.
    return !folder.empty() && path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0
           && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

bool removalConcerns(const DeviceEvent &removal, const UsbDeviceIdentity &device)
{
    if (removal.action != DeviceAction::Remove)
        return false;
    // The check for an empty name matters: many removals, such as those of interfaces, have no
    // device file and would equal a device registered without one.
    if (!device.devNode.empty() && removal.devNode == device.devNode)
        return true;
    // The device itself, something of it (interface, serial line), or a hub above it.
    return !removal.sysPath.empty() && !device.usbSysPath.empty()
           && (isWithin(removal.sysPath, device.usbSysPath) || isWithin(device.usbSysPath, removal.sysPath));
}

UsbRemovalWatcher::UsbRemovalWatcher(std::unique_ptr<DeviceEventSource> source) : m_source(std::move(source)) {}

// Returns 0 when the device has neither a path nor a device file, as no removal could ever match
// it.
int UsbRemovalWatcher::watch(const UsbDeviceIdentity &device, CloseLink closeLink)
{
    if (device.usbSysPath.empty() && device.devNode.empty())
        return 0;
    const int number = m_nextWatch++;
    m_watches.emplace(number, Watch{device, std::move(closeLink)});
    return number;
}

// Drops the callback without calling it; an unknown or already ended number does nothing.
void UsbRemovalWatcher::unwatch(int watchNumber) { m_watches.erase(watchNumber); }

// Counts the events taken from the source, including those that handle ignores. Without a source
// there is nothing to do.
int UsbRemovalWatcher::dispatchPending()
{
    if (!m_source)
        return 0;
    int handled = 0;
    while (const auto event = m_source->nextEvent()) {
        handle(*event);
        ++handled;
    }
    return handled;
}

int UsbRemovalWatcher::waitAndDispatch(int timeoutMs)
{
    // A source without a descriptor cannot be waited on, so the call goes straight to fetching
    // events.
    const int fd = descriptor();
    if (fd >= 0) {
        pollfd waiting{fd, POLLIN, 0};
        int ready;
        do {
            // A signal can interrupt the wait, which is then started again. The result is not
            // needed further, since dispatchPending finds out for itself whether anything waits.
            ready = poll(&waiting, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
    }
    return dispatchPending();
}

void UsbRemovalWatcher::handle(const DeviceEvent &event)
{
    // Events without a proper device path say nothing about any device.
    if (event.sysPath.size() < 5)
        return;
    // Plugging in one device also brings events for its interfaces and serial line; the type check
    // reports it once.
    if (event.action == DeviceAction::Add && event.devType == "usb_device") {
        trace("A new USB device has been plugged in and is now available.\r\n");
        trace("Device path is: " + event.sysPath + ".\r\n\r\n");
        return;
    }
    if (event.action != DeviceAction::Remove)
        return;
    std::vector<CloseLink> closing;
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (removalConcerns(event, it->second.device)) {
            trace("USB device removed, closing its link: " + it->second.device.usbSysPath + ".\r\n");
            // The callback is moved out before the entry goes. One unplugging sends several
            // removals, for the serial line, the interfaces and the device; as the first match
            // ends the watch, the link is closed once.
            closing.push_back(std::move(it->second.closeLink));
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
    // Called once the table is settled: a callback may watch a new device or end another watch.
    for (const auto &closeLink : closing)
        if (closeLink)
            closeLink();
}

// Tracing is optional: without a trace function the text is dropped.
void UsbRemovalWatcher::trace(const std::string &line) const
{
    if (m_trace)
        m_trace(line);
}

} // namespace velmor::usbwatch
