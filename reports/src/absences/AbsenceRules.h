#pragma once
// The day status of the absence listing, decided from the raw material of a period read
// once: holidays, the day rows of asiste, the shift programme, the schedules' rest days
// and the concepts. Every look-up is a map search, so a load costs employees x days
// look-ups whatever the size of the period's tables.

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace velmor::reports {

// One row of asiste as the status reads it.
struct DayRow {
    QString estado;
    QString control;
};

struct AbsenceInputs {
    QSet<QDate> holidays;
    // Codes are keyed by codeKey.
    QHash<QString, QHash<QDate, QList<DayRow>>> dayRows; // employee code -> date -> rows, in table order
    QSet<QString> roster;                                // rosterKey(code, date)
    QHash<QString, QString> restDays;                    // schedule code -> descanso
    QHash<QString, QString> concepts;                    // concept code -> description

    static QString rosterKey(const QString &code, const QDate &date);
    void addDayRow(const QString &code, const QDate &date, const DayRow &row);
};

// The day labels.
namespace daylabel {
inline const QString Holiday = QStringLiteral(" Feriado");
inline const QString HolidayOff = QStringLiteral(" Feriado ");
inline const QString Rest = QStringLiteral(" Descanso ");
inline const QString RosteredRest = QStringLiteral(" Descanso Prog.");
inline const QString Absent = QStringLiteral(" Falta");
} // namespace daylabel

// The label of one employee's day: a present day shows the concept of its leave row or
// nothing; a rostered day without attendance is " Falta", also on a holiday; an unrostered
// day without attendance is " Feriado " on a holiday, else " Descanso " on a rest day of
// the schedule or " Falta"; with a schedule code that matches none, nothing (" Feriado" on
// a holiday). A day counts as present when any of its rows is attendance (not "xx", not
// annulled with "XX").
QString VERFALTA(const QString &code, const QDate &date, const QString &schedule, const AbsenceInputs &inputs);

// Kept by the absence load: labels beginning "FALT"; by the detail load: every label.
bool isAbsenceLabel(const QString &label);

} // namespace velmor::reports
