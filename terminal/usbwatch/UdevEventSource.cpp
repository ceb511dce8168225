/*
 * Turns libudev's monitor messages into plain DeviceEvent values and finds the USB device behind a
 * terminal's device file. A source is made by open, which sets the filters before it starts
 * receiving; callers then poll the descriptor and fetch events until none waits. The source owns
 * the udev context and the monitor for its whole life, while usbDeviceOf works on its own with a
 * short-lived context.
 */
#include "UdevEventSource.h"

#include <libudev.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace velmor::usbwatch {

namespace {

// libudev returns null for a property that a device lacks, and a std::string must not be built
// from null.
std::string text(const char *value) { return value ? value : ""; }

// Other kernel actions, such as "change" or "bind", and a missing action all become Other.
DeviceAction actionOf(const char *action)
{
    if (action && std::strcmp(action, "add") == 0)
        return DeviceAction::Add;
    if (action && std::strcmp(action, "remove") == 0)
        return DeviceAction::Remove;
    return DeviceAction::Other;
}

} // namespace

std::unique_ptr<UdevEventSource> UdevEventSource::open(int *errorCode)
{
    // A failed call may leave no error number; EIO then stands in, so a failure is never reported
    // as 0, the value for success.
    auto fail = [errorCode](int error) -> std::unique_ptr<UdevEventSource> {
        if (errorCode)
            *errorCode = error != 0 ? error : EIO;
        return nullptr;
    };
    // Keeps an old error number from being taken for that of udev_new.
    errno = 0;
    udev *context = udev_new();
    if (!context)
        return fail(errno);
    udev_monitor *monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor) {
        // Saved first, because releasing the context may change errno.
        const int error = errno;
        udev_unref(context);
        return fail(error);
    }
    // The two filters add up: an event passes if it is of "usb" or of "tty", with any device type.
    // They are set before receiving starts, so unrelated events do not queue up.
    int result = udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", nullptr);
    if (result >= 0)
        result = udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr);
    if (result >= 0)
        result = udev_monitor_enable_receiving(monitor);
    if (result < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        // These libudev calls return negative error numbers, so -result is the positive one that
        // callers expect.
        return fail(-result);
    }
    if (errorCode)
        *errorCode = 0;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<UdevEventSource>(new UdevEventSource(context, monitor));
}

UdevEventSource::~UdevEventSource()
{
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

int UdevEventSource::descriptor() const { return udev_monitor_get_fd(m_monitor); }

std::optional<DeviceEvent> UdevEventSource::nextEvent()
{
    // The monitor's socket does not block, so null simply means that nothing is waiting.
    udev_device *device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return std::nullopt;
    DeviceEvent event;
    event.action = actionOf(udev_device_get_action(device));
    event.sysPath = text(udev_device_get_syspath(device));
    event.subsystem = text(udev_device_get_subsystem(device));
    event.devType = text(udev_device_get_devtype(device));
    event.devNode = text(udev_device_get_devnode(device));
    // The strings belong to the device, so they must be copied into the event before this release.
    udev_device_unref(device);
    return event;
}

std::optional<UsbDeviceIdentity> usbDeviceOf(const std::string &devNode)
{
    struct stat info {};
    // stat follows symbolic links, so a link to the device file works too. Missing files and
    // anything but character devices are turned away.
    if (stat(devNode.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return std::nullopt;
    udev *context = udev_new();
    if (!context)
        return std::nullopt;
    std::optional<UsbDeviceIdentity> identity;
    // Looks the device up by its number, not its name, then climbs from the serial line to the USB
    // device that carries it. A tty without such a parent leaves the result empty.
    if (udev_device *device = udev_device_new_from_devnum(context, 'c', info.st_rdev)) {
        // The parent belongs to the child and is released with it.
        if (udev_device *usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device"))
            identity = UsbDeviceIdentity{text(udev_device_get_syspath(usb)), devNode};
        udev_device_unref(device);
    }
    udev_unref(context);
    return identity;
}

} // namespace velmor::usbwatch
