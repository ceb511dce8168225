#pragma once
// The installation folder and the connection file as every program finds them at start.
// An installation made under an open umask (or copied in) may leave the folder writable by
// other users, who could then plant links and FIFOs under the names the programs write,
// and the connection file readable by them: each program takes those rights away and says
// so once, through the message service (a box in the main program, a line in the log of
// an unattended one).

#include <QString>

namespace velmor {

// Takes the right to write away from others on `folder` (the installation folder), saying
// so; false, after saying why, when it is not this user's and others may write in it.
bool secureInstallationFolder(const QString &folder);

// Makes the connection file at `path` readable by its owner only, saying so when others
// could read it; a link or a FIFO in its place is said and left alone.
void secureConnectionFile(const QString &path);

// Makes `folder` (a folder of the program's own, such as "reportes") writable by its owner
// only, saying so when others could write in it; false with the reason.
bool prepareOwnFolder(const QString &folder, QString *why);

} // namespace velmor
