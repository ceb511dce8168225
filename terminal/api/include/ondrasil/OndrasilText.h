#pragma once
// Size-checked forms of the text-returning functions, for C++ callers. Each writes at
// most `size` bytes including the terminating zero and returns -5 (writing an empty text)
// when the text does not fit; otherwise the same result as the flat function.

#include "ondrasil/ondrasil.h"

#include <cstddef>
#include <string>

namespace ondrasil {

std::int32_t getProductData(std::int32_t handle, std::int32_t kind, char *text, std::size_t size);
std::int32_t getBellTimeWithString(std::int32_t handle, std::int32_t *count, char *text, std::size_t size);
// Resolves a host name to its dotted IPv4 address ("No Host" when it cannot).
std::int32_t connectGetIp(std::string &name);

std::int32_t getEnrollDataWithString(std::int32_t handle, std::int32_t enrolNumber, std::int32_t backupNumber,
                                     std::int32_t *privilege, char *text, std::size_t size);
std::int32_t getUserName(std::int32_t handle, std::int32_t enrolNumber, char *name, std::size_t size);
std::int32_t getNewsMessage(std::int32_t handle, std::int32_t messageNumber, char *message, std::size_t size);

std::int32_t getPassTimeWithString(std::int32_t handle, std::int32_t timeZone, char *text, std::size_t size);
std::int32_t getUserPassTimeWithString(std::int32_t handle, std::int32_t enrolNumber, std::int32_t *group,
                                       char *text, std::size_t size);
std::int32_t getGroupPassTimeWithString(std::int32_t handle, std::int32_t group, char *text, std::size_t size);
std::int32_t getGroupMatchWithString(std::int32_t handle, char *text, std::size_t size);

// One record of a loaded USB-stick enrolment file, every value given (the template in its
// 1608 bytes or as hex text in `text`, the password or card as decimal text).
struct UsbEnrollRecord {
    std::int32_t enrolNumber = 0;
    std::int32_t backupNumber = 0;
    std::int32_t attribute = 0;  // left as it was when the user has no record
    std::int32_t privilege = 0;
    std::int32_t value = 0;
    std::int32_t enabled = 0;
    std::string text;
    std::string name;
};
// 1 and the next record, -7 after the last, or the code of the flat functions.
std::int32_t usbGetOneEnrollData(std::int32_t handle, UsbEnrollRecord &record, std::uint8_t *templateBuffer);

// Longest texts of the flat functions (bytes before the terminating zero).
inline constexpr std::size_t kProductTextLength = 255;
inline constexpr std::size_t kBellTextLength = 2111;
inline constexpr std::size_t kEnrollTextLength = 4823;    // a template as hex; a value takes 11
inline constexpr std::size_t kUserNameTextLength = 30;    // 10 bytes of the terminal's code page in UTF-8
inline constexpr std::size_t kMessageTextLength = 384;    // 128 bytes of the terminal's code page in UTF-8
// What QW_GetUserName and QW_GetNewsMessage write at most into a caller's name or message
// buffer: the text is cut at a whole character so that it fits. (The USB-stick get
// functions write the whole name: QW_USB_NAME_SIZE bytes, kUserNameTextLength + 1.)
inline constexpr std::size_t kUserNameLength = 10;
inline constexpr std::size_t kMessageLength = 128;
inline constexpr std::size_t kPassTimeTextLength = 83;
inline constexpr std::size_t kTimeZonesTextLength = 8;
inline constexpr std::size_t kGroupMatchTextLength = 59;

} // namespace ondrasil
