/*
 * Tightens the rights of the installation folder, the connection file and the program's own
 * folders through the private-file helpers, and shows the notes and reasons they hand back as
 * messages under one title.
 */
#include "InstallationFiles.h"

#include "PrivateFile.h"
#include "db/ConnectionFile.h"
#include "ui/MessageService.h"

namespace velmor {

namespace {
const QString kTitle = QStringLiteral("Aviso Importante");
} // namespace

bool secureInstallationFolder(const QString &folder)
{
    QString note;
    QString why;
    const bool usable = makePrivateFolder(folder, FileAccess::ReadableByAll, &note, &why);
    // The note is shown before the outcome is looked at, so a folder that stays unusable can still
    // give two messages.
    if (!note.isEmpty())
        msgInfo(note, kTitle);
    if (!usable)
        msgInfo(QStringLiteral("No se puede usar la carpeta de la instalacion %1: %2").arg(folder, why), kTitle);
    return usable;
}

void secureConnectionFile(const QString &path)
{
    bool changed = false;
    QString why;
    if (!makeConnectionFilePrivate(path, &changed, &why))
        msgInfo(fileOpenFailure(path, why), kTitle);
    else if (changed)
        msgInfo(QString::fromLatin1(kConnectionMadePrivateMessage), kTitle);
}

bool prepareOwnFolder(const QString &folder, QString *why)
{
    QString note;
    const bool made = makePrivateFolder(folder, FileAccess::OwnerOnly, &note, why);
    if (!note.isEmpty())
        msgInfo(note, kTitle);
    // A failure is not announced here: the reason travels back in `why`, and telling the operator
    // is left to the caller.
    return made;
}

} // namespace velmor
