#pragma once
// A file written for the operator either whole or not at all.

#include <QByteArray>
#include <QString>

namespace velmor::reports {

// Writes `bytes` as the whole content of `path`. A regular file (or a new one) is written
// into a temporary file of its folder that replaces it only when every byte, the flush at
// close included, reached the disk: a failed write leaves the earlier file as it was, or
// none, never half a file. A path that is no regular file (a device) is written to
// directly. False, with the system's reason in Spanish in `why`, when anything failed.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);

} // namespace velmor::reports
