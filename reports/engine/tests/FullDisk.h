#pragma once
// Writes that fail as they do on a full disk, for the tests of files written whole.
//
//   kFullDevice: a device on which every write fails (ENOSPC), at the latest at the flush.
//   FileSizeLimit: while it lives, no file of the process grows beyond `bytes`; a write past
//   that fails (EFBIG) instead of stopping the process.

#include <QDir>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

namespace velmor::reports::test {

inline constexpr const char *kFullDevice = "/dev/full";

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = SIG_DFL;
};

// The names in a folder, hidden ones too: a failed write leaves nothing of its own there.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace velmor::reports::test
