#pragma once
// Line rates for a serial port, including those without a termios constant
// (56000, 128000, 256000), which are set as custom rates.

namespace vemlink {

// Sets input and output rate of an open port; false when the port refuses it.
bool setLineRate(int fd, int rate);

} // namespace vemlink
