#pragma once
// The result file "data.vel": the result text in the system's code page, followed by one
// end-of-file byte 0x1A; lines are separated by CR LF, with none after the last line.

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmor {

inline constexpr const char *kResultFileName = "data.vel";
inline constexpr char kEndOfFile = '\x1A';

QString resultFilePath(); // in the current directory

// The result text in the file's code page and back.
QByteArray encodeResultText(const QString &text);
QString decodeResultText(const QByteArray &bytes);

// Writes the file whole: a reader never sees half of it. The bytes are the result text
// already in the file's code page, without the end-of-file byte.
bool writeResultFile(const QString &text, const QString &path = resultFilePath());
bool writeResultBytes(const QByteArray &bytes, const QString &path = resultFilePath());
// The text without its trailing 0x1A; nothing when the file cannot be read.
std::optional<QString> readResultFile(const QString &path = resultFilePath());

// A text from a terminal, made safe for a line of the file: line breaks and the
// end-of-file byte become blanks.
QString cleanTerminalText(const QString &text);

} // namespace velmor
