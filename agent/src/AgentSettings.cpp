#include "AgentSettings.h"

#include "ui/MessageService.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

namespace velmor {

namespace {

// The interval `key` of section [agente] in milliseconds. A value that is not a positive
// whole number would make the agent poll without pause (0) or never (negative); it gets
// the default, and the log says so.
int interval(const QSettings &ini, const QString &key, int fallback)
{
    const QString path = QStringLiteral("agente/") + key;
    if (!ini.contains(path))
        return fallback;
    const QString text = settingText(ini, path);
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    if (ok && ms > 0)
        return ms;
    messages().stop(QStringLiteral("velnremote"),
                    QStringLiteral("velnremote.ini: %1=%2 no es un numero positivo; se usa %3").arg(key, text).arg(fallback));
    return fallback;
}

} // namespace

QString settingText(const QSettings &ini, const QString &key, const QString &fallback)
{
    if (!ini.contains(key))
        return fallback;
    const QVariant value = ini.value(key);
    // A value with a comma reads as a list.
    return value.userType() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
}

AgentSettings readAgentSettings(const QString &folder)
{
    AgentSettings settings;
    const QSettings ini(QDir(folder).filePath(QStringLiteral("velnremote.ini")), QSettings::IniFormat);
    settings.pollMs = interval(ini, QStringLiteral("sondeo"), settings.pollMs);
    settings.settleMs = interval(ini, QStringLiteral("espera"), settings.settleMs);
    settings.folder = folder;
    return settings;
}

} // namespace velmor
