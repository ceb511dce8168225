#pragma once
// One run of the period processing: loads the working sets once, groups the punches,
// and rebuilds every selected employee's processed days, reporting progress.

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
    };

    PeriodRun(TModulo &db, Progress &progress) : m_db(db), m_progress(progress) {}

    // Nothing stored is touched unless every working set loaded.
    Result run(const PeriodRange &range, const PeriodFilter &filter);

private:
    TModulo &m_db;
    Progress &m_progress;
};

} // namespace velmor
