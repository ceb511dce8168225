#pragma once
// The punches and roster days of one period run, read in ranges of consecutive employees
// of the run's employee list (ordered by code, as the punches and the roster are).
// Whoever reads a range stores it here; the threads that compute days wait for the range
// that holds their employee. A range whose read failed, or that was never read because the
// reading stopped, gives nothing: its employees must not be rebuilt, since their punches
// or their roster are not known.

#include "PeriodCore.h"

#include <QHash>
#include <QList>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmor {

class PunchRanges {
public:
    // What is read for a range: its punches (by employee, date and time) and the roster
    // days of its employees.
    struct Read {
        QList<PeriodPunch> punches;
        RosterSet roster;
    };
    // An employee's punches, and the roster of his range (kept while he is computed, even
    // after the range is freed).
    struct Employee {
        QList<PeriodPunch> punches;
        std::shared_ptr<const RosterSet> roster;
    };

    // `employees` must outlive this object and stay as it is. The first range holds
    // `first` employees, each next one twice as many as the one before, up to `most`:
    // the first rows are soon there, and a read that must go through every punch of the
    // period (where no key starts with the employee) runs a few times only.
    PunchRanges(const QList<PeriodEmployee> &employees, qsizetype first, qsizetype most);

    qsizetype count() const { return qsizetype(m_ranges.size()); }
    qsizetype rangeOf(qsizetype employee) const;
    // Codes of the first and last employee of a range: its rows are those of the
    // employees with a code from the one to the other.
    QString firstCode(qsizetype range) const;
    QString lastCode(qsizetype range) const;
    // The codes of every range's employees, range after range.
    QList<QStringList> codes() const;

    // Stores what was read for `range`, or that its read failed (nullopt), and wakes
    // whoever waits for it. After a failed read no range is stored any more (as after
    // stop()).
    void store(qsizetype range, std::optional<Read> read);
    // Whether the range was stored, read or failed.
    bool stored(qsizetype range) const;
    // The employee's punches, in the order read, and his range's roster, once his range
    // is stored; nullopt when it could not be read or the reading stopped before it.
    std::optional<Employee> of(qsizetype employee);

    // No range is stored any more: whoever waits wakes, the ranges not stored give nothing.
    void stop();
    bool stopped() const;
    // The rows of the ranges before the one of `employee` are not needed any more:
    // the next store() frees them (on the thread that reads).
    void release(qsizetype employee);

private:
    enum class State { Waiting, Read, Failed };
    struct Range {
        State state = State::Waiting;
        QHash<QString, QList<PeriodPunch>> byEmployee; // by code key
        std::shared_ptr<const RosterSet> roster;
    };

    const QList<PeriodEmployee> &m_employees;
    std::vector<qsizetype> m_starts; // first employee of each range, then the count
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Range> m_ranges;
    bool m_stopped = false;
    qsizetype m_released = 0; // ranges before this one are not needed
    qsizetype m_freed = 0;    // ranges before this one are freed
};

} // namespace velmor
