#pragma once
// The punches of one period run, read in ranges of consecutive employees of the run's
// employee list (ordered by code, as the punches are). Whoever reads a range stores it
// here; the threads that compute days wait for the range that holds their employee. A
// range whose read failed, or that was never read because the reading stopped, gives no
// punches: its employees must not be rebuilt, since their punches are not known.

#include "PeriodCore.h"

#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace velmor {

class PunchRanges {
public:
    // `employees` must outlive this object and stay as it is.
    PunchRanges(const QList<PeriodEmployee> &employees, qsizetype employeesPerRange);

    qsizetype count() const { return qsizetype(m_ranges.size()); }
    qsizetype rangeOf(qsizetype employee) const { return employee / m_perRange; }
    // Codes of the first and last employee of a range: its rows are those of the
    // employees with a code from the one to the other.
    QString firstCode(qsizetype range) const;
    QString lastCode(qsizetype range) const;

    // Stores the punches read for `range` (by employee, date and time), or that its read
    // failed (nullopt), and wakes whoever waits for it. After a failed read no range is
    // stored any more (as after stop()).
    void store(qsizetype range, std::optional<QList<PeriodPunch>> punches);
    // Whether the range was stored, read or failed.
    bool stored(qsizetype range) const;
    // The employee's punches, in the order read, once his range is stored; nullopt when
    // it could not be read or the reading stopped before it.
    std::optional<QList<PeriodPunch>> of(qsizetype employee);

    // No range is stored any more: whoever waits wakes, the ranges not stored give nothing.
    void stop();
    bool stopped() const;
    // Frees the punches of the ranges before the one of `employee`: nobody needs them now.
    void release(qsizetype employee);

private:
    enum class State { Waiting, Read, Failed };
    struct Range {
        State state = State::Waiting;
        QHash<QString, QList<PeriodPunch>> byEmployee; // by code key
    };

    const QList<PeriodEmployee> &m_employees;
    const qsizetype m_perRange;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Range> m_ranges;
    bool m_stopped = false;
    qsizetype m_released = 0; // ranges before this one are freed
};

} // namespace velmor
