/*
 * Turns text lines into punches, or into nothing when a field fails its check. Download lines are
 * cut into views by fieldsOf and judged by faultOf, and strings are made only for accepted lines.
 * Terminal files are first split by fileLines; fileLine then cuts a line by its layout and hands
 * the pieces to punch. Both paths rest on the same date and time readers, and no state is kept
 * between calls.
 */
#include "PunchLines.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace velmor {

namespace {
constexpr int kMemoWidth = 76;
constexpr int kTabStop = 4;

// Columns `first` to `last`, counted from 1; blanks where the line is shorter.
QString columns(const QString &line, int first, int last)
{
    // Columns 13 to 22 become mid(12, 10). A line that ends early gives a shorter or empty text,
    // which the field checks then refuse.
    return line.mid(first - 1, last - first + 1);
}

// Accepts only the ASCII digits, not those of other scripts that QChar::isDigit would let through.
// An empty text is not a number.
bool allDigits(QStringView text)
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
    // Trimming comes first because both checks count characters. The device is passed on
    // unchecked.
    if (!code8 || !isRealDate(d) || !isRealTime(t))
        return std::nullopt;
    return RawPunch{*code8, d, t, device};
}

QString expandTabs(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        if (c == QLatin1Char('\t')) {
            // A tab always gives at least one blank: after "ab" it adds two, and after "abcd" it
            // adds four.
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

std::optional<QString> employeeCode8(const QString &field)
{
    const QString code = field.trimmed();
    if (!allDigits(code))
        return std::nullopt;
    // "123" becomes "00000123", and the ten digits "0012345678" become "12345678". Longer codes
    // lose their leading digits, so codes that differ only there come out the same.
    return code.rightJustified(8, QLatin1Char('0')).right(8);
}

namespace {
// The number of the digits at [at, at + count), or -1 when one is not a digit. Logs of
// many thousand lines are read, so the fields are checked by hand.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}
} // namespace

QDate isoDate(QStringView text)
{
    // The length is tested first, which makes the indexes here and in digitsAt valid.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QDate();
    const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    // "2014-02-30" has good digits and falls only at QDate::isValid.
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return QDate();
    return QDate(y, m, d);
}

std::optional<int> secondsOfDay(QStringView text)
{
    // Only 5 or 8 characters pass, so the colons and digits can be read by position.
    if ((text.size() != 5 && text.size() != 8) || text[2] != QLatin1Char(':')
        || (text.size() == 8 && text[5] != QLatin1Char(':')))
        return std::nullopt;
    const int h = digitsAt(text, 0, 2), m = digitsAt(text, 3, 2);
    const int sec = text.size() == 8 ? digitsAt(text, 6, 2) : 0;
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    // "08:05" gives 8 * 3600 + 5 * 60 = 29100. The largest result is 86399, as "24:00" is refused.
    return h * 3600 + m * 60 + sec;
}

bool isRealDate(const QString &text)
{
    return isoDate(text).isValid();
}

bool isRealTime(const QString &text)
{
    // secondsOfDay also takes "HH:MM", so the length keeps that form out.
    return text.size() == 8 && secondsOfDay(text).has_value();
}

std::optional<QString> terminalNumber3(const QString &text)
{
    const QString n = text.trimmed();
    // A longer number is refused, not cut as an employee code is.
    if (n.size() > 3 || !allDigits(n))
        return std::nullopt;
    return n.rightJustified(3, QLatin1Char('0'));
}

namespace {
// The first failing field decides: a line with both a bad code and a bad date counts as a bad code
// only.
DownloadLineFault faultOf(const DownloadFields &f)
{
    if (!allDigits(f.code))
        return DownloadLineFault::UserNumber;
    if (!isoDate(f.date).isValid())
        return DownloadLineFault::Date;
    if (f.time.size() != 8 || !secondsOfDay(f.time))
        return DownloadLineFault::Time;
    return DownloadLineFault::None;
}

// The fields are read in place: a download is tens of thousands of lines. Columns 1-8 hold
// at most 8 digits.
DownloadFields fieldsOf(QStringView line)
{
    // The characters between the fields are not looked at.
    return {line.mid(0, 8).trimmed(), line.mid(11, 10).trimmed(), line.mid(24, 8).trimmed()};
}
} // namespace

// The result points into the caller's text, which has to outlive it.
std::optional<DownloadFields> downloadFields(QStringView line)
{
    const DownloadFields f = fieldsOf(line);
    if (faultOf(f) != DownloadLineFault::None)
        return std::nullopt;
    return f;
}

DownloadLineFault downloadLineFault(QStringView line)
{
    return faultOf(fieldsOf(line));
}

QString downloadLineFaults(const QStringList &lines)
{
    struct Reason {
        DownloadLineFault fault;
        const char *text;
        int lines;
    };
    Reason reasons[] = {{DownloadLineFault::UserNumber, "codigo de usuario no valido", 0},
                        {DownloadLineFault::Date, "fecha no valida", 0},
                        {DownloadLineFault::Time, "hora no valida", 0}};
    for (const QString &line : lines) {
        const DownloadLineFault fault = downloadLineFault(line);
        // A good line matches no entry here, so it adds to no count.
        for (Reason &r : reasons)
            r.lines += r.fault == fault ? 1 : 0;
    }
    QStringList told;
    for (const Reason &r : reasons)
        if (r.lines > 0)
            told << QStringLiteral("%1 %2").arg(r.lines).arg(QLatin1String(r.text));
    return told.join(QStringLiteral(", "));
}

std::optional<RawPunch> downloadLine(QStringView line, const QString &device)
{
    const auto f = downloadFields(line);
    if (!f)
        return std::nullopt;
    QString code8(8, QLatin1Char('0'));
    // The code has at most 8 digits, so the offset is never negative; "123" is copied to position
    // 5, after five zeros.
    std::copy(f->code.begin(), f->code.end(), code8.begin() + (8 - f->code.size()));
    return RawPunch{std::move(code8), f->date.toString(), f->time.toString(), device};
}

std::optional<RawPunch> downloadLine(const QString &line, const QString &device)
{
    return downloadLine(QStringView(line), device);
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
        // The search began at column 11, which is index 10. With the "2" at 2, the date starts at
        // index 12 and the time at 23, after ten date characters and one separator.
        const int dateStart = 10 + at; // 0-based
        return punch(columns(line, 1, 10), line.mid(dateStart, 10), line.mid(dateStart + 11, 8), device);
    }
    }
    return std::nullopt;
}

QStringList fileLines(const QString &text)
{
    QString normal = text;
    // The pairs go first; otherwise each "\r\n" would become two line ends.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one closing line end is dropped, so that split adds no empty last line; further blank
    // lines stay.
    if (normal.endsWith(QLatin1Char('\n')))
        normal.chop(1);
    QStringList lines;
    if (normal.isEmpty())
        return lines;
    for (const QString &raw : normal.split(QLatin1Char('\n'))) {
        const QString line = expandTabs(raw);
        // The wrapping loop would add nothing for an empty line, so it is kept here.
        if (line.isEmpty()) {
            lines << line;
            continue;
        }
        // A line of 160 characters gives pieces of 76, 76 and 8.
        for (int at = 0; at < line.size(); at += kMemoWidth)
            lines << line.mid(at, kMemoWidth);
    }
    return lines;
}

} // namespace velmor
