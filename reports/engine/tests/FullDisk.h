#pragma once
// Writes that fail as they do on a full disk, for the tests of files written whole.
//
//   fullDeviceLink(): the full device (as /dev/full, on which every write fails with
//   ENOSPC) made under the name written. Not a link to it: a link under a name the programs
//   write is refused, never followed. Tests never hand /dev/full's own path to code that
//   removes or replaces the file it writes.
//   FileSizeLimit: while it lives, no file of the process grows beyond `bytes`. The signal
//   of the limit is left as the program set it: the suites run under the programs'
//   application, which makes a write past the limit fail (EFBIG) instead of ending it.

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>
#include <sys/stat.h>

namespace velmor::reports::test {

inline constexpr const char *kFullDevice = "/dev/full";

// The full device as `name` in `folder` (created when missing); empty when it cannot be
// made (the suites run as the administrator, who may make a device).
inline QString fullDeviceLink(const QString &folder, const QString &name)
{
    struct stat full {};
    const QString device = QDir(folder).filePath(name);
    return QDir().mkpath(folder) && ::stat(kFullDevice, &full) == 0
                   && ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, full.st_rdev) == 0
               ? device
               : QString();
}

// True while `path` is still the device fullDeviceLink made.
inline bool isFullDevice(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
};

// The names in a folder, hidden ones too: a failed write leaves nothing of its own there.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace velmor::reports::test
