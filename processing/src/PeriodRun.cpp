#include "PeriodRun.h"

#include "PunchRanges.h"
#include "db/DatabaseThread.h"
#include "db/TModulo.h"
#include "log/ErrorLog.h"
#include "log/StepFailure.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"
#include "ui/Progress.h"
#include "work/OrderedWork.h"
#include "worktables/RowFields.h"

#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmor {

namespace {

using ReadResult = DatabaseJobResult<bool>;

// Reads the run's punch ranges: ahead of the writer on a connection of its own, or, with
// no worker threads, on the run's connection when a range is first needed.
class PunchReader {
public:
    // `read(db, range)` reads and stores one range; false when it could not.
    using Read = std::function<bool(TModulo &, qsizetype)>;

    // Ahead, the reading connection waits `readTimeout` seconds for an answer.
    PunchReader(TModulo &db, PunchRanges &ranges, bool ahead, int readTimeout, Read read)
        : m_db(db), m_ranges(ranges), m_read(std::move(read))
    {
        if (ahead) {
            TModulo like;
            like.setFolder(db.folder());
            like.setReadTimeout(readTimeout);
            like.setKeepConnectionOnRefusal(db.keepsConnectionOnRefusal());
            m_thread.emplace(like);
        }
    }

    // Ahead: the ranges through the one after that of `employee` are asked for (read in
    // order), so the next range is read while the one before is being computed.
    void readThrough(qsizetype employee)
    {
        if (!m_thread)
            return;
        const qsizetype last = std::min(m_ranges.rangeOf(employee) + 1, m_ranges.count() - 1);
        while (qsizetype(m_reads.size()) <= last) {
            const qsizetype range = qsizetype(m_reads.size());
            m_reads.push_back(m_thread->run([read = m_read, range](TModulo &db) { return read(db, range); }));
        }
    }

    // The employee's punches and his range's roster once his range is read (on a worker:
    // waits for it); nullopt when it could not be read.
    std::optional<PunchRanges::Employee> punchesOf(qsizetype employee)
    {
        const qsizetype range = m_ranges.rangeOf(employee);
        if (!m_thread && !m_ranges.stored(range))
            readHere(range);
        return m_ranges.of(employee);
    }

    // How the read of a range that was not read ended (its failures, to be shown).
    ReadResult failureOf(qsizetype range)
    {
        return m_thread ? m_reads.at(std::size_t(range)).get() : m_failure;
    }

private:
    void readHere(qsizetype range)
    {
        ReadResult r;
        {
            ErrorBoxBatch quiet;
            r.value = m_read(m_db, range);
            r.failures = quiet.failures();
            r.message = quiet.lastMessage();
        }
        r.connectionLost = m_db.connectionLost();
        if (!r.value)
            m_failure = r;
    }

    TModulo &m_db;
    PunchRanges &m_ranges;
    Read m_read;
    std::optional<DatabaseThread> m_thread;
    std::vector<std::future<ReadResult>> m_reads; // one per range asked for, in order
    ReadResult m_failure;                         // of the read on the calling thread
};

// The work table of a run of many ranges, made by date slices of the period at once, one
// on each of a few connections: the one statement over the whole period's punches goes
// through them one after the other on one server thread, while nothing can be written
// before it ends (every employee has punches on its last date). Each slice goes through
// its own dates of the punch table once, in the table's key order, into a work table of
// its connection; a range reads its part of every slice, slice after slice, and so gets
// its punches by date and time as from one work table. A slice whose read fails leaves
// the range to be read straight from the punch table.
class StagedSlices {
public:
    // The first slice is on the calling connection; the others on connections of their own
    // made like `like`, with `readTimeout`. `slices` 1: the calling connection alone.
    StagedSlices(const TModulo &like, int readTimeout, int slices)
    {
        for (int i = 1; i < slices; ++i) {
            TModulo helper;
            helper.setFolder(like.folder());
            helper.setReadTimeout(readTimeout);
            helper.setKeepConnectionOnRefusal(like.keepsConnectionOnRefusal());
            m_helpers.push_back(std::make_unique<DatabaseThread>(helper));
        }
    }

