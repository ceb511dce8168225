#include "PeriodRun.h"

#include "db/TModulo.h"
#include "log/ErrorLog.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"
#include "ui/Progress.h"
#include "work/OrderedWork.h"
#include "worktables/RowFields.h"

#include <QThread>

#include <algorithm>
#include <utility>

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

    // Each employee's punches, as loaded (by code, date and time); grouped into working
    // days with his days, on the workers.
    QHash<QString, QList<PeriodPunch>> byEmployee;
    for (const PeriodPunch &p : *punches)
        byEmployee[codeKey(p.person)].append(p);

    const PeriodTables tables{*roster, *schedules, *holidays, *concepts};
    m_progress.end();
    m_progress.begin(QStringLiteral("Generando La Data Procesada "), int(employees->size()));
    Batch batch;
    const bool together = store.transactional();
    // The workers share the working sets, which they only read; each employee's rows (and,
    // for the batched write, their statement values) are his alone.
    const auto &punchesOf = std::as_const(byEmployee);
    OrderedWork<EmployeeDays> days(
        std::size_t(employees->size()),
        [&](std::size_t i) {
            const PeriodEmployee &e = employees->at(qsizetype(i));
            EmployeeDays d;
            d.rows = processEmployee(e, range, punchesOf.value(codeKey(e.code)), tables);
            if (together)
                d.params = dayRowParams(d.rows);
            return d;
        },
        m_threads, std::size_t(kAheadEmployees));
    for (qsizetype index = 0; index < employees->size(); ++index) {
        const PeriodEmployee &e = employees->at(index);
        const EmployeeDays d = days.take(std::size_t(index));
        if (together) {
            batch.add(e.code, d.params);
            if (batch.rows >= kBatchRows)
                storeBatch(batch, range, result);
        } else {
            storeAlone(e.code, range, d.rows, result);
        }
        if (result.connectionLost)
            break;
        m_progress.advance(int(index + 1));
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

int PeriodRun::defaultWorkerThreads()
{
    // The writer keeps a core; a few workers already compute faster than the server writes.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

void PeriodRun::Batch::add(const QString &employee, const QVariantList &days)
{
    employees.append(employee);
    rows += days.size() / bp::ColumnCount;
    ends.append(rows);
    params.append(days);
}

void PeriodRun::Batch::clear()
{
    employees.clear();
    ends.clear();
    params.clear();
    rows = 0;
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
        stored = store.replaceDaysOf(batch.employees, range.first, range.last, batch.params);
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
            if (store.replaceDaysOf({batch.employees.at(i)}, range.first, range.last,
                                    batch.params.mid(from * bp::ColumnCount, (to - from) * bp::ColumnCount))) {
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
