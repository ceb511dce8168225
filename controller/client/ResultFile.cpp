#include "ResultFile.h"

#include "security/Scramble.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace velmor {

namespace {
// The code page of the system, with a straight path for the characters it shares with
// Latin-1 (a download is tens of thousands of lines of digits).
QByteArray encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *to++ = (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? static_cast<char>(u) : toLegacyBytes(QString(c)).at(0);
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *to++ = (u < 0x80 || u >= 0xA0) ? QChar(char16_t(u)) : fromLegacyBytes(QByteArray(1, b)).at(0);
    }
    return out;
}
} // namespace

QString resultFilePath()
{
    return QDir::current().filePath(QString::fromLatin1(kResultFileName));
}

bool writeResultFile(const QString &text, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = encode(text);
    bytes.append(kEndOfFile);
    return file.write(bytes) == bytes.size() && file.commit();
}

std::optional<QString> readResultFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.endsWith(kEndOfFile))
        bytes.chop(1);
    return decode(bytes);
}

QString cleanTerminalText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c == '\r' || c == '\n' || c == QChar(kEndOfFile))
            c = ' ';
    return out;
}

} // namespace velmor
