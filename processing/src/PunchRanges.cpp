/*
 * Cuts the employee list into consecutive ranges and passes what is read for them to the threads
 * that compute days. store() fills a range and wakes the waiters, while of() blocks until its
 * range is stored or the run stops. release() only moves a mark, and the next store() drops the
 * ranges before it. One mutex guards states, rows and marks; the range limits are fixed at
 * construction and read without it.
 */
#include "PunchRanges.h"

#include "worktables/RowFields.h"

#include <algorithm>
#include <utility>

namespace velmor {

// With 12 employees, first 2 and most 5, the starts are 0, 2, 6, 11 and the closing 12: ranges of
// 2, 4, 5 and 1. An empty list leaves only the closing 0 and no range.
PunchRanges::PunchRanges(const QList<PeriodEmployee> &employees, qsizetype first, qsizetype most)
    : m_employees(employees)
{
    const qsizetype count = employees.size();
    most = std::max<qsizetype>(most, 1);
    for (qsizetype start = 0, size = std::clamp<qsizetype>(first, 1, most); start < count;
         start += size, size = std::min(size * 2, most))
        m_starts.push_back(start);
    m_starts.push_back(count);
    m_ranges.resize(m_starts.size() - 1);
}

qsizetype PunchRanges::rangeOf(qsizetype employee) const
{
    // Leaves out the closing count: with starts 0, 2, 6, 11, employee 6 finds 11 at index 3 and so
    // lies in range 2.
    return qsizetype(std::upper_bound(m_starts.begin(), m_starts.end() - 1, employee) - m_starts.begin()) - 1;
}

QString PunchRanges::firstCode(qsizetype range) const
{
    return m_employees.at(m_starts.at(std::size_t(range))).code;
}

QString PunchRanges::lastCode(qsizetype range) const
{
    return m_employees.at(m_starts.at(std::size_t(range) + 1) - 1).code;
}

QList<QStringList> PunchRanges::codes() const
{
    QList<QStringList> out;
    out.reserve(count());
    for (qsizetype r = 0; r < count(); ++r) {
        QStringList range;
        range.reserve(m_starts.at(std::size_t(r) + 1) - m_starts.at(std::size_t(r)));
        for (qsizetype e = m_starts.at(std::size_t(r)); e < m_starts.at(std::size_t(r) + 1); ++e)
            range.append(m_employees.at(e).code);
        out.append(std::move(range));
    }
    return out;
}

void PunchRanges::store(qsizetype range, std::optional<Read> read)
{
    // Grouped before the lock: the threads that wait for other ranges go on meanwhile.
    QHash<QString, QList<PeriodPunch>> byEmployee;
    std::shared_ptr<const RosterSet> roster;
    if (read) {
        for (const PeriodPunch &p : std::as_const(read->punches))
            byEmployee[codeKey(p.person)].append(p);
        read->punches = {};
        roster = std::make_shared<const RosterSet>(std::move(read->roster));
    }
    // Freed here, after the lock.
    QList<QHash<QString, QList<PeriodPunch>>> freed;
    std::vector<std::shared_ptr<const RosterSet>> freedRosters;
    {
        std::lock_guard lock(m_mutex);
        // The ranges the writer is past are freed by the reader, not by the writer.
        for (; m_freed < m_released; ++m_freed) {
            Range &past = m_ranges.at(std::size_t(m_freed));
            freed.append(std::exchange(past.byEmployee, {}));
            freedRosters.push_back(std::exchange(past.roster, {}));
        }
        Range &r = m_ranges.at(std::size_t(range));
        // A range takes one result only; a later one is dropped, and nobody needs waking for it.
        if (m_stopped || r.state != State::Waiting)
            return;
        r.state = read ? State::Read : State::Failed;
        // The ranges are read in order, and the run stops at the first one not read:
        // the ones after it are not read at all.
        if (!read)
            m_stopped = true;
        if (range >= m_released) {
            r.byEmployee = std::move(byEmployee);
            r.roster = std::move(roster);
        }
    }
    m_changed.notify_all();
}

bool PunchRanges::stored(qsizetype range) const
{
    std::lock_guard lock(m_mutex);
    return m_ranges.at(std::size_t(range)).state != State::Waiting;
}

std::optional<PunchRanges::Employee> PunchRanges::of(qsizetype employee)
{
    const QString key = codeKey(m_employees.at(employee).code);
    std::unique_lock lock(m_mutex);
    const Range &r = m_ranges.at(std::size_t(rangeOf(employee)));
    m_changed.wait(lock, [&] { return m_stopped || r.state != State::Waiting; });
    if (r.state != State::Read)
        return std::nullopt;
    // An employee without punches gets an empty list. A range already dropped still answers, with
    // no punches and an empty roster, so release() must not pass an employee still to be computed.
    return Employee{r.byEmployee.value(key), r.roster ? r.roster : std::make_shared<const RosterSet>()};
}

void PunchRanges::stop()
{
    {
        // Set under the mutex so that a thread between its check and its sleep in of() cannot miss
        // the wake-up.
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
    std::lock_guard lock(m_mutex);
    // The mark only moves forward. With starts 0, 2, 6, 11, release(7) sets it to 2, so ranges 0
    // and 1 can go.
    m_released = std::max(m_released, rangeOf(employee));
}

} // namespace velmor
