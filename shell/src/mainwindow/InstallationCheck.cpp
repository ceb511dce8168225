/*
 * Looks for a fixed list of files in a given folder and returns the names not found there, in the
 * order of the list; contents and versions are not checked.
 */
#include "InstallationCheck.h"

#include <QDir>
#include <QFile>

namespace velmor {

QStringList installationFiles()
{
    return {QStringLiteral("velcontroler"), QStringLiteral("velmohlp.sas"), QStringLiteral("libvelmor_report_engine.so"),
            QStringLiteral("velmor.re4"), QStringLiteral("velmor.re5")};
}

QStringList missingInstallationFiles(const QString &folder)
{
    QStringList missing;
    const QDir dir(folder);
    for (const QString &name : installationFiles())
        if (!QFile::exists(dir.filePath(name)))
            missing << name;
    return missing;
}

} // namespace velmor
