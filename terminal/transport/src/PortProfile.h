#pragma once
// Serial ports as this machine names them: the ports profile (see LinkHooks.h) holds the
// line settings of each port and the device path behind each "COM<n>".

#include <string>

namespace vemlink {

// The text returned for a port without a profile key.
inline constexpr const char *kKeyNotFound = "Key Not Found";

bool isAcceptedRate(int rate);
// "rate,parity,data bits,stop bits" of the port, or kKeyNotFound.
std::string portProfileText(int port);
// Device path of COM<port>: the "Devices" entry, else /dev/ttyS<port-1>.
std::string comDevicePath(int port);
// Writes `rate` as the port's rate, keeping parity, data and stop bits (a port without
// a key gets ",n,8,1" and is taken to have had 9600). Returns the former rate, 0 when the
// profile text cannot be read, -1 when the profile cannot be written.
int setPortProfileRate(int port, int rate);

struct LineSettings {
    int rate = 9600;
    char parity = 'n'; // n, e or o
    int stopBits = 1;
};
// Direct line: rate, parity letter and stop bits from the profile (9600,n,1 without a
// key). False when the text names a rate, parity or stop bits the line cannot take.
bool directLineSettings(int port, LineSettings &settings);
// Modem line: the rate from the profile (9600 without a key), no parity, one stop bit.
bool modemLineSettings(int port, LineSettings &settings);

} // namespace vemlink
