#pragma once
// Finding the serial port of a USB-attached QW terminal. The USB devices are read from
// sysfs (root settable for tests): each device's hardware IDs are formed as
// "USB\VID_xxxx&PID_xxxx&REV_xxxx" and "USB\VID_xxxx&PID_xxxx", its friendly name as the
// product text followed by " (COM<n>)" when a port of the ports profile names its tty
// (a device path whose file name is the tty's name).

#include <cstdint>
#include <string>
#include <vector>

namespace vemlink {

// Device nodes of the USB serial (CDC-ACM) driver are named with this prefix.
inline constexpr const char *kUsbSerialDevicePrefix = "ttyACM";

// 2 for "USB\VID_601A&PID_0725" (which needs chunked writes: the flag is set), 1 for the
// other two identities, 0 otherwise; the flag is cleared first.
int matchUsbIdentity(const std::string &hardwareId, std::int32_t &chunkFlag);

struct UsbDevice {
    std::vector<std::string> hardwareIds;
    std::string friendlyName;
};
std::vector<UsbDevice> listUsbDevices(const std::string &sysfs);

// The port number after the last "COM" of a friendly name ("USB Serial (COM7)" gives 7);
// 0 when there is none.
int portFromFriendlyName(const std::string &friendlyName);

// True when the file name of COM<port>'s device path begins with `prefix`
// (case-insensitive).
bool portPathHasPrefix(int port, const std::string &prefix);

// The search of the link object: the COM port of a known device whose path has the
// prefix; 0 when a known device was found but its port not confirmed; -1 when none.
int findUsbSerialPort(const char *prefix, std::int32_t &chunkFlag);

} // namespace vemlink
