#include "PrivateFile.h"

#include "FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace {

mode_t modeOf(FileAccess access)
{
    return access == FileAccess::ReadableByAll ? 0644 : access == FileAccess::OwnerOnly ? 0600 : 0666;
}

bool failWith(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

QString randomSuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < 8; ++i)
        out.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]));
    return out;
}

// The reason of an open that met a link (O_NOFOLLOW) or a name that is not what was asked.
QString openReason(int error, const QString &path, bool reading)
{
    if (error == ELOOP)
        return notRegularFileReason(S_IFLNK);
    return reading ? fileReadReason(error, path) : fileErrorReason(error);
}

} // namespace

QString notRegularFileReason(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFLNK:
        return QStringLiteral("el nombre es un enlace a otro archivo, que por seguridad no se sigue");
    case S_IFIFO:
        return QStringLiteral("el nombre es una tubería (FIFO), no un archivo; por seguridad no se usa");
    case S_IFSOCK:
        return QStringLiteral("el nombre es un socket, no un archivo; por seguridad no se usa");
    case S_IFDIR:
        return QStringLiteral("el nombre es el de una carpeta");
    default:
        break;
    }
    return QStringLiteral("el nombre no es el de un archivo común; por seguridad no se usa");
}

QString fileReadReason(int error, const QString &path)
{
    switch (error) {
    case ENOENT:
        return QFileInfo(path).absoluteDir().exists() ? QStringLiteral("el archivo no existe")
                                                      : QStringLiteral("la carpeta no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso para leer el archivo");
    case ELOOP:
        return notRegularFileReason(S_IFLNK);
    default:
        break;
    }
    return fileErrorReason(error);
}

QString fileOpenFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("No se pudo abrir el archivo %1: %2").arg(path, reason);
}

FileReplacement::FileReplacement(const QString &path, FileAccess access, Flush flush)
    : m_path(QFile::encodeName(path)), m_flush(flush)
{
    struct stat place {};
    mode_t keep = 0;
    if (::lstat(m_path.constData(), &place) == 0) {
        if (S_ISCHR(place.st_mode)) {
            // A device holds no content to keep: written directly, its flush checked.
            m_fd = ::open(m_path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (m_fd < 0)
                fail(errno);
            return;
        }
        if (!S_ISREG(place.st_mode)) {
            m_error = notRegularFileReason(place.st_mode);
            return;
        }
        keep = place.st_mode & 0777;
    } else if (errno != ENOENT) {
        fail(errno);
        return;
    }
    const mode_t mode = modeOf(access);
    // A name someone else took first (it is in a folder others could write) is passed by.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_part = m_path + '.' + QByteArray::number(QCoreApplication::applicationPid()) + '.'
                 + randomSuffix().toLatin1();
        m_fd = ::open(m_part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EEXIST) {
            const int error = errno;
            m_part.clear();
            fail(error);
            return;
        }
    }
    if (m_fd < 0) {
        m_part.clear();
        fail(EEXIST);
        return;
    }
    // The mode asked for, not what the umask left of it; a file the operator saves over
    // keeps the mode it had.
    const mode_t wanted = access == FileAccess::Usual ? (keep ? keep : 0) : mode;
    if (wanted && ::fchmod(m_fd, wanted) != 0)
        fail(errno);
}

FileReplacement::~FileReplacement()
{
    discard();
}

void FileReplacement::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_part.isEmpty())
        ::unlink(m_part.constData());
    m_part.clear();
}

bool FileReplacement::fail(int error)
{
    if (m_error.isEmpty())
        m_error = fileErrorReason(error);
    return false;
}

bool FileReplacement::write(const char *bytes, qint64 size)
{
    if (!ok())
        return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= n;
    }
    return true;
}

