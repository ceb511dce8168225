#pragma once
// The files the main program needs beside it in its folder: the device-controller
// program, the help database, the report engine library and the two report catalogues.

#include <QString>
#include <QStringList>

namespace velmor {

QStringList installationFiles();
// The files of the list missing from `folder` (empty when the installation is complete).
QStringList missingInstallationFiles(const QString &folder);

} // namespace velmor
