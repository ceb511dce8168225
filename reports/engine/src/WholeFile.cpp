#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmor::reports {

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(why, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failed(why, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failed(why, file.errorString());
    return true;
}

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *why)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return writeDevice(path, bytes, why);
    // Unbuffered: a short write shows at write(), where a buffered one could pass unseen
    // at the flush of commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(why, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // A short write may carry no error of its own: the system's tells why.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return failed(why, reason);
    }
    // The flush and the rename; after a failure the temporary file is removed.
    if (!file.commit())
        return failed(why, file.errorString());
    return true;
}

} // namespace velmor::reports
