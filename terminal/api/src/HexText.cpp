/*
 * Converts between bytes and blank-separated hexadecimal text; the reader accepts looser text than
 * the writer produces, including upper-case digits and missing blanks.
 */
#include "HexText.h"

#include <cctype>
#include <cstring>

namespace ondrasil {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string bytesToHexText(const std::uint8_t *bytes, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (i)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::size_t hexTextToBytes(const char *text, std::uint8_t *out, std::size_t n)
{
    std::memset(out, 0, n);
    std::size_t count = 0;
    for (const char *p = text; *p;) {
        const int high = hexValue(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
        if (high < 0) {
            ++p;
            continue;
        }
        // A digit with no second digit after it stands for a whole byte: "abc" gives AB and 0C,
        // and "a b" gives 0A and 0B.
        int value = high;
        ++p;
        if (*p) {
            const int low = hexValue(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
            if (low >= 0) {
                value = high * 16 + low;
                ++p;
            }
        }
        // Counting goes on past n, so a caller can compare the result with n to notice text that
        // was too long.
        if (count < n)
            out[count] = static_cast<std::uint8_t>(value);
        ++count;
    }
    return count;
}

} // namespace ondrasil
