#pragma once
// Device events of the USB and serial-line subsystems from the system's udev monitor.

#include "DeviceEvents.h"

#include <memory>

struct udev;
struct udev_monitor;

namespace velmor::usbwatch {

class UdevEventSource : public DeviceEventSource {
public:
    // Nothing when the monitor cannot be set up; errorCode (when given) then holds the
    // system's error number.
    static std::unique_ptr<UdevEventSource> open(int *errorCode = nullptr);
    ~UdevEventSource() override;

    int descriptor() const override;
    std::optional<DeviceEvent> nextEvent() override;

private:
    UdevEventSource(udev *context, udev_monitor *monitor) : m_udev(context), m_monitor(monitor) {}

    udev *m_udev;
    udev_monitor *m_monitor;
};

// The USB device that a terminal's device file (its serial line, e.g. /dev/ttyACM0) belongs to.
struct UsbDeviceIdentity {
    std::string usbSysPath;  // the USB device in the device tree
    std::string devNode;     // the terminal's device file
};

// Nothing when the file is no device of a USB device.
std::optional<UsbDeviceIdentity> usbDeviceOf(const std::string &devNode);

} // namespace velmor::usbwatch
