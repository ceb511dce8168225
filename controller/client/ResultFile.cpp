#include "ResultFile.h"

#include "security/Scramble.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace velmor {

QString resultFilePath()
{
    return QDir::current().filePath(QString::fromLatin1(kResultFileName));
}

bool writeResultFile(const QString &text, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = toLegacyBytes(text);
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
    return fromLegacyBytes(bytes);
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
