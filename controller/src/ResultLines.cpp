#include "ResultLines.h"

#include "ResultFile.h"

namespace velmor {

namespace {
QString fitted(const QString &text, int width)
{
    return cleanTerminalText(text).left(width).leftJustified(width, ' ');
}
} // namespace

QString userNumber8(const QString &user)
{
    int at = 0;
    while (at < user.size() && user[at] == ' ')
        ++at;
    QString digits;
    while (at < user.size() && user[at] >= '0' && user[at] <= '9')
        digits += user[at++];
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    if (digits.size() > 8)
        return QString(8, '*');
    return digits.rightJustified(8, '0');
}

namespace {
QString two(int v)
{
    return QString::number(v).rightJustified(2, '0');
}
} // namespace

QString dateText(const Stamp &w, QChar separator, bool dayFirst)
{
    const QString year = QString::number(w.year).rightJustified(4, '0');
    return dayFirst ? two(w.day) + separator + two(w.month) + separator + year
                    : year + separator + two(w.month) + separator + two(w.day);
}

QString timeText(const Stamp &w)
{
    return two(w.hour) + ':' + two(w.minute) + ':' + two(w.second);
}

QString punchLine(const QString &user, const Stamp &when, int terminal)
{
    return userNumber8(user) + QStringLiteral(" - ") + dateText(when, '-', false) + QStringLiteral(" - ")
           + timeText(when) + QStringLiteral(" - ") + terminal3(terminal);
}

QString userLine(const QString &user, const QString &name, const QString &card)
{
    return userNumber8(user) + QString(3, ' ') + fitted(name, 20) + QString(3, ' ') + fitted(card, 15);
}

QString width10(qint64 value)
{
    return QString::number(value).rightJustified(10, ' ');
}

QString terminal3(int number)
{
    if (number < 0)
        return QString(3, '*');
    const QString digits = QString::number(number);
    return digits.size() > 3 ? QString(3, '*') : digits.rightJustified(3, '0');
}

} // namespace velmor
