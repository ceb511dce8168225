#pragma once
// Files of the USB-stick enrolment functions: where a path given by the caller leads, and
// reading and writing whole files.

#include "EnrolImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrasil {

inline constexpr const char *kEnrolFileName = "AFP_001.DAT";

// Nothing for a null path or one shorter than 3 or longer than 248 characters. A path
// whose file name has no '.' leads to "AFP_001.DAT" in it when it names a folder, and gets
// ".dat" appended when it names nothing; any other path is taken as it is.
std::optional<std::string> resolveEnrolFilePath(const char *path);

// 1 with the file's bytes; -5 when it cannot be opened, -9 when it is empty or too large
// for memory, -4 when it reads short.
std::int32_t readWholeFile(const std::string &path, std::vector<std::uint8_t> &bytes);

// Writes the image as a file, replacing an earlier one only when the whole file was
// written; false on any failure.
bool writeImageFile(const EnrolImage &image, const std::string &path, std::int32_t tailKind);

} // namespace ondrasil
