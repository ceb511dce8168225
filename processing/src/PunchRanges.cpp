#include "PunchRanges.h"

#include "worktables/RowFields.h"

#include <algorithm>
#include <utility>

namespace velmor {

PunchRanges::PunchRanges(const QList<PeriodEmployee> &employees, qsizetype employeesPerRange)
    : m_employees(employees), m_perRange(std::max<qsizetype>(employeesPerRange, 1)),
      m_ranges(std::size_t((employees.size() + m_perRange - 1) / m_perRange))
{
}

QString PunchRanges::firstCode(qsizetype range) const
{
    return m_employees.at(range * m_perRange).code;
}

QString PunchRanges::lastCode(qsizetype range) const
{
    return m_employees.at(std::min(range * m_perRange + m_perRange, m_employees.size()) - 1).code;
}

void PunchRanges::store(qsizetype range, std::optional<QList<PeriodPunch>> punches)
{
    // Grouped before the lock: the threads that wait for other ranges go on meanwhile.
    QHash<QString, QList<PeriodPunch>> byEmployee;
    if (punches)
        for (const PeriodPunch &p : std::as_const(*punches))
            byEmployee[codeKey(p.person)].append(p);
    {
        std::lock_guard lock(m_mutex);
        Range &r = m_ranges.at(std::size_t(range));
        if (m_stopped || r.state != State::Waiting)
            return;
        r.state = punches ? State::Read : State::Failed;
        // The ranges are read in order, and the run stops at the first one not read:
        // the ones after it are not read at all.
        if (!punches)
            m_stopped = true;
        if (range >= m_released)
            r.byEmployee = std::move(byEmployee);
    }
    m_changed.notify_all();
}

bool PunchRanges::stored(qsizetype range) const
{
    std::lock_guard lock(m_mutex);
    return m_ranges.at(std::size_t(range)).state != State::Waiting;
}

std::optional<QList<PeriodPunch>> PunchRanges::of(qsizetype employee)
{
    const QString key = codeKey(m_employees.at(employee).code);
    std::unique_lock lock(m_mutex);
    const Range &r = m_ranges.at(std::size_t(rangeOf(employee)));
    m_changed.wait(lock, [&] { return m_stopped || r.state != State::Waiting; });
    if (r.state != State::Read)
        return std::nullopt;
    return r.byEmployee.value(key);
}

void PunchRanges::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

bool PunchRanges::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void PunchRanges::release(qsizetype employee)
{
    QList<QHash<QString, QList<PeriodPunch>>> freed; // freed outside the lock
    std::lock_guard lock(m_mutex);
    for (const qsizetype until = rangeOf(employee); m_released < until; ++m_released)
        freed.append(std::exchange(m_ranges.at(std::size_t(m_released)).byEmployee, {}));
}

} // namespace velmor
