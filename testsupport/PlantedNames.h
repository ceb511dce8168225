#pragma once
// What another user of the computer can leave under a name the programs write, while the
// folder lets them: a link to a file the operator owns, a link to nothing, a FIFO. Each
// planted thing is owned by "nobody", as another user's would be, and tells afterwards
// whether it was used: the file it points to changed, a file appeared where it points, or
// bytes came through the FIFO. A FIFO is held open at both ends by a listener that takes
// whatever is written and, after a few seconds, lets go, so a program that waits on it
// comes back (late) instead of hanging the suite.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velmor::test {

enum class Plant { LinkToOwnFile, DanglingLink, Fifo };

inline const char *plantName(Plant p)
{
    return p == Plant::LinkToOwnFile ? "link to the operator's file" : p == Plant::DanglingLink ? "dangling link" : "FIFO";
}

class PlantedName {
public:
    // Plants `kind` at `path`; the operator's own file and the link's missing target are
    // made in `elsewhere` (a folder outside the one written).
    PlantedName(const QString &path, Plant kind, const QString &elsewhere, int listenSeconds = 8)
        : m_path(path), m_kind(kind)
    {
        const QString stem = QFileInfo(path).fileName();
        m_own = QDir(elsewhere).filePath(stem + QStringLiteral(".propio"));
        m_missing = QDir(elsewhere).filePath(stem + QStringLiteral(".ausente"));
        const QByteArray name = QFile::encodeName(path);
        QFile::remove(path);
        if (kind == Plant::LinkToOwnFile) {
            QFile own(m_own);
            if (own.open(QIODevice::WriteOnly))
                own.write(kOwnContent);
            own.close();
            ::chmod(QFile::encodeName(m_own).constData(), 0600);
            m_planted = ::symlink(QFile::encodeName(m_own).constData(), name.constData()) == 0;
        } else if (kind == Plant::DanglingLink) {
            QFile::remove(m_missing);
            m_planted = ::symlink(QFile::encodeName(m_missing).constData(), name.constData()) == 0;
        } else {
            m_planted = ::mkfifo(name.constData(), 0666) == 0;
            if (m_planted) {
                m_fifo = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                m_listener = std::thread([this, listenSeconds] { listen(listenSeconds); });
            }
        }
        ::lchown(name.constData(), 65534, 65534); // as "nobody" left it
    }
    ~PlantedName()
    {
        release();
        QFile::remove(m_path);
        QFile::remove(m_own);
        QFile::remove(m_missing);
    }
    PlantedName(const PlantedName &) = delete;
    PlantedName &operator=(const PlantedName &) = delete;

    bool planted() const { return m_planted; }

    // Empty when nothing went through: the name is still what was planted, the operator's
    // file kept its content and mode, no file appeared where the dangling link points,
    // and no byte reached the FIFO's listener.
    QString misuse()
    {
        release();
        struct stat place {};
        const QByteArray name = QFile::encodeName(m_path);
        if (::lstat(name.constData(), &place) != 0)
            return QStringLiteral("the planted name was removed");
        switch (m_kind) {
        case Plant::LinkToOwnFile: {
            QFile own(m_own);
            struct stat info {};
            ::stat(QFile::encodeName(m_own).constData(), &info);
            if (!own.open(QIODevice::ReadOnly) || own.readAll() != kOwnContent)
                return QStringLiteral("the operator's file was written through the link");
            if ((info.st_mode & 07777) != 0600)
                return QStringLiteral("the operator's file changed its mode to %1").arg(info.st_mode & 07777, 0, 8);
            return S_ISLNK(place.st_mode) ? QString() : QStringLiteral("the link was replaced");
        }
        case Plant::DanglingLink:
            if (QFile::exists(m_missing))
                return QStringLiteral("a file appeared where the link points");
            return S_ISLNK(place.st_mode) ? QString() : QStringLiteral("the link was replaced");
        case Plant::Fifo:
            if (m_taken > 0)
                return QStringLiteral("%1 bytes went through the FIFO").arg(m_taken.load());
            if (m_waited)
                return QStringLiteral("the program waited on the FIFO");
            return S_ISFIFO(place.st_mode) ? QString() : QStringLiteral("the FIFO was replaced");
        }
        return {};
    }

private:
    static constexpr const char *kOwnContent = "contenido propio del operador";

    void listen(int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buffer[64 * 1024];
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            pollfd p{m_fifo, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::read(m_fifo, buffer, sizeof buffer);
                if (n > 0)
                    m_taken += n;
            }
        }
        if (!m_stop)
            m_waited = true;
        ::close(m_fifo); // a reader that waited on it sees its end now
        m_fifo = -1;
    }
    void release()
    {
        m_stop = true;
        if (m_listener.joinable())
            m_listener.join();
    }

    QString m_path;
    Plant m_kind;
    QString m_own;
    QString m_missing;
    bool m_planted = false;
    int m_fifo = -1;
    std::thread m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waited{false};
    std::atomic<qint64> m_taken{0};
};

} // namespace velmor::test