    // Makes every slice's work table of the employees of `parts` (the first on `db`), for
    // the dates from `first` to `until`; false when one could not be made, and then none
    // is used.
    bool stage(TModulo &db, const QList<QStringList> &parts, const QDate &first, const QDate &until)
    {
        // The reading connection is made before the slices' own, so that it stays the
        // first connection of the run's reads whatever the threads' order.
        if (!db.lConnected && !db.fConectar())
            return false;
        const qint64 days = first.daysTo(until) + 1;
        const qint64 slices = std::min<qint64>(qint64(m_helpers.size()) + 1, days);
        // The first day of slice i.
        const auto from = [&](qint64 i) { return first.addDays(i * days / slices); };
        std::vector<std::future<DatabaseJobResult<bool>>> others;
        for (qint64 i = 1; i < slices; ++i)
            others.push_back(m_helpers.at(std::size_t(i - 1))->run(
                [parts, sliceFirst = from(i), sliceUntil = from(i + 1).addDays(-1)](TModulo &helper) {
                    return PeriodStore(helper).stagePunches(parts, sliceFirst, sliceUntil);
                }));
        bool made = PeriodStore(db).stagePunches(parts, first, from(1).addDays(-1));
        for (auto &other : others)
            made = other.get().value && made;
        m_used = made ? std::size_t(slices - 1) : 0;
        if (!made)
            for (auto &helper : m_helpers)
                helper->run([](TModulo &h) {
                    PeriodStore(h).dropStagedPunches();
                    return true;
                });
        return made;
    }

    // The staged punches of one part, slice after slice (the first from `db`); nullopt
    // when a slice could not be read.
    std::optional<QList<PeriodPunch>> read(TModulo &db, int part)
    {
        auto punches = PeriodStore(db).stagedPunches(part);
        for (std::size_t i = 0; punches && i < m_used; ++i) {
            auto slice = m_helpers.at(i)->run([part](TModulo &h) { return PeriodStore(h).stagedPunches(part); }).get();
            if (!slice.value)
                return std::nullopt;
            punches->append(std::move(*slice.value));
        }
        return punches;
    }

private:
    std::vector<std::unique_ptr<DatabaseThread>> m_helpers;
    std::size_t m_used = 0; // helpers whose slices are staged
};

} // namespace

