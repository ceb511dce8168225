// The orders of the command table between the remote-station panel and the agents: the
// `cparam` text read as the agent reads it; an order with a four-letter verb is written
// again as the panel writes it and must read back to the same groups.

#include "FuzzSecurity.h"
#include "FuzzTarget.h"
#include "OrderBlock.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::useFixedSecurity();
    fuzz::FuzzInput input(data, size);
    const bool block = input.byte() & 1;
    const QString text = input.restLatin1();
    if (block) {
        terminalGroups(text);
        return 0;
    }
    const std::optional<StationOrder> order = parseStationOrder(text);
    if (!order || order->verb.size() != 4)
        return 0; // the panel writes four-letter verbs only; a shorter one takes block characters

    const std::optional<StationOrder> again = parseStationOrder(buildStationOrder(order->verb, order->groups));
    if (!again || again->groups != order->groups)
        std::abort(); // an order the panel writes must read back as it was
    return 0;
}
