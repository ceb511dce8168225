#pragma once
// The checks the leave forms make before they write, on the rows of `asiste` that the
// database holds for the whole target range, and the hour sums the hour-permission form
// shows. Pure functions: the forms read the rows and ask the questions.

#include "LeaveRows.h"
#include "LeaveStore.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

// ---- Vacations

struct VacationCheck {
    QList<AsisteRow> punches;     // real punches in the range: the vacation is refused
    QList<AsisteRow> otherLeave;  // vacation days that are not the vacation being changed
    QList<AsisteRow> permissions; // day and hour permissions the vacation would replace
    bool firstIsHourPermission = false;
};

// The n days from `start`.
QList<QDate> daysFrom(const QDate &start, int n);
// `rows` are every active row of the employee from the first to the last day of the new
// vacation; `ownDays` the days of the vacation being changed (empty for a new one).
VacationCheck checkVacation(const QList<AsisteRow> &rows, const QList<QDate> &ownDays);
// The vacation's length: 15 or 30 days; nothing for any other `seguro`.
std::optional<int> vacationLength(const QString &seguro);
// The whole vacation that holds `day`, also where it crosses 31 December: back over the
// consecutive vacation days to its first day (the one with its note in `noteDays`, or the
// start of the run), then forward up to the next day that begins a vacation of its own.
QList<QDate> vacationBlock(const QList<AsisteRow> &rows, const QDate &day, const QList<QDate> &noteDays = {});

// ---- Day permissions

// The first refusal of a new permission from `start` to `end`, in the form's order, with
// the field it concerns; nothing when it may be stored.
struct Refusal {
    QString text;
    enum class Field { None, Authoriser, Concept } field = Field::None;
};
std::optional<Refusal> checkNewDayPermission(const QDate &start, const QDate &end, const QString &authoriser,
                                             const QString &conceptCode);
// The dates of the range that already hold a leave day (vacation or permission), leaving
// out the days of the block being changed.
QList<QDate> repeatedDates(const QList<AsisteRow> &rows, const QDate &start, const QDate &end,
                           const QList<QDate> &ownDays = {});

// ---- Hour permissions

struct HourPermission {
    QDate day;
    QString start, end; // "hh:mm"
    QString conceptCode;
};

// The employee's hour permissions among the rows.
QList<HourPermission> hourPermissions(const QList<AsisteRow> &rows);

// Seconds of "hh:mm" or "hh:mm:ss"; -1 when the text is no time.
int timeSeconds(const QString &time);

struct PunchCheck {
    bool refused = false;
    QString text; // the message shown (also for an accepted day without punches)
};
// The day's punches and leave days (rows with an empty end), in time order.
PunchCheck checkHourPermissionDay(const QList<AsisteRow> &dayRows, const QString &start, const QString &end);
// The first overlap with an earlier permission of the day; empty when none.
QString overlapText(const QList<HourPermission> &earlier, const QString &start, const QString &end);
// The checks of a save after the punch check, in order: times, length, conceptCode, authoriser.
QString hourPermissionFieldError(const QString &start, const QString &end, const QString &conceptCode,
                                 const QString &authoriser);

// Sum of end - start, as "HH:MM:SS" with at least two digits of hours.
QString permissionHours(const QList<HourPermission> &permissions);
QString hoursText(int seconds, bool withSeconds);

struct Compensation {
    int worked = 0;    // seconds between punch pairs
    int scheduled = 0; // seconds of the day hours of varied schedules
};
// Over the employee's punches and leave days (`rows`, by date and time), day by day.
Compensation compensation(const QList<AsisteRow> &rows, const QList<QDate> &holidays,
                          const QHash<QString, ScheduleHours> &schedules);

} // namespace velmor
