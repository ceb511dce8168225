/*
 * Replaces a file as a whole by writing a temporary file beside it, syncing that and renaming it
 * over the target, so readers see either the old or the new content. Failure returns false with
 * the target untouched and the temporary file removed.
 */
#include "vemlink/FileReplace.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vemlink {

namespace {
std::string partName(const std::string &path)
{
    // Keeping the target's directory lets the rename stay within one file system.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return path + '.' + std::to_string(::getpid()) + '.' + std::to_string(random()) + '.'
           + std::to_string(++counter);
}
} // namespace

bool replaceFileWhole(const std::string &path, const std::string &bytes, mode_t mode)
{
    struct stat place {};
    // A missing target is fine; symbolic links, directories and devices are refused.
    if (::lstat(path.c_str(), &place) == 0 && !S_ISREG(place.st_mode)) {
        errno = ELOOP;
        return false;
    }
    std::string part;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        part = partName(path);
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The umask may have narrowed the mode given to open.
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Synced before the rename, so the name never points at unwritten data after a crash.
    ok = ok && ::fsync(fd) == 0;
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int last = errno ? errno : error;
        ::unlink(part.c_str());
        errno = last;
    }
    return ok;
}

} // namespace vemlink
