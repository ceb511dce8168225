#pragma once
// Writes that fail as they do on a full disk, for the tests of files written whole.
//
//   fullDeviceLink(): a link to /dev/full, on which every write fails (ENOSPC), at the
//   latest at the flush. Tests write through the link and never hand the device's own path
//   to code that removes or replaces the file it writes.
//   FileSizeLimit: while it lives, no file of the process grows beyond `bytes`. The signal
//   of the limit is left as the program set it: the suites run under the programs'
//   application, which makes a write past the limit fail (EFBIG) instead of ending it.

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

namespace velmor::reports::test {

inline constexpr const char *kFullDevice = "/dev/full";

// The link `name` in `folder` (created when missing) to the full device; empty when it
// cannot be made.
inline QString fullDeviceLink(const QString &folder, const QString &name)
{
    const QString link = QDir(folder).filePath(name);
    return QDir().mkpath(folder) && QFile::link(QString::fromLatin1(kFullDevice), link) ? link : QString();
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
