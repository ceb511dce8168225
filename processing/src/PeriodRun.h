#pragma once
// One run of the period processing: loads the working sets once, groups the punches,
// and rebuilds every selected employee's processed days, reporting progress. Where
// `bpdata` keeps transactions, the days of many employees are replaced in one
// transaction; a refused one is rolled back and retried employee by employee, so every
// good employee is stored and only the failed one keeps his old rows; one message at the
// end says how many were stored and names those that were not. A lost connection
// to the server, or a server that takes no more rows (its table or disk full, read-only),
// stops the run at once, with one message that says how many employees were stored (the
// others keep their old rows). The punches and the roster are read in ranges of
// consecutive employees on a connection of their own while the rows are written; a range
// that cannot be read stops the run before its first employee, whose rows stay as they
// were. The days of the next employees are computed on worker threads while a batch is
// written; the rows and the order of the writes are those of one employee computed after
// the other.

#include "PeriodCore.h"
#include "PeriodStore.h"

namespace velmor {

class Progress;
class TModulo;

class PeriodRun {
public:
    // The stages a run shows through its progress: loading the working sets, then
    // rebuilding the employees' days.
    static inline const QString kLoadingStage = QStringLiteral("Procesando Asistencia ");
    static inline const QString kRebuildingStage = QStringLiteral("Generando La Data Procesada ");

    // LoadFailed: a working set could not be read; nothing was touched from the first
    // employee whose punches or roster are not known on (`employees` were rebuilt before him).
    // ConnectionLost, WritesRefused: the run stopped there, as the flags of the result say.
    // NotAllStored: the run went through every employee, but the rows of some could not be
    // replaced (`notStored`); one message at the end names them.
    enum class Outcome { Done, NoEmployees, LoadFailed, ConnectionLost, WritesRefused, NotAllStored };
    struct Result {
        Outcome outcome = Outcome::Done;
        int selected = 0;  // employees the run was to rebuild
        int employees = 0; // employees rebuilt
        int failed = 0;    // employees whose rows could not be replaced (their old rows stay)
        QStringList notStored; // their codes
        QString reason;        // the server's text of the last of those failures
        bool connectionLost = false; // the run stopped there
        bool writesRefused = false;  // the server took no more rows (full, read-only): the run stopped there
        bool stopped() const { return connectionLost || writesRefused; }
    };

    PeriodRun(TModulo &db, Progress &progress) : m_db(db), m_progress(progress) {}

    // Threads computing days ahead of the writer; 0 reads the punches and computes each
    // employee's days on the calling thread, on its connection, just before they are
    // written. By default a few, by the machine's cores.
    void setWorkerThreads(int threads) { m_threads = threads; }
    static int defaultWorkerThreads();
    // Employees whose punches are read by one statement: `first` by the first one, each
    // next one twice as many as the one before, up to `most`.
    void setEmployeesPerRead(int first, int most)
    {
        m_firstRead = first;
        m_mostRead = most;
    }

    // Nothing stored is touched unless every working set loaded.
    Result run(const PeriodRange &range, const PeriodFilter &filter);

private:
    // The new rows of consecutive employees, replaced in one transaction.
    struct Batch {
        QStringList employees;
        QList<qsizetype> ends; // end of each employee's rows in `texts` (in rows)
        RowTexts texts{bp::ColumnCount}; // the rows as they are sent, row after row
        qsizetype rows = 0;
        void add(const QString &employee, const RowTexts &days);
        void clear();
    };
    // Rows of one transaction: every commit is a disk flush, so many employees share one.
    static constexpr qsizetype kBatchRows = 5000;
    // How far the workers may run ahead of the writer: about two batches of a month.
    static constexpr qsizetype kAheadEmployees = 2 * kBatchRows / 31;
    static constexpr int kFirstRead = 50;
    static constexpr int kMostRead = 400;
    // Runs of more ranges than this read through a copy of their punch keys (more than
    // 750 employees with the ranges of kFirstRead to kMostRead).
    static constexpr qsizetype kStraightRanges = 4;
    // Date slices of the period whose punches are copied at once, each on a connection of
    // its own, when the ranges are read ahead of the writer.
    static constexpr int kStagingSlices = 4;
    struct EmployeeDays {
        bool punchesRead = true; // false: his punches are not known, he is not rebuilt
        QList<DayRow> rows;
        RowTexts texts;      // the rows as they are sent, for the batched write
    };

    void storeBatch(Batch &batch, const PeriodRange &range, Result &result);
    // Where `bpdata` keeps no transactions: one employee's rows.
    void storeAlone(const QString &employee, const PeriodRange &range, const QList<DayRow> &rows, Result &result);
    // Whether the last failure stops the run (the server is gone or takes no more rows),
    // as the result then says.
    bool stopsTheRun(Result &result) const;
    // An employee whose rows stay as they were: counted, his box kept for the end.
    void notStored(const QString &employee, Result &result) const;

    TModulo &m_db;
    Progress &m_progress;
    int m_threads = defaultWorkerThreads();
    int m_firstRead = kFirstRead;
    int m_mostRead = kMostRead;
};

} // namespace velmor
