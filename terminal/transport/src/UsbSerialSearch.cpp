/*
 * Looks for a USB serial device of a known identity and returns its COM number. Devices are listed
 * from sysfs with hardware ids and a friendly name; the name receives a "(COM<n>)" suffix when the
 * ports profile or the default path maps a COM number to the device's tty. The search then matches
 * the ids, reads the number back out of the name and compares the port's device file with the
 * wanted prefix.
 */
#include "UsbSerialSearch.h"

#include "PortProfile.h"
#include "ProfileFile.h"
#include "vemlink/LinkHooks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vemlink {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string readLine(const fs::path &file)
{
    std::ifstream in(file);
    std::string line;
    // A file that cannot be opened leaves the line empty, which the callers treat as a missing
    // attribute.
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The tty of a USB device: an interface's "tty/<name>" (CDC-ACM) or "<ttyUSBn>" entry.
std::string ttyOfDevice(const fs::path &device)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(device, ec)) {
        if (!entry.is_directory(ec))
            continue;
        // Tested before the children, because the folder name "tty" would itself pass the prefix
        // test below.
        const fs::path ttyFolder = entry.path() / "tty";
        if (fs::is_directory(ttyFolder, ec)) {
            for (const auto &tty : fs::directory_iterator(ttyFolder, ec))
                return tty.path().filename().string();
        }
        for (const auto &child : fs::directory_iterator(entry.path(), ec)) {
            const std::string name = child.path().filename().string();
            if (name.rfind("tty", 0) == 0)
                return name;
        }
    }
    return {};
}

std::string deviceFileName(int port)
{
    // Only the last path part is compared: "/dev/ttyUSB0" becomes "ttyUSB0".
    return fs::path(comDevicePath(port)).filename().string();
}

// The COM number whose device path names the tty, 0 when no port does.
int comPortOfTty(const std::string &tty)
{
    if (tty.empty())
        return 0;
    // The lowest matching number wins. A tty such as "ttyUSB0" needs a "Devices" entry, as the
    // default names are all "ttyS<n>".
    for (int port = 1; port <= 99; ++port)
        if (deviceFileName(port) == tty)
            return port;
    return 0;
}

} // namespace

int matchUsbIdentity(const std::string &hardwareId, std::int32_t &chunkFlag)
{
    // Reset on every call, so the flag belongs to the id tested last.
    chunkFlag = 0;
    const std::string id = upper(hardwareId);
    // The whole id must be equal, so one with a "&REV_" part does not match; the shorter id of the
    // same device does.
    if (id == "USB\\VID_601A&PID_0725") {
        chunkFlag = 1;
        return 2;
    }
    if (id == "USB\\VID_0624&PID_2188" || id == "USB\\VID_03EB&PID_6119")
        return 1;
    return 0;
}

std::vector<UsbDevice> listUsbDevices(const std::string &sysfs)
{
    std::vector<UsbDevice> devices;
    std::error_code ec;
    std::vector<fs::path> folders;
    for (const auto &entry : fs::directory_iterator(fs::path(sysfs) / "bus" / "usb" / "devices", ec))
        folders.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the result the same from run to run when
    // several devices fit.
    std::sort(folders.begin(), folders.end());
    for (const auto &folder : folders) {
        const std::string vendor = readLine(folder / "idVendor");
        const std::string product = readLine(folder / "idProduct");
        if (vendor.empty() || product.empty())
            continue; // not a device, or its data is unreadable
        UsbDevice device;
        const std::string base = "USB\\VID_" + upper(vendor) + "&PID_" + upper(product);
        const std::string revision = readLine(folder / "bcdDevice");
        if (!revision.empty())
            device.hardwareIds.push_back(base + "&REV_" + upper(revision));
        device.hardwareIds.push_back(base);
        std::string name = readLine(folder / "product");
        if (name.empty())
            name = "USB Serial Device";
        if (const int port = comPortOfTty(ttyOfDevice(folder)); port > 0)
            name += " (COM" + std::to_string(port) + ")";
        device.friendlyName = name;
        devices.push_back(device);
    }
    return devices;
}

int portFromFriendlyName(const std::string &friendlyName)
{
    std::string name = friendlyName;
    // Takes the last "COM", so "COM Adapter (COM5)" gives 5; a name without digits after it gives
    // 0.
    const auto com = name.rfind("COM");
    if (com == std::string::npos)
        return 0;
    const auto close = name.find(')', com);
    if (close != std::string::npos)
        name.erase(close);
    return std::atoi(name.c_str() + com + 3);
}

bool portPathHasPrefix(int port, const std::string &prefix)
{
    // Case is ignored, and an empty prefix fits every port.
    return upper(deviceFileName(port)).rfind(upper(prefix), 0) == 0;
}

int findUsbSerialPort(const char *prefix, std::int32_t &chunkFlag)
{
    if (prefix == nullptr)
        return -1;
    // Stays -1 when no known device is found, and becomes 0 when one is found but has no port that
    // fits.
    int result = -1;
    for (const auto &device : listUsbDevices(sysfsRoot())) {
        for (const auto &id : device.hardwareIds) {
            if (matchUsbIdentity(id, chunkFlag) <= 0)
                continue;
            const int port = portFromFriendlyName(device.friendlyName);
            // `chunkFlag` still holds the value of this very device, since its id was matched
            // last.
            if (port > 0 && portPathHasPrefix(port, prefix))
                return port;
            result = 0;
            // Leaves only the loop over the ids; the next device is still tried.
            break;
        }
    }
    return result;
}

} // namespace vemlink
