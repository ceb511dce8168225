#pragma once
// A file written whole under a name of its own beside its place (created exclusively,
// never through a link, with its mode set on it) and renamed over it: a failed write
// leaves the earlier file as it was, and a link, a FIFO or a socket someone else left
// under the name is refused, never followed. The Qt programs have the same in their
// files library; the link libraries stand without Qt.

#include <string>
#include <sys/types.h>

namespace vemlink {

// False (with errno set) when anything failed; ELOOP when the name is not a regular file.
bool replaceFileWhole(const std::string &path, const std::string &bytes, mode_t mode = 0600);

} // namespace vemlink
