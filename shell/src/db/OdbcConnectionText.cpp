#include "OdbcConnectionText.h"

namespace velmor {

QString odbcConnectionValue(const QString &value)
{
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
}

QString odbcConnectionText(const OdbcConnection &c)
{
    QString text;
    if (c.source.contains(QLatin1Char('='))) {
        text = c.source;
        while (text.endsWith(QLatin1Char(';')))
            text.chop(1);
    } else {
        text = QStringLiteral("DSN=") + odbcConnectionValue(c.source);
    }
    // The MariaDB and MySQL drivers take their time-outs as keywords (other drivers pass
    // over keywords they do not know): the connect time-out also bounds the server's
    // greeting, which a server that takes the connection and says nothing never sends.
    // Texts are read as the server's bytes, which this character set makes UTF-8.
    text += QStringLiteral(";CHARSET=utf8mb4;CONN_TIMEOUT=%1;READ_TIMEOUT=%2;WRITE_TIMEOUT=%2")
                .arg(c.connectSeconds)
                .arg(c.readSeconds);
    if (!c.user.isEmpty())
        text += QStringLiteral(";UID=") + odbcConnectionValue(c.user);
    if (!c.password.isEmpty())
        text += QStringLiteral(";PWD=") + odbcConnectionValue(c.password);
    return text;
}

QString qtDatabaseNameFor(const QString &text)
{
    const bool handedOnAsItIs = text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
                                || text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive);
    if (!handedOnAsItIs && text.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return text.mid(4);
    return text;
}

} // namespace velmor
