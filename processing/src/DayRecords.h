#pragma once
// The older day records of the work table "bpasiste": one record per working day of an
// employee with its schedule, punches, worked and late time, rest-day and holiday flags,
// overtime at 25 % (up to two hours), 35 % (beyond) or 100 % (rest days and holidays),
// night time and the pay of the overtime.

#include "time/Holidays.h"
#include "time/ShiftData.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace velmor {

struct RecordEmployee {
    QString code, dni, company, group, option, schedule;
    double salary = 0;
};

struct RecordPunch {
    QDate date;
    QString time; // "hh:mm:ss"
    QString terminal;
};

// Pay factors of the three overtime kinds.
inline constexpr double kOvertimeFactor25 = 1.25;
inline constexpr double kOvertimeFactor35 = 1.35;
inline constexpr double kOvertimeFactor100 = 2.00;
// Overtime up to this many seconds is paid at 25 %, beyond it at 35 %.
inline constexpr int kFirstOvertimeSeconds = 7200;
// Where the night begins for the night time.
inline constexpr const char *kNightStart = "22:00";

// The record fields of the template BPASISTE that the builder fills, in record order.
const QStringList &dayRecordFields();

// lmarcaN is true when punch N lies on the day after the working day.
// The records of one employee from his punches of `first` to the day after `last`, in
// date and time order. Punches of the first day before the schedule's cut belong to the
// day before and are skipped.
QList<QVariantList> buildDayRecords(const RecordEmployee &employee, const Schedule *schedule,
                                    const HolidayCalendar &holidays, const QList<RecordPunch> &punches,
                                    const QDate &first, const QDate &last);

} // namespace velmor
