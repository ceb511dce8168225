#pragma once
// The files a program writes for the operator and for itself (exports, logos, templates,
// work files, logs): a failed write is told with the file and the system's reason in
// Spanish, and a file kept by the operator is replaced only once its successor is whole.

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

// Writes `bytes` as the whole content of `path`. A regular file (or a new one) is written
// into a temporary file of its folder that replaces it only when every byte, the flush at
// close included, reached the disk: a failed write leaves the earlier file as it was, or
// none, never half a file. A path that is no regular file (a device) is written directly.
// False, with the reason in Spanish in `why`, when anything failed.
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *why = nullptr);

// Appends `bytes` to `path` (created when missing); false, with the reason in Spanish.
bool appendToFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);

// A write past the process's file-size limit ends the process by default (SIGXFSZ);
// with this, the write fails with "file too large" and the program says so. Every program
// calls it at start.
void handleFileSizeSignal();

} // namespace velmor
