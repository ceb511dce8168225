#pragma once
// Waits of the command library that are fields with documented defaults, and a look at
// the handle table, for hosts and tests that need them.

#include "vemlink/QWViaDev.h"

#include <cstddef>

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

} // namespace ondrasil
