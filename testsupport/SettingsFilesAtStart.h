#pragma once
// The check shared by the unattended programs (velnremote, velcontroler): started with
// both settings files readable by everyone (an older installation, a copy), the program
// makes them private, as the main program does, and says so once, in one line each of
// its log; started again, it says nothing more.

#include <QString>
#include <QStringList>

namespace velmor::test {

// Starts `program` with `arguments` twice in a working folder of its own and checks the
// settings file, the connection file and the log `logName` it writes there.
void expectSettingsFilesMadePrivateAtStart(const QString &program, const QStringList &arguments, const QString &logName);

} // namespace velmor::test
