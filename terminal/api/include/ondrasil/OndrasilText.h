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

// Longest texts of the flat functions (characters before the terminating zero).
inline constexpr std::size_t kProductTextLength = 255;
inline constexpr std::size_t kBellTextLength = 2111;

} // namespace ondrasil
