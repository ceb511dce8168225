/*
 * Finds the punches in log text by fixed column positions. fileLines normalises line ends, expands
 * tabs and cuts long lines; fileLine then reads the code, date and time from the columns of the
 * given layout, and downloadLine does the same for a downloaded line. Both end in punch(), which
 * accepts a line only when all three fields are valid. The column numbers of a file layout count
 * blanks, not tabs, so a file's text must go through fileLines first.
 */
#include "PunchLines.h"

#include <QDate>
#include <QTime>

namespace velmor {

namespace {
constexpr int kMemoWidth = 76;
constexpr int kTabStop = 4;

// Columns `first` to `last`, counted from 1; blanks where the line is shorter.
QString columns(const QString &line, int first, int last)
{
    return line.mid(first - 1, last - first + 1);
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<RawPunch> punch(const QString &code, const QString &date, const QString &time, const QString &device)
{
    const auto code8 = employeeCode8(code);
    const QString d = date.trimmed();
    const QString t = time.trimmed();
    if (!code8 || !isRealDate(d) || !isRealTime(t))
        return std::nullopt;
    return RawPunch{*code8, d, t, device};
}

// A tab adds at least one blank and fills up to the next multiple of 4. A 9-character code and a
// tab reach column 12, so the date starts at column 13, where the UsbDat layout reads it.
QString expandTabs(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        if (c == QLatin1Char('\t')) {
            do
                out += QLatin1Char(' ');
            while (out.size() % kTabStop != 0);
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

// "123" gives "00000123", and a 10-digit field keeps its last 8 digits. An empty field gives
// nothing.
std::optional<QString> employeeCode8(const QString &field)
{
    const QString code = field.trimmed();
    if (!allDigits(code))
        return std::nullopt;
    return code.rightJustified(8, QLatin1Char('0')).right(8);
}

// The calendar is checked as well as the form: "2023-02-29" is refused.
bool isRealDate(const QString &text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool isRealTime(const QString &text)
{
    return text.size() == 8 && QTime::fromString(text, QStringLiteral("HH:mm:ss")).isValid();
}

std::optional<QString> terminalNumber3(const QString &text)
{
    const QString n = text.trimmed();
    if (n.size() > 3 || !allDigits(n))
        return std::nullopt;
    return n.rightJustified(3, QLatin1Char('0'));
}

std::optional<RawPunch> downloadLine(const QString &line, const QString &device)
{
    return punch(columns(line, 1, 8), columns(line, 12, 21), columns(line, 25, 32), device);
}

std::optional<RawPunch> fileLine(FileLayout layout, const QString &line, const QString &device)
{
    switch (layout) {
    case FileLayout::UsbDat:
        return punch(columns(line, 1, 10), columns(line, 13, 22), columns(line, 24, 31), device);
    case FileLayout::Txt:
        return punch(columns(line, 13, 20), columns(line, 45, 54), columns(line, 57, 64), device);
    case FileLayout::WebDat: {
        // The date is the first "2" after the code field, within columns 11 to 28.
        const int at = columns(line, 11, 28).indexOf(QLatin1Char('2'));
        if (at < 0)
            return std::nullopt;
        // With the "2" in column 13, at is 2 and dateStart is 12. The time begins 11 further on,
        // past the 10 characters of the date and one separator.
        const int dateStart = 10 + at; // 0-based
        return punch(columns(line, 1, 10), line.mid(dateStart, 10), line.mid(dateStart + 11, 8), device);
    }
    }
    return std::nullopt;
}

QStringList fileLines(const QString &text)
{
    QString normal = text;
    // CR LF goes first; otherwise its CR would become a line end of its own and add a blank line
    // after each line.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n')))
        normal.chop(1);
    QStringList lines;
    if (normal.isEmpty())
        return lines;
    for (const QString &raw : normal.split(QLatin1Char('\n'))) {
        const QString line = expandTabs(raw);
        if (line.isEmpty()) {
            lines << line;
            continue;
        }
        // A line of 160 characters gives pieces of 76, 76 and 8, each counted and parsed as a
        // line.
        for (int at = 0; at < line.size(); at += kMemoWidth)
            lines << line.mid(at, kMemoWidth);
    }
    return lines;
}

} // namespace velmor
