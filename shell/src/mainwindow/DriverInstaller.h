#pragma once
// The driver installer of the main program: copies the terminal libraries and the
// terminal makers' files from "drivers" in the program folder into the library folder
// of the installation. Nothing needs registering on this platform.

#include <QString>
#include <QStringList>

namespace velmor {

class Progress;

// The files copied, in order.
QStringList driverFiles();

// The library folder: setting "carpetaLibrerias" of section [instalacion] in velmor.ini,
// by default the folder "lib/velmor" under the user's data folder.
QString driverTargetFolder(const QString &iniPath = QStringLiteral("velmor.ini"));

// Copies, overwriting, every file of the list that exists in `source`; advances `progress`
// by the share of files done. Failures are not reported; returns the files copied.
QStringList copyDrivers(const QString &source, const QString &target, Progress &progress);

} // namespace velmor
