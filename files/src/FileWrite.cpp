/*
 * Writes byte arrays to disk, either replacing a file's whole content or adding to its end, and
 * turns failures into Spanish text for the user. Both writers return false on failure and pass the
 * reason out through an optional string. System error numbers become phrases through one switch,
 * so the wording stays the same wherever it is used.
 */
#include "FileWrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace {

// Returns false in every case, so a caller can record the reason and fail in one return statement;
// a null why drops the text.
bool failed(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

QString fileErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EFBIG:
        return QStringLiteral("el archivo supera el tamaño máximo permitido");
    case EDQUOT:
        return QStringLiteral("se agotó la cuota de disco del usuario");
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso para escribir en ese lugar");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case ENOENT:
        return QStringLiteral("la carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("el nombre es el de una carpeta");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre del archivo es demasiado largo");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("el archivo está en uso");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("el dispositivo no está disponible");
    case EEXIST:
        return QStringLiteral("el archivo ya existe");
    default:
        break;
    }
    // strerror gives bytes in the locale's encoding, hence fromLocal8Bit.
    return QStringLiteral("error del sistema %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

// A nonzero errno value wins over Qt's own text; 0 means no system error is known.
QString fileErrorReason(const QFileDevice &file, int error)
{
    if (error != 0)
        return fileErrorReason(error);
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty())
        return file.errorString();
    return QStringLiteral("error de escritura");
}

QString fileWriteFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path, reason);
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *why, FileAccess access)
{
    FileReplacement file(path, access);
    // The && keeps commit from running after a failed write.
    if (file.write(bytes) && file.commit())
        return true;
    return failed(why, file.error());
}

// Bytes written before a failure stay in the file, as nothing here rolls them back.
bool appendToFile(const QString &path, const QByteArray &bytes, QString *why, FileAccess access)
{
    const int fd = openForAppending(path, access, why);
    if (fd < 0)
        return false;
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    // write may accept only part: with 10 bytes left and n = 4, at moves on 4 and 6 remain.
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is saved before close can overwrite it; a zero return sets no errno, so it is
            // reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return failed(why, fileErrorReason(error));
        }
        at += n;
        left -= n;
    }
    ::close(fd);
    return true;
}

void handleFileSizeSignal()
{
    // By default SIGXFSZ ends the process when a write passes the file size limit; ignored, write
    // fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace velmor
