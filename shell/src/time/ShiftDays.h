#pragma once
// Numbering of the punches of each shift day: every punch of an employee from the first
// day of a period on gets its ordinal within its shift day, the day's schedule code and
// the roster flag; a night shift takes the next day's punches up to the day-cut time.

#include "time/ShiftData.h"

#include <QDate>
#include <QList>
#include <QString>

namespace velmor {

struct ShiftPunch {
    QString person;     // codpersona
    QDate date;         // fecha
    QString time;       // hora, "hh:mm:ss" ("xx" for a leave day)
    QString schedule;   // tipo
    QString rosterFlag; // tareo: "S" on a rostered day, else a blank
    int ordinal = 0;    // tordenac
};

// Numbers the punches of `person` dated from `first` on, shift day by shift day, until the
// punches run out, belong to another employee, or lie beyond the day after `last` (or
// after `last` and later than the day-cut time). `punches` are in date and time order;
// other employees' punches before his are passed over.
void FPROCASISTE(QList<ShiftPunch> &punches, const RosterSet &roster, const ScheduleSet &schedules,
                 const QDate &first, const QDate &last, const QString &person);

// The local tables of a punch review: punches ("ASISTE" template), roster ("TAREOS") and
// schedules ("HORARIO"), in the working folder.
struct ShiftTables {
    QString punches = QStringLiteral("tasiste");
    QString roster = QStringLiteral("rtareo");
    QString schedules = QStringLiteral("rhorario");
};

// The same over the local tables: reads the three tables once and writes each numbered
// punch's `tipo`, `tareo` and `tordenac` back into the punch table. False with a reason
// when a table is missing or cannot be written.
bool FPROCASISTE(const QDate &first, const QDate &last, const QString &person, const ShiftTables &tables = {},
                 QString *error = nullptr);

} // namespace velmor
