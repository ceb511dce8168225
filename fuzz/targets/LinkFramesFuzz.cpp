// The link frames a QW terminal sends: serial acknowledgements, replies and data frames,
// headers, and the scan for a network reply in what a socket received.

#include "FuzzTarget.h"
#include "vemlink/LinkFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    velmor::fuzz::FuzzInput input(data, size);
    const std::uint8_t machine = input.byte();
    const std::uint16_t sequence = static_cast<std::uint16_t>(input.byte() | input.byte() << 8);
    const std::size_t expectedData = static_cast<std::size_t>(input.byte()) * 7;
    const std::vector<std::uint8_t> bytes = input.rest();
    const std::uint8_t *p = bytes.data();
    const std::size_t n = bytes.size();
    vemlink::decodeSerialHeader(p, n);
    vemlink::decodeNetHeader(p, n);
    vemlink::checkSerialAck(p, n, machine);
    vemlink::decodeSerialReply(p, n, machine);
    if (n >= 5)
        vemlink::checkSerialDataFrame(p, n, machine);
    const vemlink::ScanResult scan = vemlink::scanNetReply(p, n, machine, sequence, expectedData);
    if (scan.state == vemlink::ScanState::Complete && scan.reply.accepted && expectedData > 0) {
        // The data the link copies out must lie inside what was received.
        if (scan.offset + vemlink::kNetReadReplyOverhead + expectedData > n)
            __builtin_trap();
    }
    return 0;
}
