#pragma once
// Calendar helpers: Spanish day and month names, rest days of a schedule, month ends, and
// the date text settings a form works with (format and epoch are passed, never global).

#include <QDate>
#include <QString>

#include <optional>

namespace velmor {

// How dates are written and read as text: a format of dd, mm and yy or yyyy parts joined
// by separators ("dd/mm/yyyy"), and the epoch that places a two-digit year: years
// epoch..epoch+99, so with 1950 the years 50..99 mean 1950..1999 and 00..49 mean 2000..2049.
struct DateSettings {
    QString format = QStringLiteral("dd/mm/yyyy");
    int epoch = 1950;

    static DateSettings program() { return {}; }
    static DateSettings withEpoch(int epoch) { return {QStringLiteral("dd/mm/yyyy"), epoch}; }
};

// The date as text in the settings' format; empty for an invalid date.
QString formatDate(const QDate &date, const DateSettings &settings);
// Reads a date typed in the settings' format; a two-digit year is placed by the epoch.
// Invalid when the text is not such a date.
QDate parseDate(const QString &text, const DateSettings &settings);
// The date as SQL writes it: 'YYYY-MM-DD' (without quotes).
QString sqlDate(const QDate &date);

// Weekday 0 = Sunday .. 6 = Saturday, the order of the Spanish names.
int weekdayIndex(const QDate &date);

// "Domingo" .. "Sabado" (no accents); empty for an invalid date.
QString FDIASEM(const QDate &date);
// "09 DE SETIEMBRE DE 2014" without mode, the month name with mode "1", nothing otherwise.
QString FFECHA(const QDate &date, const std::optional<QString> &mode = std::nullopt);
// True when the date's weekday is one of the rest days of a schedule's list: a blank
// followed by tokens of two letters and an underscore ("DO_SA_").
bool FIDESCANSO(const QDate &date, const QString &restDays);
// Last date of the date's month.
QDate EOM(const QDate &date);

} // namespace velmor