PeriodRun::Result PeriodRun::run(const PeriodRange &range, const PeriodFilter &filter)
{
    Result result;
    // One box for the run: its own (with the server's reason), or the failure it met.
    const SaidOnce oneBox;
    // An employee refused for his own rows is written again alone on the same connection.
    const KeepConnectionOnRefusal keep(m_db);
    PeriodStore store(m_db);
    CalendarStore calendar(m_db);

    m_progress.begin(kLoadingStage, 0);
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
    result.selected = int(employees->size());
    // Night groups of the last day take their morning punches from the day after; a night
    // of the day before the range keeps the morning punches of its first day.
    const QDate dayBefore = range.first.addDays(-1);
    const QDate dayAfter = range.last.addDays(1);
    const auto schedules = calendar.schedules();
    const auto holidays = schedules ? calendar.holidays(range.first, range.last) : std::nullopt;
    const auto concepts = holidays ? calendar.concepts() : std::nullopt;
    const bool knowsEngine = concepts && (store.transactional() || !m_db.lastFailed());
    if (!knowsEngine) {
        m_progress.end();
        result.outcome = Outcome::LoadFailed;
        return result;
    }

    m_progress.end();
    m_progress.begin(kRebuildingStage, int(employees->size()));

    // Each range's punches, as read (by code, date and time), grouped by employee, and the
    // roster of its employees, read with them (the roster of the whole period and staff
    // is never held at once); the workers group each employee's punches into working days
    // with his days.
    PunchRanges punches(*employees, m_firstRead, m_mostRead);
    // A range read straight from the punch table (keyed by date first) goes over every
    // punch of the period: their number grows with the staff, and so the reads of a large
    // run grow with its square; and each of them brings the whole period's punches into
    // the server's cache again, at the cost of the roster's and the written rows' pages.
    // A run of more than a few ranges therefore first copies its punches, every column the
    // ranges read, into a work table keyed by range, from which alone every range reads its
    // own punches: the punch table is read once, whatever the staff. Where the copy cannot
    // be made, the ranges read straight.
    struct Staging {
        bool wanted = false;
        bool made = false;
    } staging{punches.count() > kStraightRanges, false};
    // The work table is made by one statement over the whole period's punches: on a large
    // staff and a busy server it takes minutes, longer than a connection waits for an
    // ordinary answer.
    const int readTimeout =
        staging.wanted ? std::max(m_db.readTimeout(), TModulo::kLongReadTimeoutSeconds) : m_db.readTimeout();
    // Read ahead, the work table is made by date slices on a few connections at once; on
    // the run's own connection, in one piece.
    StagedSlices slices(m_db, readTimeout, staging.wanted && m_threads > 0 ? kStagingSlices : 1);
    PunchReader reader(m_db, punches, m_threads > 0, readTimeout, [&punches, &staging, &slices, filter, dayBefore,
                                                                   dayAfter, last = range.last](TModulo &db, qsizetype r) {
        if (punches.stopped())
            return false;
        PeriodStore store(db);
        if (r == 0 && staging.wanted) {
            staging.made = slices.stage(db, punches.codes(), dayBefore, dayAfter);
            if (!staging.made && db.connectionLost()) {
                punches.store(r, std::nullopt);
                return false;
            }
        }
        const QString firstCode = punches.firstCode(r);
        const QString lastCode = punches.lastCode(r);
        auto read = staging.made ? slices.read(db, int(r)) : std::nullopt;
        // A slice that could not be read leaves the range to the punch table itself.
        if (!read && !(staging.made && db.connectionLost()))
            read = store.punches(filter, dayBefore, dayAfter, firstCode, lastCode);
        // Night groups of the first day look at the roster of the day before.
        auto roster = read ? CalendarStore(db).roster(dayBefore, last, firstCode, lastCode) : std::nullopt;
        if (!roster) {
            punches.store(r, std::nullopt);
            return false;
        }
        punches.store(r, PunchRanges::Read{std::move(*read), std::move(*roster)});
        return true;
    });
    std::optional<ReadResult> unread; // the read that stopped the run

    Batch batch;
    const bool together = store.transactional();
    // The workers share the working sets, which they only read; each employee's rows (and,
    // for the batched write, their statement values) are his alone.
    OrderedWork<EmployeeDays> days(
        std::size_t(employees->size()),
        [&](std::size_t i) {
            EmployeeDays d;
            auto his = reader.punchesOf(qsizetype(i));
            if (!his) {
                d.punchesRead = false;
                return d;
            }
            const PeriodTables tables{*his->roster, *schedules, *holidays, *concepts};
            d.rows = processEmployee(employees->at(qsizetype(i)), range, std::move(his->punches), tables);
            if (together) {
                // The batched write takes the texts alone: the rows are freed here, not
                // on the writer's thread.
                d.texts = dayRowTexts(d.rows);
                d.rows = {};
            }
            return d;
        },
        m_threads, std::size_t(kAheadEmployees));
    // Whoever still waits for a range wakes before the workers are joined.
    const auto stopReading = qScopeGuard([&punches] { punches.stop(); });
    for (qsizetype index = 0; index < employees->size(); ++index) {
        reader.readThrough(index + kAheadEmployees);
        const PeriodEmployee &e = employees->at(index);
        EmployeeDays d = days.take(std::size_t(index));
        if (!d.punchesRead) {
            unread = reader.failureOf(punches.rangeOf(index));
            break;
        }
        punches.release(index);
        if (together) {
            batch.add(e.code, d.texts);
            if (batch.rows >= kBatchRows)
                storeBatch(batch, range, result);
        } else {
            storeAlone(e.code, range, d.rows, result);
        }
        if (result.stopped())
            break;
        m_progress.advance(int(index + 1));
    }
    punches.stop();
    // The employees before an unread range had all their punches: they are stored.
    if (!result.stopped())
        storeBatch(batch, range, result);
    // On a reading thread the work table ends with its connection.
    if (m_threads == 0 && staging.made && !result.connectionLost)
        store.dropStagedPunches();
    m_progress.end();
    if (unread) {
        if (unread->connectionLost) {
            result.connectionLost = true;
        } else {
            result.outcome = Outcome::LoadFailed;
            unread->showFailure();
        }
    }
    if (result.connectionLost) {
        result.outcome = Outcome::ConnectionLost;
        msgStop(QStringLiteral("Se perdio la conexion con el servidor: se grabaron %1 de %2 empleados. "
                               "Procese de nuevo cuando la conexion vuelva.")
                    .arg(result.employees)
                    .arg(employees->size()));
    } else if (result.writesRefused) {
        result.outcome = Outcome::WritesRefused;
        msgStop(QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura): se grabaron "
                               "%1 de %2 empleados. Procese de nuevo cuando el servidor los acepte.")
                    .arg(result.employees)
                    .arg(employees->size()));
    } else if (result.outcome == Outcome::Done && !result.notStored.isEmpty()) {
        result.outcome = Outcome::NotAllStored;
        msgStop(QStringLiteral("Se grabaron %1 de %2 empleados. No se pudieron grabar los dias de %3 (quedan como "
                               "estaban): %4. Motivo: %5. Procese de nuevo estos empleados.")
                    .arg(result.employees)
                    .arg(employees->size())
                    .arg(result.notStored.size())
                    .arg(result.notStored.join(QStringLiteral(", ")), result.reason.trimmed()));
    }
    return result;
}

