#pragma once
// The custom commands of "velmoropc.da1": up to five programs the installation adds to
// "Herramientas&2". Each line of the file is scrambled under the options key and reads
// label;program?arguments: once unscrambled. The program never writes the file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

inline constexpr const char *kCustomCommandsFile = "velmoropc.da1";
inline constexpr int kCustomCommandLineWidth = 70;
inline constexpr int kCustomCommandLimit = 5;

struct CustomCommand {
    QString label;
    QString program;
    QStringList arguments; // split as a list; no shell sees them
};

// The commands of the file's text (at most five).
QList<CustomCommand> parseCustomCommands(const QByteArray &fileText);
// One unscrambled line; a line without ";" gives no command.
std::optional<CustomCommand> parseCustomCommandLine(const QString &plainLine);

// A line as the file holds it: the plain text padded to 70 and scrambled (for installers
// and tests).
QByteArray scrambleCustomCommandLine(const QString &plainLine);

// Starts the command without waiting for it; the process id, or 0 when it did not start.
qint64 startCustomCommand(const CustomCommand &command);

} // namespace velmor
