#include "ResultLines.h"

#include "ResultFile.h"

#include <algorithm>

namespace velmor {

namespace {
QString fitted(const QString &text, int width)
{
    return cleanTerminalText(text).left(width).leftJustified(width, ' ');
}
} // namespace

namespace {
constexpr int kPunchLineWidth = 38;
// The bytes a text that goes into its file as it is built holds at most, about.
constexpr qsizetype kPieceBytes = 256 * 1024;

// The significant digits of a user number: [at, end) without the blanks around it and
// the leading zeros; false when the number is empty, holds anything but digits or is
// wider than 8 digits.
bool userDigits(const QString &user, qsizetype &at, qsizetype &end)
{
    at = 0;
    end = user.size();
    while (at < end && user[at] == u' ')
        ++at;
    while (end > at && user[end - 1] == u' ')
        --end;
    if (at == end)
        return false;
    for (qsizetype i = at; i < end; ++i)
        if (user[i] < u'0' || user[i] > u'9')
            return false;
    while (at + 1 < end && user[at] == u'0')
        ++at;
    return end - at <= 8;
}

// The user number in 8 characters at `to` (see userNumber8).
void writeUserNumber8(char *to, const QString &user)
{
    qsizetype at = 0, end = 0;
    if (!userDigits(user, at, end)) {
        std::fill(to, to + 8, '*');
        return;
    }
    const qsizetype count = end - at;
    std::fill(to, to + 8 - count, '0');
    for (qsizetype i = 0; i < count; ++i)
        to[8 - count + i] = static_cast<char>(user[at + i].unicode());
}
} // namespace

bool fitsUserNumber8(const QString &user)
{
    qsizetype at = 0, end = 0;
    return userDigits(user, at, end);
}

QString userNumber8(const QString &user)
{
    char digits[8];
    writeUserNumber8(digits, user);
    return QString::fromLatin1(digits, 8);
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
char *digits(char *to, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        to[i] = static_cast<char>('0' + value % 10);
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

bool fitsPunchLine(const Stamp &w, int terminal)
{
    return fits(w.year, 4) && fits(w.month, 2) && fits(w.day, 2) && fits(w.hour, 2) && fits(w.minute, 2)
           && fits(w.second, 2) && fits(terminal, 3);
}

// The 38 characters of a punch line at `to`, for fields that fit their widths.
void writePunchLine(char *p, const QString &user, const Stamp &w, int terminal)
{
    writeUserNumber8(p, user);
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
}

// A user number that does not fit its 8 columns, after " - " at the end of a line; empty
// for one that fits.
QString wholeUserNumber(const QString &user)
{
    return fitsUserNumber8(user) ? QString() : QStringLiteral(" - ") + cleanTerminalText(user).trimmed();
}
} // namespace

QString punchLine(const QString &user, const Stamp &w, int terminal)
{
    // A user number that does not fit its 8 columns follows the line whole, so the punch
    // is not lost with the columns.
    const QString whole = wholeUserNumber(user);
    if (!fitsPunchLine(w, terminal))
        return userNumber8(user) + QStringLiteral(" - ") + dateText(w, '-', false) + QStringLiteral(" - ")
               + timeText(w) + QStringLiteral(" - ") + terminal3(terminal) + whole;
    char line[kPunchLineWidth];
    writePunchLine(line, user, w, terminal);
    return QString::fromLatin1(line, kPunchLineWidth) + whole;
}

namespace {
// A user number the 8 columns give back as it is: digits, at most 8, without leading zeros.
bool plainUserNumber(const QString &user)
{
    if (user.isEmpty() || user.size() > 8 || (user.size() > 1 && user.front() == u'0'))
        return false;
    return std::all_of(user.begin(), user.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The terminal's own id of a user after " - ", where the 8 columns do not give it back:
// "007" and "7" are two users of the terminal, and only "007" removes the first. An id
// that a line cannot hold (a line break in it) is left out, so the reader knows it has no
// id rather than a wrong one.
QString ownUserId(const QString &user)
{
    if (plainUserNumber(user) || cleanTerminalText(user) != user)
        return {};
    return QStringLiteral(" - ") + user;
}
} // namespace

QString userLine(const QString &user, const QString &name, const QString &card)
{
    return userNumber8(user) + QString(3, ' ') + fitted(name, 20) + QString(3, ' ') + fitted(card, 15)
           + ownUserId(user);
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

namespace velmor {

ResultText::ResultText(const QString &text) : m_bytes(encodeResultText(text)) {}

void ResultText::reserve(qsizetype lines, qsizetype lineWidth)
{
    // The count comes from the terminal: only a first piece is set aside, the text grows
    // with the lines that really come.
    constexpr qsizetype kMostLinesReserved = 100000;
    constexpr qsizetype kLinesOfAPiece = kPieceBytes / (kPunchLineWidth + 2) + 1;
    if (lines <= 0 || lineWidth <= 0)
        return;
    m_bytes.reserve(std::min(lines, m_file ? kLinesOfAPiece : kMostLinesReserved)
                    * (std::min<qsizetype>(lineWidth, 1024) + 2));
}

void ResultText::addLine(const QString &line)
{
    m_bytes += "\r\n";
    m_bytes += encodeResultText(line);
    if (m_file && m_bytes.size() >= kPieceBytes)
        writePiece();
}

void ResultText::addPunchLine(const QString &user, const Stamp &when, int terminal)
{
    // Written in place: no text of its own per line.
    if (!fitsPunchLine(when, terminal) || !fitsUserNumber8(user)) {
        addLine(punchLine(user, when, terminal));
        return;
    }
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + 2 + kPunchLineWidth);
    char *p = m_bytes.data() + at;
    p[0] = '\r';
    p[1] = '\n';
    writePunchLine(p + 2, user, when, terminal);
    if (m_file && m_bytes.size() >= kPieceBytes)
        writePiece();
}

void ResultText::writeAlong(const QString &path)
{
    m_file = std::make_shared<ResultFileWriter>(path);
    writePiece();
}

void ResultText::writePiece()
{
    m_file->write(m_bytes);
    m_written += m_bytes.size();
    m_bytes.truncate(0);
}

bool ResultText::finish()
{
    if (!m_file)
        return false;
    writePiece();
    return m_file->commit();
}

QString ResultText::text() const
{
    return decodeResultText(m_bytes);
}

} // namespace velmor
