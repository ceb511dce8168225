/*
 * Decides the label of one employee's day from tables already held in memory. The rules run from
 * strongest to weakest: attendance, then the shift programme, then the schedule's rest day, with
 * the holiday or leave concept as the fallback. Codes pass through codeKey both when stored and
 * when looked up, so the two sides must keep using it.
 */
#include "AbsenceRules.h"

#include "time/Calendar.h"
#include "worktables/CodeKey.h"

namespace velmor::reports {

QString AbsenceInputs::rosterKey(const QString &code, const QDate &date)
{
    return codeKey(code) + QLatin1Char('|') + date.toString(Qt::ISODate);
}

void AbsenceInputs::addDayRow(const QString &code, const QDate &date, const DayRow &row)
{
    // Creates the entries for a new employee or date on the way. Appending keeps the reading
    // order, on which the choice of the first row's concept rests.
    dayRows[codeKey(code)][date].append(row);
}

QString VERFALTA(const QString &code, const QDate &date, const QString &schedule, const AbsenceInputs &inputs)
{
    const bool holiday = inputs.holidays.contains(date);
    QString label = holiday ? daylabel::Holiday : QString();

    bool present = false;
    const auto employee = inputs.dayRows.constFind(codeKey(code));
    if (employee != inputs.dayRows.constEnd()) {
        const auto day = employee->constFind(date);
        if (day != employee->constEnd() && !day->isEmpty()) {
            // A present day shows the concept of its first attending row that has one; an
            // absent day keeps the concept of its first row until a later rule decides.
            QString firstConcept, presentConcept;
            for (const DayRow &r : *day) {
                const QString estado = codeKey(r.estado);
                const bool attends = estado != QLatin1String("XX") && codeKey(r.control) != QLatin1String("XX");
                const auto found = inputs.concepts.constFind(estado);
                if (found != inputs.concepts.constEnd()) {
                    if (&r == &day->first())
                        firstConcept = *found;
                    // A null string means that no concept has been found yet, so later attending
                    // rows cannot replace the first one found.
                    if (attends && presentConcept.isNull())
                        presentConcept = *found;
                }
                present = present || attends;
            }
            // Returns before roster and holiday are looked at. Without a concept the result is a
            // null string, and neither kind of absence load lists the day.
            if (present)
                return presentConcept;
            if (!firstConcept.isNull())
                label = firstConcept;
        }
    }

    // Overrides the holiday label and any leave concept picked up above.
    if (inputs.roster.contains(AbsenceInputs::rosterKey(code, date)))
        return daylabel::Absent;

    // A known schedule replaces whatever label was set so far, and a holiday wins over both rest
    // day and absence. The first row's concept therefore survives only when the schedule code
    // matches none.
    const auto rest = inputs.restDays.constFind(codeKey(schedule));
    if (rest != inputs.restDays.constEnd()) {
        label = FIDESCANSO(date, *rest) ? daylabel::Rest : daylabel::Absent;
        if (holiday)
            label = daylabel::HolidayOff;
    }
    return label;
}

bool isAbsenceLabel(const QString &label)
{
    // Trimming is needed because the labels start with a blank: " Falta" becomes "FALTA" and
    // matches. A concept whose description begins the same way counts as an absence too.
    return label.trimmed().toUpper().startsWith(QLatin1String("FALT"));
}

} // namespace velmor::reports
