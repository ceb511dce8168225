#pragma once
// Byte tables as text: two lower-case hexadecimal digits per byte, blank-separated.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ondrasil {

// "0a ff 12" for the bytes 0A FF 12; n bytes give 3n-1 characters.
std::string bytesToHexText(const std::uint8_t *bytes, std::size_t n);
// Fills `out` (size n, zeroed first) from text: wherever a hexadecimal digit stands, it
// and the character after it are read as one byte (a second character that is no digit
// ends the number); anything else is skipped; bytes beyond n are ignored. Returns how many
// bytes the text held (also those beyond n).
std::size_t hexTextToBytes(const char *text, std::uint8_t *out, std::size_t n);

} // namespace ondrasil