void PeriodRun::storeAlone(const QString &employee, const PeriodRange &range, const QList<DayRow> &rows,
                           Result &result)
{
    PeriodStore store(m_db);
    ErrorBoxBatch quiet;
    if (store.replaceDays(employee, range.first, range.last, rows))
        ++result.employees;
    else if (!stopsTheRun(result))
        notStored(employee, result);
}

void PeriodRun::notStored(const QString &employee, Result &result) const
{
    ++result.failed;
    result.notStored.append(employee);
    result.reason = m_db.lastErrorText();
}

bool PeriodRun::stopsTheRun(Result &result) const
{
    if (m_db.connectionLost())
        result.connectionLost = true;
    else if (m_db.refusesEveryRow())
        result.writesRefused = true;
    else
        return false;
    return true;
}

int PeriodRun::defaultWorkerThreads()
{
    // The writer keeps a core; a few workers already compute faster than the server writes.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

void PeriodRun::Batch::add(const QString &employee, const RowTexts &days)
{
    employees.append(employee);
    rows += days.rows();
    ends.append(rows);
    texts.appendRows(days);
}

void PeriodRun::Batch::clear()
{
    employees.clear();
    ends.clear();
    texts = RowTexts(bp::ColumnCount);
    rows = 0;
}

void PeriodRun::storeBatch(Batch &batch, const PeriodRange &range, Result &result)
{
    if (batch.employees.isEmpty())
        return;
    PeriodStore store(m_db);
    bool stored;
    bool stopped = false;
    {
        // A refused batch is retried employee by employee; those that fail are named at the
        // end. The batch's own failure then says nothing more: every employee of it is
        // stored or named.
        ErrorBoxBatch quiet;
        stored = store.replaceDaysOf(batch.employees, range.first, range.last, batch.texts);
        stopped = !stored && stopsTheRun(result);
        if (!stored && !stopped)
            quiet.forget();
    }
    if (stored) {
        result.employees += int(batch.employees.size());
    } else if (!stopped) {
        qsizetype from = 0;
        for (int i = 0; i < batch.employees.size(); ++i) {
            const qsizetype to = batch.ends.at(i);
            ErrorBoxBatch quiet;
            if (store.replaceDaysOf({batch.employees.at(i)}, range.first, range.last,
                                    batch.texts.mid(from, to - from))) {
                ++result.employees;
            } else if (stopsTheRun(result)) {
                break;
            } else {
                notStored(batch.employees.at(i), result);
            }
            from = to;
        }
    }
    batch.clear();
}

} // namespace velmor
