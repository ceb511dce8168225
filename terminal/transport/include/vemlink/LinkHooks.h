#pragma once
// What a host program plugs into the link library: the pump that keeps its windows alive
// while a network link waits, the COMM Mode dialog, a progress sink for block transfers,
// and where serial ports and USB devices are found on this machine.

#include <cstdint>
#include <string>

namespace vemlink {

// Called between the short wait slices of every network wait and connect, on the waiting
// thread. A Qt host registers a call that processes its pending events. May be null.
using PumpHook = void (*)(void *context);
void setPumpHook(PumpHook hook, void *context);
void runPumpHook();

// Progress of a block transfer: `message` is kProgressMessage, `percent` 1 to 100.
struct LinkProgress {
    void (*report)(void *context, unsigned message, int percent) = nullptr;
    void *context = nullptr;
};

// The settings the COMM Mode dialog shows and edits.
struct CommSettings {
    std::int32_t machine = 1;
    std::int32_t comPort = 1;
    std::int32_t baudRate = 38400;
    char ipAddress[256] = {};
    std::int32_t netPort = 5005;
    std::int32_t password = 0;
    std::int32_t timeout = 5000;
    std::int32_t callType = 1; // 1 serial, 2 TCP, 3 UDP, 4 USB
};

// Shows the dialog modally; returns true when the user confirmed with Set and `settings`
// holds the edited values. Registered by the dialog's own target (terminal/commdialog).
using CommDialogHook = bool (*)(CommSettings &settings, void *context);
void setCommDialogHook(CommDialogHook hook, void *context);
// False when no dialog is registered or the user closed it without Set.
bool runCommDialog(CommSettings &settings);

// The ports profile: an INI file whose section "Ports" holds per port a key "COM<n>:"
// with "rate,parity,data bits,stop bits" (for example 9600,n,8,1), and whose section
// "Devices" maps "COM<n>:" to a device path. Unmapped ports are /dev/ttyS<n-1>.
// Default: $VEMLINK_PORTS, else $XDG_CONFIG_HOME/velmor/ports.ini, else
// ~/.config/velmor/ports.ini.
void setPortProfilePath(const std::string &path);
std::string portProfilePath();

// Root of the sysfs tree searched for USB-attached terminals ("/sys" unless set).
void setSysfsRoot(const std::string &path);
std::string sysfsRoot();

} // namespace vemlink
