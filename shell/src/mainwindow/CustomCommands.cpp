/*
 * Turns the scrambled text of the commands file into labelled programs with arguments, scrambles a
 * line the other way, and starts a chosen command. Both directions use the same key and the same
 * fixed line width, so a change to either must be made for both.
 */
#include "CustomCommands.h"

#include "security/Scramble.h"
#include "security/SecuritySettings.h"

#include <QProcess>

#include <optional>

namespace velmor {

namespace {
QByteArray optionsKey()
{
    return currentSecurity().optionsKey.toLatin1();
}
} // namespace

// For "Nota;gedit?a.txt:" the marks stand at 4, 10 and 16, which gives label "Nota", program
// "gedit" and argument "a.txt". Without "?" the program ends at the first ":" or at the end of the
// line. An empty label or program gives no command.
std::optional<CustomCommand> parseCustomCommandLine(const QString &plainLine)
{
    const int semicolon = int(plainLine.indexOf(';'));
    if (semicolon < 0)
        return std::nullopt;
    const int question = int(plainLine.indexOf('?', semicolon + 1));
    int programEnd = question;
    if (programEnd < 0)
        programEnd = int(plainLine.indexOf(':', semicolon + 1));
    const QString program = (programEnd < 0 ? plainLine.mid(semicolon + 1)
                                            : plainLine.mid(semicolon + 1, programEnd - semicolon - 1))
                                .trimmed();
    QString arguments;
    if (question >= 0) {
        const int colon = int(plainLine.indexOf(':', question + 1));
        arguments = colon < 0 ? plainLine.mid(question + 1) : plainLine.mid(question + 1, colon - question - 1);
    }
    CustomCommand command;
    command.label = plainLine.left(semicolon).trimmed();
    command.program = program;
    command.arguments = QProcess::splitCommand(arguments.trimmed());
    if (command.label.isEmpty() || command.program.isEmpty())
        return std::nullopt;
    return command;
}

QList<CustomCommand> parseCustomCommands(const QByteArray &fileText)
{
    QList<CustomCommand> commands;
    QList<QByteArray> lines = fileText.split('\n');
    for (QByteArray line : lines) {
        // The limit counts accepted commands, not lines: a line that gives no command does not use
        // up a place.
        if (commands.size() == kCustomCommandLimit)
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // DECRYPT gets exactly 70 bytes: a shorter line is filled with spaces and a longer one is
        // cut.
        const QByteArray padded = line.leftJustified(kCustomCommandLineWidth, ' ', true);
        if (const auto command = parseCustomCommandLine(fromLegacyBytes(DECRYPT(padded, optionsKey()))))
            commands.append(*command);
    }
    return commands;
}

QByteArray scrambleCustomCommandLine(const QString &plainLine)
{
    return ENCRYPT(toLegacyBytes(plainLine).leftJustified(kCustomCommandLineWidth, ' ', true), optionsKey());
}

qint64 startCustomCommand(const CustomCommand &command)
{
    qint64 pid = 0;
    return QProcess::startDetached(command.program, command.arguments, QString(), &pid) ? pid : 0;
}

} // namespace velmor
