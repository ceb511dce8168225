/*
 * Ties USB-connected handles to device removals: one process-wide state holds the event hooks, the
 * watcher and the watch number of each watched handle. ensureUsbWatcher has to run before
 * watchUsbDevice, which without a watcher does no more than end the handle's earlier watch. When a
 * dispatch meets the removal of a watched device, the callback closes that link through the handle
 * table. Nothing here starts a thread or locks the state, so removals act only while some caller
 * dispatches events.
 */
#include "UsbWatch.h"

#include "HandleTable.h"
#include "UsbRemovalWatcher.h"
#include "ondrasil/OndrasilTuning.h"

#include <cstdio>
#include <iostream>
#include <map>

namespace ondrasil {

namespace {

using velmor::usbwatch::UsbDeviceIdentity;
using velmor::usbwatch::UsbRemovalWatcher;

struct WatchState {
    UsbWatchBackend backend;
    std::function<void(const std::string &)> notice;
    std::unique_ptr<UsbRemovalWatcher> watcher;
    bool created = false;
    std::map<std::int32_t, int> watchOfHandle;
};

WatchState &state()
{
    static WatchState s;
    return s;
}

UsbWatchBackend systemBackend()
{
    UsbWatchBackend backend;
    backend.openSource = [](int *error) -> std::unique_ptr<velmor::usbwatch::DeviceEventSource> {
        return velmor::usbwatch::UdevEventSource::open(error);
    };
    backend.deviceOf = [](const std::string &devNode) { return velmor::usbwatch::usbDeviceOf(devNode); };
    return backend;
}

void closeLinkOf(std::int32_t handle)
{
    // The entry goes first, so a later unwatchUsbDevice for this handle finds nothing and does not
    // hand this watch number to the watcher.
    state().watchOfHandle.erase(handle);
    if (handles().state(handle) != kSlotConnected)
        return;
    if (QWDevice *device = handles().device(handle))
        device->disconnect();
}

} // namespace

void setUsbWatchBackend(UsbWatchBackend backend)
{
    state().backend = std::move(backend);
}

void setUsbWatchNotice(std::function<void(const std::string &)> notice)
{
    state().notice = std::move(notice);
}

void ensureUsbWatcher()
{
    WatchState &s = state();
    if (s.created)
        return;
    // Set before the source is opened, so a failed open is neither retried nor reported again by
    // later calls.
    s.created = true;
    const UsbWatchBackend backend = s.backend.openSource ? s.backend : systemBackend();
    int error = 0;
    auto source = backend.openSource(&error);
    if (!source) {
        char text[80];
        std::snprintf(text, sizeof text, "RegisterDeviceNotification failed, errcode:%08X\r\n",
                      static_cast<unsigned>(error));
        if (s.notice)
            s.notice(text);
        else
            std::cerr << text;
    }
    // Without events the watcher still takes watches; it just never acts.
    s.watcher = std::make_unique<UsbRemovalWatcher>(std::move(source));
}

bool usbWatcherCreated()
{
    return state().created;
}

void watchUsbDevice(std::int32_t handle, const std::string &devicePath)
{
    WatchState &s = state();
    unwatchUsbDevice(handle);
    // The earlier watch has already ended here, even when no new one can start.
    if (!s.watcher || devicePath.empty())
        return;
    // Events from before this connect concern an earlier link.
    s.watcher->dispatchPending();
    const auto deviceOf = s.backend.deviceOf ? s.backend.deviceOf : systemBackend().deviceOf;
    // A device file whose USB device cannot be told is still watched by its own removal.
    const UsbDeviceIdentity identity = deviceOf(devicePath).value_or(UsbDeviceIdentity{"", devicePath});
    // The callback keeps the handle number, not a device pointer: the device is looked up when the
    // removal is dispatched, and a handle no longer connected is left alone.
    const int watch = s.watcher->watch(identity, [handle] { closeLinkOf(handle); });
    if (watch > 0)
        s.watchOfHandle[handle] = watch;
}

void unwatchUsbDevice(std::int32_t handle)
{
    WatchState &s = state();
    const auto it = s.watchOfHandle.find(handle);
    if (it == s.watchOfHandle.end())
        return;
    if (s.watcher)
        s.watcher->unwatch(it->second);
    s.watchOfHandle.erase(it);
}

int usbWatchDescriptor()
{
    const WatchState &s = state();
    return s.watcher ? s.watcher->descriptor() : -1;
}

void dispatchUsbEvents()
{
    WatchState &s = state();
    if (s.watcher)
        s.watcher->dispatchPending();
}

} // namespace ondrasil
