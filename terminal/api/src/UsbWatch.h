#pragma once
// The USB-removal watcher of the library: created by the first USB connect, it closes the
// link of a USB-connected terminal as soon as that terminal's own USB device is unplugged.
// The removal of any other device does nothing. The closed handle stays connected in the
// handle table, so later commands on it give the link's "not open" code until the program
// disconnects or connects again.
//
// The watcher has no thread: every export hands over the waiting device events first, and
// a host with an event loop may watch usbWatchDescriptor() and call dispatchUsbEvents().

#include "DeviceEvents.h"
#include "UdevEventSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ondrasil {

struct UsbWatchBackend {
    // The device events (the system's udev monitor); null with *error set when none.
    std::function<std::unique_ptr<velmor::usbwatch::DeviceEventSource>(int *error)> openSource;
    // The USB device a terminal's device file belongs to.
    std::function<std::optional<velmor::usbwatch::UsbDeviceIdentity>(const std::string &devNode)> deviceOf;
};

// Replaces the system's event source and device lookup (tests); takes effect for a watcher
// not created yet.
void setUsbWatchBackend(UsbWatchBackend backend);
// Where the notice of a watcher that gets no events goes (standard error unless set).
void setUsbWatchNotice(std::function<void(const std::string &)> notice);

// Creates the watcher once per process.
void ensureUsbWatcher();
bool usbWatcherCreated();
// Watches the device of a handle's USB link (its device file); ends any earlier watch of
// the handle.
void watchUsbDevice(std::int32_t handle, const std::string &devicePath);
void unwatchUsbDevice(std::int32_t handle);

} // namespace ondrasil
