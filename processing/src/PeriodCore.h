#pragma once
// The period processing in memory: an employee's punches are grouped into working days,
// placed into one day row per calendar day of the range and evaluated into finished rows
// of `bpdata`. Everything it needs comes in; nothing is read or written here.

#include "DayRow.h"
#include "time/Concepts.h"
#include "time/Holidays.h"
#include "time/ShiftData.h"

#include <QDate>
#include <QList>
#include <QString>

namespace velmor {

struct PeriodEmployee {
    QString code; // codperson
    QString dni;
    QString name;
    QDate retired; // fecharet
    QString company, group, workerType;
    double salary = 0;
    QString schedule; // the employee's own schedule code
};

// A row of `asiste` with the working values of a run: its ordinal within its working day
// (`tordenac`), the roster flag (`tareo`), its schedule code (`tipo`) and the date of its
// working day.
struct PeriodPunch {
    QString codsoc, person;
    QDate date;
    QString time;
    int ordinal = 0;
    QString type, rosterFlag, name, state, terminal;
    QDate workDay;
};

struct PeriodRange {
    QDate first, last;
    // "Procesar Solo Con Fecha de Retiro Vigente": no rows after a retirement date.
    bool onlyValidRetirement = false;
};

// The run's lookup sets, loaded once.
struct PeriodTables {
    const RosterSet &roster;
    const ScheduleSet &schedules;
    const HolidayCalendar &holidays;
    const ConceptList &concepts;
};

// Groups one employee's punches (in date and time order) into working days: gives each
// taken punch its ordinal, roster flag and working day, and the first punch of a roster
// day the roster's schedule code. Punches dated after the range only join a night group of
// its last day. Punches of the day before the range are grouped as that day's working day
// (and so placed in no row of the range): a night that began then keeps its morning
// punches, so that consecutive ranges count every punch once, as one range over both does.
void groupPunches(QList<PeriodPunch> &punches, const RosterSet &roster, const ScheduleSet &schedules,
                  const PeriodRange &range);

// The day rows of the range (up to the retirement limit) with their initial values.
QList<DayRow> makeDayRows(const PeriodEmployee &employee, const PeriodRange &range);

// Places grouped punches into the rows: ordinal 1 opens its day in marca1 with the
// terminal, ordinals 2 to 20 go to their slot of the working day.
void placePunches(QList<DayRow> &rows, const QList<PeriodPunch> &punches);

// Schedule, holiday, rest day, absence, leave, lateness, worked hours and overtime.
void evaluateDays(QList<DayRow> &rows, const PeriodEmployee &employee, const QList<PeriodPunch> &punches,
                  const PeriodTables &tables);

// The finished day rows of one employee from his grouped punches.
QList<DayRow> mProcesarBp(const PeriodEmployee &employee, const PeriodRange &range,
                          const QList<PeriodPunch> &punches, const PeriodTables &tables);

// Grouping and day rows of one employee from his punches as loaded.
QList<DayRow> processEmployee(const PeriodEmployee &employee, const PeriodRange &range, QList<PeriodPunch> punches,
                              const PeriodTables &tables);

} // namespace velmor
