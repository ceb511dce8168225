#include "DriverInstaller.h"

#include "FileWrite.h"
#include "ui/MessageService.h"

#include "ui/Progress.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace velmor {

QStringList driverFiles()
{
    // The terminal maker's files keep their names; the system's own libraries are the
    // library files of this platform.
    return {QStringLiteral("commpro.dll"),    QStringLiteral("comms.dll"),      QStringLiteral("plce.dll"),
            QStringLiteral("tcpcomm.dll"),    QStringLiteral("usbcomm.dll"),    QStringLiteral("rscomm.dll"),
            QStringLiteral("rscagent.dll"),   QStringLiteral("zkemkeeper.dll"), QStringLiteral("zkemsdk.dll"),
            QStringLiteral("libondrasil.so"), QStringLiteral("ondrasil.ocx"),   QStringLiteral("libvemlink.so"),
            QStringLiteral("QWviaSvr.ocx")};
}

QString driverTargetFolder(const QString &iniPath)
{
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("lib/velmor"));
    if (!QFile::exists(iniPath))
        return fallback;
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString folder = ini.value(QStringLiteral("instalacion/carpetaLibrerias")).toString().trimmed();
    if (folder.isEmpty())
        return fallback;
    return folder.startsWith(QLatin1String("~/")) ? QDir::home().filePath(folder.mid(2)) : folder;
}

QStringList copyDrivers(const QString &source, const QString &target, Progress &progress)
{
    const QStringList files = driverFiles();
    QStringList copied;
    // Libraries other local programs load: readable by all, writable by their owner only.
    makePrivateFolder(target, FileAccess::ReadableByAll);
    progress.begin(QStringLiteral("Registrando drivers"), int(files.size()));
    int done = 0;
    for (const QString &name : files) {
        const QString from = QDir(source).filePath(name);
        const QString to = QDir(target).filePath(name);
        QFile in(from);
        if (in.open(QIODevice::ReadOnly)) {
            // A copy that fails leaves the file in place as it was, and is told.
            QString why;
            if (writeFileWhole(to, in.readAll(), &why, FileAccess::ReadableByAll))
                copied << name;
            else
                msgStop(fileWriteFailure(to, why));
        }
        progress.advance(++done);
    }
    progress.end();
    return copied;
}

} // namespace velmor
