#include "AgentSettings.h"

#include "ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace velmor {

namespace {

// The interval `key` of section [agente] in milliseconds. A value that is not a positive
// whole number would make the agent poll without pause (0) or never (negative); it gets
// the default, and the log says so.
int interval(const QString &ini, const QString &key, int fallback)
{
    const std::optional<QString> written = settingAsWritten(ini, QStringLiteral("agente"), key);
    if (!written)
        return fallback;
    const QString text = *written;
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    if (ok && ms > 0)
        return ms;
    messages().stop(QStringLiteral("velnremote"),
                    QStringLiteral("velnremote.ini: %1=%2 no es un numero positivo; se usa %3").arg(key, text).arg(fallback));
    return fallback;
}

} // namespace

std::optional<QString> settingAsWritten(const QString &path, const QString &section, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> value;
    QString current;
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1); // the mark an editor may leave at the start
    for (const QString &row : content.split(QLatin1Char('\n'))) {
        const QString line = row.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || current != section || line.left(equals).trimmed() != key)
            continue;
        QString text = line.mid(equals + 1).trimmed();
        // One pair of double quotes around the whole value is the file's quoting.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))
            && !text.mid(1, text.size() - 2).contains(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        value = text; // the last one counts
    }
    return value;
}

AgentSettings readAgentSettings(const QString &folder)
{
    AgentSettings settings;
    const QString ini = QDir(folder).filePath(QStringLiteral("velnremote.ini"));
    settings.pollMs = interval(ini, QStringLiteral("sondeo"), settings.pollMs);
    settings.settleMs = interval(ini, QStringLiteral("espera"), settings.settleMs);
    settings.folder = folder;
    return settings;
}

} // namespace velmor
