/*
 * Translates COM numbers into line settings and device paths by way of the ports profile. The file
 * is read again for every query, so a rate saved by `setPortProfileRate` is seen by the next one.
 * A direct line takes its rate, parity and stop bits from the text, a modem line just the rate.
 */
#include "PortProfile.h"

#include "ProfileFile.h"
#include "vemlink/LinkHooks.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace vemlink {

namespace {

std::string portKey(int port)
{
    // The colon belongs to the key, as in "COM3:", in both the "Ports" and the "Devices" section.
    return "COM" + std::to_string(port) + ":";
}

bool parseRate(const std::string &text, int &rate)
{
    // A bare "9600" without a comma is refused.
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    rate = std::atoi(text.substr(0, comma).c_str());
    return isAcceptedRate(rate);
}

} // namespace

bool isAcceptedRate(int rate)
{
    switch (rate) {
    case 1200: case 2400: case 4800: case 9600: case 19200: case 38400:
    case 56000: case 57600: case 115200: case 128000: case 256000:
        return true;
    default:
        return false;
    }
}

std::string portProfileText(int port)
{
    return ProfileFile(portProfilePath()).getString("Ports", portKey(port), kKeyNotFound);
}

std::string comDevicePath(int port)
{
    const std::string mapped = ProfileFile(portProfilePath()).getString("Devices", portKey(port), "");
    if (!mapped.empty())
        return mapped;
    return "/dev/ttyS" + std::to_string(port - 1);
}

int setPortProfileRate(int port, int rate)
{
    const std::string path = portProfilePath();
    ProfileFile profile(path);
    const std::string text = profile.getString("Ports", portKey(port), kKeyNotFound);
    int former = 9600;
    std::string rest = ",n,8,1";
    if (text != kKeyNotFound) {
        const auto comma = text.find(',');
        // Without a comma `substr` takes the whole text, so a bare "9600" still yields 9600.
        former = std::atoi(text.substr(0, comma).c_str());
        // Leaves before anything is changed or written.
        if (former <= 0)
            return 0;
        rest = comma == std::string::npos ? ",n,8,1" : text.substr(comma);
    }
    profile.setString("Ports", portKey(port), std::to_string(rate) + rest);
    std::error_code ignored;
    const auto folder = std::filesystem::path(path).parent_path();
    // An error here is dropped because a folder that is still missing makes the save fail, which
    // returns -1.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    return profile.save() ? former : -1;
}

bool directLineSettings(int port, LineSettings &settings)
{
    const std::string text = portProfileText(port);
    settings = LineSettings{};
    if (text == kKeyNotFound)
        return true;
    if (!parseRate(text, settings.rate))
        return false;
    const auto comma = text.find(',');
    // The index is checked first, so a text ending at the comma gives '\0' and is refused below.
    const char parity = comma + 1 < text.size() ? static_cast<char>(std::tolower(text[comma + 1])) : '\0';
    if (parity != 'n' && parity != 'e' && parity != 'o')
        return false; // mark, space and anything else fail
    settings.parity = parity;
    // "rate,p,d,s": the stop bits stand four places after the parity letter.
    const char stop = comma + 5 < text.size() ? text[comma + 5] : '\0';
    if (stop != '1' && stop != '2')
        return false;
    settings.stopBits = stop - '0';
    return true;
}

bool modemLineSettings(int port, LineSettings &settings)
{
    const std::string text = portProfileText(port);
    settings = LineSettings{};
    if (text == kKeyNotFound)
        return true;
    return parseRate(text, settings.rate);
}

} // namespace vemlink
