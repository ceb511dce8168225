#pragma once
// Waits of the command library that are fields with documented defaults, and a look at
// the handle table, for hosts and tests that need them.

#include "vemlink/QWViaDev.h"

#include <cstddef>
#include <string>

namespace ondrasil {

struct DeviceTimings {
    int signOnFailurePauseMs = 500;  // pause before the link is closed after a refused sign-on
    int logSettleBaseMs = 1000;      // pause after marking new log records read ...
    int logSettlePer10000Ms = 1000;  // ... plus this much per whole 10000 records
    vemlink::LinkTimings link;       // given to the link of every connect
};

void setDeviceTimings(const DeviceTimings &timings);
DeviceTimings deviceTimings();

// Number of slots in the handle table (grows by 100).
std::size_t handleTableSize();

// The code page in which the terminals store user names and messages (iconv's name;
// "WINDOWS-1252" unless set). Texts on the caller's side are UTF-8. False, keeping the code
// page in force, when iconv does not know the name. Applies to every device object.
bool setLegacyCodePage(const std::string &name);
std::string legacyCodePage();

// The USB-removal watcher (created by the first USB connect): the descriptor that polls
// readable while device events wait (-1 without a watcher), and the call that acts on
// them. Every export already does this first; hosts with an event loop may do it sooner.
int usbWatchDescriptor();
void dispatchUsbEvents();

} // namespace ondrasil