bool FileReplacement::commit()
{
    if (!ok()) {
        discard();
        return false;
    }
    if (m_flush == Flush::ToDisk && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        fail(errno);
    if (::close(m_fd) != 0 && m_error.isEmpty())
        fail(errno);
    m_fd = -1;
    if (m_error.isEmpty() && !m_part.isEmpty()) {
        if (::rename(m_part.constData(), m_path.constData()) != 0)
            fail(errno);
        else
            m_part.clear();
    }
    const bool done = m_error.isEmpty();
    discard();
    return done;
}

int openRegularFile(const QString &path, int flags, QString *why)
{
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failWith(why, openReason(errno, path, reading));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        failWith(why, info.st_mode ? notRegularFileReason(info.st_mode) : fileErrorReason(error));
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool openRegularFile(QFile &file, int flags, QString *why)
{
    const int fd = openRegularFile(file.fileName(), flags, why);
    if (fd < 0)
        return false;
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    if ((flags & O_ACCMODE) == O_RDWR)
        mode = QIODevice::ReadWrite;
    else if ((flags & O_ACCMODE) == O_WRONLY)
        mode = QIODevice::WriteOnly;
    if (flags & O_APPEND)
        mode |= QIODevice::Append;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith(why, file.errorString());
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString &path, QString *why)
{
    QFile file(path);
    // A picture built into the program is no name in a folder.
    const bool resource = path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
    if (resource ? !file.open(QIODevice::ReadOnly) : !openRegularFile(file, O_RDONLY, why)) {
        if (resource)
            failWith(why, fileReadReason(ENOENT, path));
        return std::nullopt;
    }
    errno = 0;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        failWith(why, fileErrorReason(file, errno));
        return std::nullopt;
    }
    return bytes;
}

int openForAppending(const QString &path, FileAccess access, QString *why)
{
    const mode_t mode = modeOf(access);
    const QByteArray name = QFile::encodeName(path);
    // Made here, its mode is the one asked for; found, a regular file of this user loses
    // what `access` does not give, and anything else (a link, a FIFO) is refused.
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST)
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failWith(why, errno == ELOOP ? notRegularFileReason(S_IFLNK) : fileErrorReason(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
        ::close(fd);
        failWith(why, notRegularFileReason(info.st_mode));
        return -1;
    }
    if (S_ISREG(info.st_mode) && access != FileAccess::Usual) {
        const mode_t wanted = made ? mode : info.st_mode & mode & 07777;
        if ((info.st_mode & 07777) != wanted && info.st_uid == ::geteuid() && ::fchmod(fd, wanted) != 0) {
            const int error = errno;
            ::close(fd);
            failWith(why, fileErrorReason(error));
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

bool makeFilePrivate(const QString &path, bool *changed, QString *why)
{
    if (changed)
        *changed = false;
    struct stat place {};
    if (::lstat(QFile::encodeName(path).constData(), &place) != 0 && errno == ENOENT)
        return true;
    const int fd = openRegularFile(path, O_RDONLY, why);
    if (fd < 0)
        return false;
    struct stat info {};
    bool done = ::fstat(fd, &info) == 0;
    if (done && (info.st_mode & 0077) != 0) {
        done = ::fchmod(fd, info.st_mode & 0700) == 0;
        if (done && changed)
            *changed = true;
    }
    if (!done)
        failWith(why, fileErrorReason(errno));
    ::close(fd);
    return done;
}

bool makePrivateFolder(const QString &path, FileAccess access, QString *note, QString *why)
{
    const mode_t mode = access == FileAccess::OwnerOnly ? 0700 : 0755;
    const QByteArray name = QFile::encodeName(path);
    bool made = false;
    if (::mkdir(name.constData(), mode) == 0) {
        made = true;
    } else if (errno == ENOENT) {
        const QString above = QFileInfo(path).absolutePath();
        if (above == QFileInfo(path).absoluteFilePath() || !makePrivateFolder(above, access, note, why))
            return failWith(why, fileErrorReason(ENOENT));
        if (::mkdir(name.constData(), mode) != 0 && errno != EEXIST)
            return failWith(why, fileErrorReason(errno));
        made = true;
    } else if (errno != EEXIST) {
        return failWith(why, fileErrorReason(errno));
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat place {};
        if (::lstat(name.constData(), &place) == 0 && !S_ISDIR(place.st_mode))
            return failWith(why, S_ISREG(place.st_mode) ? fileErrorReason(ENOTDIR) : notRegularFileReason(place.st_mode));
        return failWith(why, fileErrorReason(error));
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && made) {
        ok = ::fchmod(fd, mode) == 0; // exactly the mode, whatever the umask left
    } else if (ok && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
        // A sticky folder (as /tmp) is left as it is: there the kernel keeps others' links
        // and FIFOs from being followed.
        if (info.st_uid != ::geteuid()) {
            ::close(fd);
            return failWith(why, QStringLiteral("la carpeta %1 es de otro usuario y otros pueden escribir en ella; "
                                              "por seguridad no se usa")
                                   .arg(path));
        }
        ok = ::fchmod(fd, info.st_mode & ~mode_t(S_IWGRP | S_IWOTH) & 07777) == 0;
        if (ok && note)
            *note = QStringLiteral("Otros usuarios de este equipo podían escribir en la carpeta %1; "
                                   "ahora solo su dueño puede hacerlo")
                        .arg(path);
    }
    const int error = errno;
    ::close(fd);
    return ok || failWith(why, fileErrorReason(error));
}

} // namespace velmor
