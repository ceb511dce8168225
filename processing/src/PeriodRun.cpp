#include "PeriodRun.h"

#include "db/TModulo.h"
#include "time/CalendarStore.h"
#include "ui/Progress.h"
#include "worktables/RowFields.h"

namespace velmor {

PeriodRun::Result PeriodRun::run(const PeriodRange &range, const PeriodFilter &filter)
{
    Result result;
    PeriodStore store(m_db);
    CalendarStore calendar(m_db);

    m_progress.begin(QStringLiteral("Procesando Asistencia "), 0);
    const auto employees = store.employees(filter);
    if (!employees) {
        m_progress.end();
        result.outcome = Outcome::LoadFailed;
        return result;
    }
    if (employees->isEmpty()) {
        m_progress.end();
        result.outcome = Outcome::NoEmployees;
        return result;
    }
    // Night groups of the last day take their morning punches from the day after.
    auto punches = store.punches(filter, range.first, range.last.addDays(1));
    const auto roster = punches ? calendar.roster(range.first, range.last) : std::nullopt;
    const auto schedules = roster ? calendar.schedules() : std::nullopt;
    const auto holidays = schedules ? calendar.holidays(range.first, range.last) : std::nullopt;
    const auto concepts = holidays ? calendar.concepts() : std::nullopt;
    const bool knowsEngine = concepts && (store.transactional() || !m_db.lastFailed());
    if (!knowsEngine) {
        m_progress.end();
        result.outcome = Outcome::LoadFailed;
        return result;
    }

    // Each employee's punches, as loaded (by code, date and time).
    QHash<QString, QList<PeriodPunch>> byEmployee;
    for (const PeriodPunch &p : *punches)
        byEmployee[codeKey(p.person)].append(p);

    m_progress.begin(QStringLiteral("Procesando Asistencia "), int(punches->size()));
    int grouped = 0;
    for (auto it = byEmployee.begin(); it != byEmployee.end(); ++it) {
        groupPunches(*it, *roster, *schedules, range);
        grouped += int(it->size());
        m_progress.advance(grouped);
    }
    m_progress.end();

    const PeriodTables tables{*roster, *schedules, *holidays, *concepts};
    m_progress.begin(QStringLiteral("Generando La Data Procesada "), int(employees->size()));
    int index = 0;
    for (const PeriodEmployee &e : *employees) {
        const QList<DayRow> rows = mProcesarBp(e, range, byEmployee.value(codeKey(e.code)), tables);
        if (store.replaceDays(e.code, range.first, range.last, rows))
            ++result.employees;
        else
            ++result.failed;
        m_progress.advance(++index);
    }
    m_progress.end();
    return result;
}

} // namespace velmor
