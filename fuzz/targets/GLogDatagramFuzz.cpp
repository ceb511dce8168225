// Real-time punch datagrams as they arrive on the listening port.

#include "FuzzTarget.h"
#include "GLogDatagram.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::selvaro;
    const auto datagram = decodeGLogDatagram(std::span<const std::uint8_t>(data, size));
    if (datagram)
        for (const GLogPunch &punch : datagram->punches)
            toAutomationDate(toGLogData(punch).logTime);
    return 0;
}
