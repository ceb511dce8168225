#pragma once
// The days of one employee's period as the punch review rebuilds them after every edit:
// the review's punch rows grouped into working days (at most ten punches each), one
// processed day per date in the layout of `bpdata`, scheduled by the roster, the lessons
// or the schedule, and evaluated by the review's own rules (which differ from the period
// processing's: three pairs, overtime in seconds, rest and holiday by the observation
// texts, conceptCode flags by the conceptCode's motive).

#include "DayRow.h"

#include "time/Concepts.h"
#include "time/Holidays.h"
#include "time/ShiftData.h"

#include <QDate>
#include <QList>
#include <QString>

namespace velmor {

// A row of the review's punch table.
struct ReviewPunch {
    QDate date;
    QString time;     // "hh:mm:ss", or "xx" for a leave day
    QString schedule; // tipo
    QString conceptCode;  // estado
    QString control;  // "XX": annulled during the review
    QString tipomarca;
    QString company, group;
};

struct ReviewEmployee {
    QString code, dni, name;
    QString company, group; // the opener's
    QString schedule;       // the employee's schedule code
};

struct ReviewTables {
    RosterSet roster; // with the lessons as roster rows
    ScheduleSet schedules;
    HolidayCalendar holidays;
    ConceptList concepts;
};

// One working day: its first punch's date, schedule and conceptCode, and its active punches.
struct WorkingDay {
    QDate date;
    QString schedule, conceptCode, company, group;
    QStringList punches;   // "hh:mm", up to ten
    QList<bool> sameDay;   // for punches 2 on: dated the working day's date
};

// The schedule of one day (FCHORARIO).
struct DaySchedule {
    bool rostered = false;
    QString entrada, salida, horalab;
    QString ing[3], sal[3];
    QString codmat[3], codesc[3], codsec[3];
};

// Groups the punches (in date and time order) into working days. Annulled and "M" rows
// take part in the grouping but are not placed; the active punches of a working day stay
// in that day's record even when its first punch was annulled.
QList<WorkingDay> reviewWorkingDays(const QList<ReviewPunch> &punches, const ReviewEmployee &employee,
                                    const ReviewTables &tables, const QDate &first, const QDate &last);

DaySchedule FCHORARIO(const ReviewTables &tables, const QString &employee, const QDate &day,
                      const QString &scheduleCode);

// The observation of a day; `hed100` gets the worked hours of a rest day.
QString FEVALUACION(const ReviewTables &tables, const QList<ReviewPunch> &punches, const QString &employee,
                    const QDate &day, const QString &scheduleCode, const QString &horas, QString *hed100 = nullptr);

// Sum of "hh:mm" values as "hh:mm"; two blanks when it is zero.
QString FSUMHORA(const QStringList &times);

// Every date of the period, evaluated (FPERIODO and the evaluation).
QList<DayRow> rebuildReviewDays(const QList<ReviewPunch> &punches, const ReviewEmployee &employee,
                                const ReviewTables &tables, const QDate &first, const QDate &last);

} // namespace velmor
