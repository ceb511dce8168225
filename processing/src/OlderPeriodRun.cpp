/*
 * Rebuilds the processed days of a selection of employees from their punches and stores them. The
 * run loads the employees first, then the punches, lessons and calendar tables for them, and stops
 * before any calculation if one of these loads fails. Each employee's stored punches are joined
 * with those of the work file by addWorkRows and passed to rebuildReviewDays. The days are
 * gathered in memory and written together at the end, and every way out closes the progress
 * display.
 */
#include "OlderPeriodRun.h"

#include "OlderPeriodStore.h"
#include "PunchWorkFile.h"
#include "ReviewDays.h"
#include "time/CalendarStore.h"
#include "ui/Progress.h"
#include "worktables/CodeKey.h"

#include <QSet>

#include <algorithm>

namespace velmor {

namespace {
// The work file's rows of an employee that are not stored already.
void addWorkRows(QList<ReviewPunch> &punches, const QString &employee, const QList<WorkPunch> &work,
                 const QDate &first, const QDate &until)
{
    // Date and time together form the key, for example "2024-03-0508:00:00". The time is compared
    // as text, so both sources must write it in the same form for a repeat to be recognised.
    QSet<QString> stored;
    for (const ReviewPunch &p : std::as_const(punches))
        stored.insert(p.date.toString(Qt::ISODate) + p.time);
    for (const WorkPunch &w : work) {
        if (!sameCode(w.codpersona, employee) || w.fecha < first || w.fecha > until
            || stored.contains(w.fecha.toString(Qt::ISODate) + w.hora))
            continue;
        punches.append({w.fecha, w.hora, w.tipo, w.estado, w.control, QString(), w.aempresa, w.agrupo});
    }
    // The added rows stand at the end until this sort puts them in date and time order. Being
    // stable, it keeps punches of equal date and time in the order they came in.
    std::stable_sort(punches.begin(), punches.end(), [](const ReviewPunch &a, const ReviewPunch &b) {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    });
}
} // namespace

OlderPeriodRun::Outcome OlderPeriodRun::run(const OlderPeriodSelection &s)
{
    // The number of employees is not known yet, so the display starts with 0 and is started again
    // with the real count before the loop.
    m_progress.begin(QStringLiteral("Procesando Asistencia "), 0);
    const auto employees = PeriodStore(m_db).employees(s.filter);
    if (!employees) {
        m_progress.end();
        return Outcome::LoadFailed;
    }
    if (employees->isEmpty()) {
        m_progress.end();
        return Outcome::NoEmployees;
    }
    QStringList codes;
    for (const PeriodEmployee &e : *employees)
        codes << e.code;
    OlderPeriodStore store(m_db);
    CalendarStore calendar(m_db);
    const auto punches = store.punches(codes, s.first, s.last, s.terminal);
    const auto lessons = store.lessons(codes, s.first, s.last);
    // Roster and holidays reach one day past the selection, like the work rows below, so that a
    // shift running over midnight on the last day has its data.
    const auto roster = calendar.roster(s.first, s.last.addDays(1));
    const auto schedules = calendar.schedules();
    const auto holidays = calendar.holidays(s.first, s.last.addDays(1));
    const auto concepts = calendar.concepts();
    // The list starts as present but empty: a run without the work file then passes the check
    // below, while a failed load leaves it unset.
    std::optional<QList<WorkPunch>> work = QList<WorkPunch>();
    if (s.withWorkFile)
        work = PunchWorkFile::load();
    if (!punches || !lessons || !roster || !schedules || !holidays || !concepts || !work) {
        m_progress.end();
        return Outcome::LoadFailed;
    }
    ReviewTables tables;
    // Lessons join the roster entries here, so the rebuild sees a single roster.
    tables.roster = RosterSet(roster->all() + *lessons);
    tables.schedules = *schedules;
    tables.holidays = *holidays;
    tables.concepts = *concepts;

    m_progress.begin(QStringLiteral("Procesando Asistencia "), int(employees->size()));
    QList<DayRow> days;
    for (int i = 0; i < employees->size(); ++i) {
        const PeriodEmployee &e = employees->at(i);
        // An employee without stored punches gets an empty list and still goes through the
        // rebuild, possibly with work rows alone.
        QList<ReviewPunch> own = punches->value(codeKey(e.code));
        addWorkRows(own, e.code, *work, s.first, s.last.addDays(1));
        const ReviewEmployee employee{e.code, e.dni, e.name, e.company, e.group, e.schedule};
        days += rebuildReviewDays(own, employee, tables, s.first, s.last);
        m_progress.advance(i + 1);
    }
    m_progress.setText(QStringLiteral("Grabando "));
    // Nothing is stored until every employee has been rebuilt.
    const bool stored = store.upsertDays(days);
    m_progress.end();
    return stored ? Outcome::Done : Outcome::WriteFailed;
}

} // namespace velmor
