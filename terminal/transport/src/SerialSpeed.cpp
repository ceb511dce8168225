/*
 * Changes the rate of an open serial line through the kernel's termios2 calls. The current
 * settings are read, only the rate is replaced, and the result is written back.
 */
#include "SerialSpeed.h"

// Kept apart from <termios.h>: the custom-rate structure comes from the kernel headers.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vemlink {

namespace {

speed_t standardSpeed(int rate)
{
    switch (rate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // Zero marks a rate without a constant.
    default: return 0;
    }
}

} // namespace

bool setLineRate(int fd, int rate)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    const speed_t standard = standardSpeed(rate);
    // Cleared first, since the new bits are merged in with OR.
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    if (standard != 0) {
        tio.c_cflag |= standard | (standard << IBSHIFT);
    } else {
        // BOTHER makes the kernel take the numeric speeds below, for example 56000.
        tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
        tio.c_ispeed = static_cast<speed_t>(rate);
        tio.c_ospeed = static_cast<speed_t>(rate);
    }
    return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace vemlink
