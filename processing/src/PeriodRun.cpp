#include "PeriodRun.h"

#include "db/TModulo.h"
#include "log/ErrorLog.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"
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
    // Night groups of the last day take their morning punches from the day after; a night
    // of the day before the range keeps the morning punches of its first day.
    const QDate dayBefore = range.first.addDays(-1);
    auto punches = store.punches(filter, dayBefore, range.last.addDays(1));
    const auto roster = punches ? calendar.roster(dayBefore, range.last) : std::nullopt;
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
    Batch batch;
    const bool together = store.transactional();
    int index = 0;
    for (const PeriodEmployee &e : *employees) {
        const QList<DayRow> rows = mProcesarBp(e, range, byEmployee.value(codeKey(e.code)), tables);
        if (together) {
            batch.add(e.code, rows);
            if (batch.rows.size() >= kBatchRows)
                storeBatch(batch, range, result);
        } else {
            storeAlone(e.code, range, rows, result);
        }
        if (result.connectionLost)
            break;
        m_progress.advance(++index);
    }
    if (!result.connectionLost)
        storeBatch(batch, range, result);
    m_progress.end();
    if (result.connectionLost)
        msgStop(QStringLiteral("Se perdio la conexion con el servidor: se grabaron %1 de %2 empleados. "
                               "Procese de nuevo cuando la conexion vuelva.")
                    .arg(result.employees)
                    .arg(employees->size()));
    return result;
}

void PeriodRun::storeAlone(const QString &employee, const PeriodRange &range, const QList<DayRow> &rows,
                           Result &result)
{
    PeriodStore store(m_db);
    ErrorBoxBatch quiet;
    if (store.replaceDays(employee, range.first, range.last, rows)) {
        ++result.employees;
    } else if (m_db.connectionLost()) {
        result.connectionLost = true;
    } else {
        ++result.failed;
        quiet.showLast();
    }
}

void PeriodRun::Batch::add(const QString &employee, const QList<DayRow> &days)
{
    employees.append(employee);
    ends.append(rows.size() + days.size());
    rows.append(days);
}

void PeriodRun::Batch::clear()
{
    employees.clear();
    ends.clear();
    rows.clear();
}

void PeriodRun::storeBatch(Batch &batch, const PeriodRange &range, Result &result)
{
    if (batch.employees.isEmpty())
        return;
    PeriodStore store(m_db);
    bool stored;
    {
        // A refused batch is retried employee by employee, where each failure is shown.
        ErrorBoxBatch quiet;
        stored = store.replaceDaysOf(batch.employees, range.first, range.last, batch.rows);
    }
    if (stored) {
        result.employees += int(batch.employees.size());
    } else if (m_db.connectionLost()) {
        result.connectionLost = true;
    } else {
        qsizetype from = 0;
        for (int i = 0; i < batch.employees.size(); ++i) {
            const qsizetype to = batch.ends.at(i);
            ErrorBoxBatch quiet;
            if (store.replaceDaysOf({batch.employees.at(i)}, range.first, range.last, batch.rows.mid(from, to - from))) {
                ++result.employees;
            } else if (m_db.connectionLost()) {
                result.connectionLost = true;
                break;
            } else {
                ++result.failed;
                quiet.showLast();
            }
            from = to;
        }
    }
    batch.clear();
}

} // namespace velmor
