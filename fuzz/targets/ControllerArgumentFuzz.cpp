// The controller's command-line argument: a verb and the scrambled block of lines.

#include "ControllerCommand.h"
#include "FuzzTarget.h"
#include "FuzzSecurity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor;
    fuzz::useFixedSecurity();
    fuzz::FuzzInput input(data, size);
    const ControllerRequest request = parseControllerArgument(input.restLatin1());
    buildControllerArgument(request.verb, request.block);
    return 0;
}
