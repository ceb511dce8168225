#pragma once
// One run of the period processing: loads the working sets once, groups the punches,
// and rebuilds every selected employee's processed days, reporting progress. Where
// `bpdata` keeps transactions, the days of many employees are replaced in one
// transaction; a refused one is rolled back and retried employee by employee, so every
// good employee is stored and only the failed one keeps his old rows. A lost connection
// to the server stops the run at once, with one message that says how many employees
// were stored (the others keep their old rows).

#include "PeriodCore.h"
#include "PeriodStore.h"

namespace velmor {

class Progress;
class TModulo;

class PeriodRun {
public:
    enum class Outcome { Done, NoEmployees, LoadFailed };
    struct Result {
        Outcome outcome = Outcome::Done;
        int employees = 0; // employees rebuilt
        int failed = 0;    // employees whose rows could not be replaced (their old rows stay)
        bool connectionLost = false; // the run stopped there
    };

    PeriodRun(TModulo &db, Progress &progress) : m_db(db), m_progress(progress) {}

    // Nothing stored is touched unless every working set loaded.
    Result run(const PeriodRange &range, const PeriodFilter &filter);

private:
    // The new rows of consecutive employees, replaced in one transaction.
    struct Batch {
        QStringList employees;
        QList<qsizetype> ends; // end of each employee's rows in `rows`
        QList<DayRow> rows;
        void add(const QString &employee, const QList<DayRow> &days);
        void clear();
    };
    // Rows of one transaction: every commit is a disk flush, so many employees share one.
    static constexpr qsizetype kBatchRows = 5000;

    void storeBatch(Batch &batch, const PeriodRange &range, Result &result);
    // Where `bpdata` keeps no transactions: one employee's rows. A refusal shows its box.
    void storeAlone(const QString &employee, const PeriodRange &range, const QList<DayRow> &rows, Result &result);

    TModulo &m_db;
    Progress &m_progress;
};

} // namespace velmor
