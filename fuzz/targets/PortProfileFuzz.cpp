// The ports profile: a profile file of this machine's serial ports, whose rate, parity
// and stop-bit texts set a line up.

#include "FuzzTarget.h"
#include "PortProfile.h"
#include "ProfileFile.h"
#include "vemlink/LinkHooks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = velmor::fuzz::writeInputFile("ports.ini", data, size);
    vemlink::ProfileFile profile(path);
    profile.getString("Ports", "COM1:", "Key Not Found");
    profile.getInt("TYPE", "BAUDRATE", 0);
    vemlink::setPortProfilePath(path);
    for (int port = 1; port <= 4; ++port) {
        vemlink::LineSettings settings;
        vemlink::directLineSettings(port, settings);
        vemlink::modemLineSettings(port, settings);
        vemlink::portProfileText(port);
    }
    vemlink::setPortProfilePath("");
    return 0;
}
