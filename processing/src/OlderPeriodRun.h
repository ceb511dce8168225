#pragma once
// One run of the older period processing: the selected staff's punches (and, when asked,
// the generators' unconsolidated work file) are grouped into working days, evaluated by
// the punch review's rules and upserted into bpdata, every employee in one transaction.

#include "PeriodStore.h"

#include <QDate>
#include <QString>

namespace velmor {

class Progress;
class TModulo;

struct OlderPeriodSelection {
    QDate first, last;
    PeriodFilter filter;
    QString terminal;          // empty: every terminal
    bool withWorkFile = false; // the generators' "fasiste" rows join the stored punches
};

class OlderPeriodRun {
public:
    enum class Outcome { Done, NoEmployees, LoadFailed, WriteFailed };

    OlderPeriodRun(TModulo &db, Progress &progress) : m_db(db), m_progress(progress) {}
    Outcome run(const OlderPeriodSelection &selection);

private:
    TModulo &m_db;
    Progress &m_progress;
};

} // namespace velmor
