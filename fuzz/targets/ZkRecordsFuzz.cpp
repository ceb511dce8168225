// The data sets, stat and status blocks and event data a ZK terminal sends.

#include "FuzzTarget.h"
#include "zkwire/ZkRecords.h"

// The first byte picks a parser and the bytes after it reach that parser unframed; results are
// dropped, so a run fails only if a parser itself crashes or trips a check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::zk;
    velmor::fuzz::FuzzInput input(data, size);
    const std::uint8_t kind = input.byte();
    const std::vector<std::uint8_t> rest = input.rest();
    const Bytes bytes(rest.begin(), rest.end());
    // Byte 9 leaves 3, so its input goes through two parsers in turn; only remainder 5 reaches the
    // default.
    switch (kind % 6) {
    case 0:
        parseUserSet(bytes);
        break;
    case 1:
        parseAttSet(bytes);
        break;
    case 2:
        parseTemplateSet(bytes);
        break;
    case 3:
        parseStatBlock(bytes);
        dataSetFromRequest(bytes);
        break;
    case 4:
        parseAttLogEvent(bytes);
        break;
    default:
        parseEnrollFingerEvent(bytes);
        break;
    }
    return 0;
}
