#pragma once
// The rules of the weekly schedules without a window: the list row of a schedule (the 61
// values the list, ADATA and AARRAYHORARIO hold), the rest-day text, the hours of a day
// and of the week as the list form and the editor work them out, and the columns of
// horario in the order the store writes them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

namespace velmor::schedule {

// Positions (0-based) in a list row.
enum Value : int {
    Code = 0,
    Type = 1,       // "Variado" or "Normal"
    Ingreso1 = 2,
    Salida1 = 3,
    Ingreso3 = 4,
    Salida3 = 5,
    Toleranci1 = 6,
    Descanso = 7,
    Corteds = 8,
    FirstDay = 9,   // four values per weekday from Monday: in, break start, break end, out
    Ingreso2 = 37,
    Salida2 = 38,
    Toleranci2 = 39,
    FirstExtra = 40, // two values per weekday from Monday: extra in, extra out
    Toleranci5 = 54,
    Toleranci3 = 55,
    Toleranci4 = 56,
    Cierredia = 57,
    Tipojornad = 58,
    Horactref = 59,
    Thornoc = 60,
    RowSize = 61,
};

inline constexpr int kDays = 7; // Monday .. Sunday

// The day's value n (0 in, 1 break start, 2 break end, 3 out, 4 extra in, 5 extra out).
int dayValue(int day, int n);
// The six times of a day of the row.
QStringList daySix(const QStringList &row, int day);
QStringList dayFour(const QStringList &row, int day);

// The horario column names of the weekday values: "lunes" .. "lunes5", "martes" ...
QString dayColumn(int day, int n);
// The day-total columns horlun .. hordom.
QString dayTotalColumn(int day);
// The list's weekday names "Lun" .. "Dom" and the editor's "Lunes" .. "Domingo".
QString shortDayName(int day);
QString dayName(int day);

// Rest days: the rest-day text is a blank followed by the tokens of the rest days in the
// order Sunday, Monday .. Saturday ("DO_", "LU_", ...), or two blanks without any.
QString FPONEDESCANSO(const std::array<bool, kDays> &restDays);
bool EXTRAEDESCANSO(const QString &text, int day);
std::array<bool, kDays> restDaysOf(const QString &text);

// Minutes of "hh:mm"; an empty value counts as no time.
int minutesOf(const QString &time);
// Hours as the list shows them: two-digit hours, ":", two-digit minutes.
QString hoursText(int minutes);
// Hours as the editor's weekly total shows them: hours blank-padded to two characters.
QString editorTotalText(int minutes);

// The worked time of up to six "hh:mm" values taken as pairs (scheduledDayHours: a day
// that crosses midnight counts to its end, a "00:00" that closes a pair is midnight).
QString workedHours(const QStringList &times);
// The hours of a working day in the list form: the four values by the same rule, less the
// break when they exceed the threshold.
QString listDayHours(const QStringList &four, const QString &threshold, const QString &breakTime);
// The hours of a working day in the editor: the three pairs by the same rule as the list
// form (a day that crosses midnight counts to its end), less the break when they exceed
// the threshold (compared to the minute).
QString editorDayHours(const QStringList &six, const QString &threshold, const QString &breakTime);

// The list form's view of a row: the seven day values (rest days "00:00") and the week.
struct WeekHours {
    std::array<QString, kDays> days;
    QString total;
};
WeekHours listWeek(const QStringList &row);
// The editor's days of a row and its weekly total.
WeekHours editorWeek(const QStringList &row);
// The weekly total the listing shows (no break deduction).
QString listingWeekTotal(const QStringList &row);

bool isVaried(const QStringList &row);

// The horario columns the store writes, in order, and their values for a row and its
// seven day totals.
QStringList writtenColumns();
QVariantList writtenValues(const QStringList &row, const std::array<QString, kDays> &dayHours);
// The select list that reads a schedule as a list row.
QString rowSelectList();

// Hand-over through the program-wide variables.
QVariantList toVariant(const QStringList &row);
QStringList fromVariant(const QVariantList &row);
QVariantList rowsToVariant(const QList<QStringList> &rows);
// Whether the code is one of AARRAYHORARIO's rows (compared trimmed, case-insensitive).
bool codeInRows(const QVariantList &rows, const QString &code);

} // namespace velmor::schedule
