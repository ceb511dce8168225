#pragma once
// The reorganisation of tables: exactly one membership per employee (his main company,
// group and option), terminal numbers of the raw punch log padded to three digits, and,
// when the operator wants it, the optimisation of every table.

#include "SchemaStore.h"
#include "ui/Progress.h"

#include <QStringList>

namespace velmor {
class TModulo;
}

namespace velmor::schema {

struct ReorganisationResult {
    bool membershipsRebuilt = false;
    qint64 membershipsAdded = 0;
    qint64 membershipsRemoved = 0;
    bool terminalsPadded = false;
    qint64 punchesPadded = 0;
    bool optimisationAsked = false;
    bool optimised = false;            // the operator said yes and every table was optimised
    QStringList optimisationFailures;  // tables the server did not optimise
};

class TableReorganizer {
public:
    TableReorganizer(TModulo &db, Progress &progress);

    // Steps of " Procesar ": memberships, terminal numbers, then the optimisation question.
    ReorganisationResult run();

    bool rebuildMemberships(ReorganisationResult &result);
    bool padTerminalNumbers(ReorganisationResult &result);
    void offerOptimisation(ReorganisationResult &result);

private:
    SchemaStore m_store;
    Progress &m_progress;
};

} // namespace velmor::schema
