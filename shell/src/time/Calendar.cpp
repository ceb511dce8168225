/*
 * Writes and reads dates as text, names weekdays and months in Spanish, and tests rest days and
 * month ends. formatDate and parseDate both take the order of day, month and year from
 * formatParts, so text written in a format is read back in the same order. FDIASEM finds its name
 * through weekdayIndex, and FIDESCANSO compares the first two letters of that name with a
 * schedule's list.
 */
#include "time/Calendar.h"

#include <QRegularExpression>

namespace velmor {

namespace {

// Sunday comes first, as weekdayIndex counts. FIDESCANSO uses the first two letters as a code, so
// they must stay distinct: DO, LU, MA, MI, JU, VI, SA.
const char *const kWeekdays[] = {"Domingo", "Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado"};
const char *const kMonths[] = {"ENERO",  "FEBRERO", "MARZO",     "ABRIL",   "MAYO",      "JUNIO",
                               "JULIO",  "AGOSTO",  "SETIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};

enum class Part { Day, Month, Year2, Year4 };

// The parts of a format in their order; empty when the format is not made of dd, mm and
// yy/yyyy with separators between them.
QList<Part> formatParts(const QString &format, QStringList *separators)
{
    QList<Part> parts;
    const QString f = format.toLower();
    qsizetype i = 0;
    QString sep;
    while (i < f.size()) {
        // Four letters are tried before two; otherwise yyyy would be read as two Year2 parts.
        if (f.mid(i, 4) == QLatin1String("yyyy")) {
            parts.append(Part::Year4);
            i += 4;
        } else if (f.mid(i, 2) == QLatin1String("yy")) {
            parts.append(Part::Year2);
            i += 2;
        } else if (f.mid(i, 2) == QLatin1String("dd")) {
            parts.append(Part::Day);
            i += 2;
        } else if (f.mid(i, 2) == QLatin1String("mm")) {
            parts.append(Part::Month);
            i += 2;
        } else {
            sep += f[i++];
            continue;
        }
        // A separator is stored only from the second part on, so separators[0] stands between
        // parts 0 and 1. Text before the first part is dropped.
        if (separators && parts.size() > 1)
            separators->append(sep);
        sep.clear();
    }
    if (parts.size() != 3)
        return {};
    return parts;
}

} // namespace

QString formatDate(const QDate &date, const DateSettings &settings)
{
    if (!date.isValid())
        return QString();
    QStringList seps;
    const QList<Part> parts = formatParts(settings.format, &seps);
    if (parts.isEmpty())
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    QString out;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += seps.value(i - 1);
        switch (parts[i]) {
        case Part::Day: out += QString::number(date.day()).rightJustified(2, QLatin1Char('0')); break;
        case Part::Month: out += QString::number(date.month()).rightJustified(2, QLatin1Char('0')); break;
        case Part::Year2: out += QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0')); break;
        case Part::Year4: out += QString::number(date.year()).rightJustified(4, QLatin1Char('0')); break;
        }
    }
    return out;
}

QDate parseDate(const QString &text, const DateSettings &settings)
{
    QList<Part> parts = formatParts(settings.format, nullptr);
    if (parts.isEmpty())
        parts = {Part::Day, Part::Month, Part::Year4};
    // Any single non-digit separates the numbers, whatever the format says: 9-9-2014 is read under
    // dd/mm/yyyy, but 09092014 is not.
    static const QRegularExpression numbers(QStringLiteral("^\\s*(\\d{1,4})\\D(\\d{1,4})\\D(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = numbers.match(text);
    if (!m.hasMatch())
        return QDate();
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString digits = m.captured(i + 1);
        const int value = digits.toInt();
        switch (parts[i]) {
        case Part::Day: day = value; break;
        case Part::Month: month = value; break;
        case Part::Year2:
        case Part::Year4:
            // The digits typed decide, not the format: a two-digit year is placed by the epoch
            // even under yyyy.
            if (digits.size() <= 2) {
                // The century that puts the year in epoch..epoch+99.
                const int epoch = settings.epoch;
                // With epoch 1950, 14 first gives 1914, which is below the epoch and becomes 2014,
                // while 75 gives 1975 and stays.
                year = (epoch / 100) * 100 + value;
                if (year < epoch)
                    year += 100;
            } else {
                year = value;
            }
            break;
        }
    }
    // QDate itself rejects impossible combinations such as day 31 of month 2 and is then invalid.
    return QDate(year, month, day);
}

QString sqlDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

int weekdayIndex(const QDate &date)
{
    // Qt counts Monday 1 to Sunday 7, so the remainder moves Sunday to 0. An invalid date also
    // gives 0, which is why FDIASEM tests validity first.
    return date.dayOfWeek() % 7;
}

QString FDIASEM(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QString::fromLatin1(kWeekdays[weekdayIndex(date)]);
}

QString FFECHA(const QDate &date, const std::optional<QString> &mode)
{
    if (!date.isValid())
        return QString();
    const QString month = QString::fromLatin1(kMonths[date.month() - 1]);
    if (!mode)
        return QString::number(date.day()).rightJustified(2, QLatin1Char('0')) + QStringLiteral(" DE ") + month
               + QStringLiteral(" DE ") + QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    if (*mode == QLatin1String("1"))
        return month;
    return QString();
}

bool FIDESCANSO(const QDate &date, const QString &restDays)
{
    const QString list = restDays.trimmed();
    const QString code = FDIASEM(date).left(2).toUpper();
    if (code.isEmpty())
        return false;
    for (int pos = 1; pos <= 19; pos += 3) {
        const bool beyondEnd = pos > list.size();
        // A match counts only if a character follows the two letters. In "DO_SA_" Saturday matches
        // at pos 4, and 6 > 5 gives true; Monday runs on to pos 7, past the end, and 6 > 8 gives
        // false.
        if (beyondEnd || list.mid(pos - 1, 2).toUpper() == code)
            return list.size() > pos + 1;
    }
    return false;
}

QDate EOM(const QDate &date)
{
    if (!date.isValid())
        return QDate();
    return QDate(date.year(), date.month(), date.daysInMonth());
}

} // namespace velmor
