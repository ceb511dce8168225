#include "FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace velmor {

namespace {

bool failed(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

// A device has no earlier content to keep: written in place, its flush checked.
bool writeDevice(const QString &path, const QByteArray &bytes, QString *why)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(why, fileErrorReason(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failed(why, fileErrorReason(file, errno));
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failed(why, fileErrorReason(file, errno));
    return true;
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
    return QStringLiteral("error del sistema %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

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

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *why)
{
    const QFileInfo info(path);
    if (info.isDir()) // the file's own open would say so only in English
        return failed(why, fileErrorReason(EISDIR));
    if (info.exists() && !info.isFile())
        return writeDevice(path, bytes, why);
    // Unbuffered: a short write shows at write(), where a buffered one could pass unseen
    // at the flush of commit().
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(why, fileErrorReason(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const QString reason = fileErrorReason(file, errno);
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return failed(why, reason);
    }
    // The flush and the rename; after a failure the temporary file is removed.
    errno = 0;
    if (!file.commit())
        return failed(why, fileErrorReason(file, errno));
    return true;
}

bool appendToFile(const QString &path, const QByteArray &bytes, QString *why)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failed(why, fileErrorReason(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size())
        return failed(why, fileErrorReason(file, errno));
    file.close();
    return true;
}

void handleFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace velmor
