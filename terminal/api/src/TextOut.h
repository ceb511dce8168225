#pragma once
// Text results into a caller's buffer, and the numeric text of password and card values.

#include "ondrasil/ondrasil.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ondrasil {

// Copies text into a caller's buffer of `size` bytes; -5 (and an empty text) when it does
// not fit, else `result`.
inline std::int32_t copyOut(const std::string &text, char *buffer, std::size_t size, std::int32_t result)
{
    if (text.size() + 1 > size) {
        if (size > 0)
            buffer[0] = '\0';
        return QW_ERR_ARGUMENT;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return result;
}

// Copies as much of a UTF-8 text as fits a caller's buffer of `size` bytes, cut before a
// character that would not fit whole; `result` (-5 without room for the terminating zero).
inline std::int32_t copyOutCut(const std::string &text, char *buffer, std::size_t size, std::int32_t result)
{
    if (size == 0)
        return QW_ERR_ARGUMENT;
    std::size_t length = std::min(text.size(), size - 1);
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return result;
}

// A password or card value as the terminals' callers write it ("%d").
inline std::string valueText(std::uint32_t value)
{
    return std::to_string(static_cast<std::int32_t>(value));
}

// A decimal number: signed, or an unsigned 32-bit card number; what does not read as a
// number gives 0.
inline std::uint32_t valueFromText(const char *text)
{
    return static_cast<std::uint32_t>(std::strtoll(text, nullptr, 10));
}

} // namespace ondrasil
