#pragma once
// Device events as the watcher sees them, and the source they come from: the system's udev
// monitor (UdevEventSource) in programs, any other source in tests.

#include <optional>
#include <string>

namespace velmor::usbwatch {

enum class DeviceAction { Add, Remove, Other };

struct DeviceEvent {
    DeviceAction action = DeviceAction::Other;
    std::string sysPath;    // the device's place in the device tree, e.g. /sys/devices/.../usb1/1-2
    std::string subsystem;  // "usb", "tty", ...
    std::string devType;    // "usb_device", "usb_interface", ...
    std::string devNode;    // the device file, e.g. /dev/ttyACM0; empty when it has none
};

class DeviceEventSource {
public:
    virtual ~DeviceEventSource() = default;
    // A descriptor that polls readable while an event waits; -1 when the source has none.
    virtual int descriptor() const = 0;
    // The next waiting event without blocking; nothing when none waits.
    virtual std::optional<DeviceEvent> nextEvent() = 0;
};

} // namespace velmor::usbwatch
