#pragma once
// The files a program writes for the operator and for itself (exports, logos, templates,
// work files, logs): a failed write is told with the file and the system's reason in
// Spanish, and a file kept by the operator is replaced only once its successor is whole.

#include "PrivateFile.h"

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace velmor {

// The system's reason for error number `error` (an errno value), in Spanish.
QString fileErrorReason(int error);

// The reason of a failed operation on `file`: the error number the system left, else
// the device's own text, else a plain "error de escritura".
QString fileErrorReason(const QFileDevice &file, int error);

// "No se pudo escribir el archivo <path>: <reason>".
QString fileWriteFailure(const QString &path, const QString &reason);

// Writes `bytes` as the whole content of `path`, with the mode of `access`. The file is
// written under a name of its own in its folder (see FileReplacement) that replaces the
// earlier one only when every byte reached the disk: a failed write leaves the earlier
// file as it was, or none, never half a file; a link, a FIFO or a socket at `path` is
// refused, never followed. A character device is written directly.
// False, with the reason in Spanish in `why`, when anything failed.
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *why = nullptr,
                    FileAccess access = FileAccess::OwnerOnly);

// Appends `bytes` to `path` (created when missing, with the mode of `access`; an existing
// file loses the rights `access` does not give); a link or a FIFO at `path` is refused.
// False, with the reason in Spanish.
bool appendToFile(const QString &path, const QByteArray &bytes, QString *why = nullptr,
                  FileAccess access = FileAccess::OwnerOnly);

// A write past the process's file-size limit ends the process by default (SIGXFSZ);
// with this, the write fails with "file too large" and the program says so. Every program
// calls it at start.
void handleFileSizeSignal();

} // namespace velmor
