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

namespace {
// Writes `value` as `width` digits at `to` (values in range for the width).
QChar *digits(QChar *to, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        to[i] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    }
    return to + width;
}

bool fits(int value, int width)
{
    int limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    return value >= 0 && value < limit;
}
} // namespace

QString punchLine(const QString &user, const Stamp &w, int terminal)
{
    // Written in place: a download is tens of thousands of these lines.
    if (!fits(w.year, 4) || !fits(w.month, 2) || !fits(w.day, 2) || !fits(w.hour, 2) || !fits(w.minute, 2)
        || !fits(w.second, 2) || !fits(terminal, 3))
        return userNumber8(user) + QStringLiteral(" - ") + dateText(w, '-', false) + QStringLiteral(" - ")
               + timeText(w) + QStringLiteral(" - ") + terminal3(terminal);
    QString line(38, ' ');
    QChar *p = line.data();
    const QString number = userNumber8(user);
    std::copy(number.begin(), number.end(), p);
    p += 8;
    const auto dash = [&p] {
        p[0] = ' ';
        p[1] = '-';
        p[2] = ' ';
        p += 3;
    };
    dash();
    p = digits(p, w.year, 4);
    *p++ = '-';
    p = digits(p, w.month, 2);
    *p++ = '-';
    p = digits(p, w.day, 2);
    dash();
    p = digits(p, w.hour, 2);
    *p++ = ':';
    p = digits(p, w.minute, 2);
    *p++ = ':';
    p = digits(p, w.second, 2);
    dash();
    digits(p, terminal, 3);
    return line;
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
