#pragma once
// Closes a terminal's USB link as soon as that terminal's USB device is unplugged.
//
// The link owner registers the terminal's USB device (usbDeviceOf() its serial device file)
// with the callback that closes the link. The removal of that device, of one of its
// interfaces or serial lines, or of a hub it hangs from calls the callback once and ends the
// watch; the removal of any other device does nothing.
//
// No thread of its own: the owner hands over the events on its own thread, by calling
// dispatchPending() between its operations, or by watching descriptor() in its event loop.

#include "DeviceEvents.h"
#include "UdevEventSource.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velmor::usbwatch {

class UsbRemovalWatcher {
public:
    using CloseLink = std::function<void()>;
    using Trace = std::function<void(const std::string &)>;

    explicit UsbRemovalWatcher(std::unique_ptr<DeviceEventSource> source);

    // A watch number above 0; 0 when the device names nothing to watch.
    int watch(const UsbDeviceIdentity &device, CloseLink closeLink);
    void unwatch(int watchNumber);
    std::size_t watchCount() const { return m_watches.size(); }

    int descriptor() const { return m_source ? m_source->descriptor() : -1; }
    // Handles every event waiting now; returns how many there were.
    int dispatchPending();
    // Waits at most timeoutMs for an event, then handles every waiting one.
    int waitAndDispatch(int timeoutMs);

    // Receives the watcher's diagnostic lines (devices plugged in, removals acted on).
    void setTrace(Trace trace) { m_trace = std::move(trace); }

private:
    void handle(const DeviceEvent &event);
    void trace(const std::string &line) const;

    struct Watch {
        UsbDeviceIdentity device;
        CloseLink closeLink;
    };

    std::unique_ptr<DeviceEventSource> m_source;
    std::map<int, Watch> m_watches;
    int m_nextWatch = 1;
    Trace m_trace;
};

// True when the removal of the event's device takes the watched device with it.
bool removalConcerns(const DeviceEvent &removal, const UsbDeviceIdentity &device);

} // namespace velmor::usbwatch
