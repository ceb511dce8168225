#pragma once
// A watch on the NOT NULL columns of a test database: triggers on every table note each
// NULL a statement writes into such a column (which the server's lenient mode would
// otherwise turn silently into an empty value, or refuse for a single-row insert), so a
// test can show that no store writes one.
//
// An update is watched on every NOT NULL column. An insert is watched on the NOT NULL
// columns that have a default: an omitted column without default looks like NULL to a
// trigger, and the statements of the system omit such columns on purpose; a NULL bound
// to one of those fails a single-row insert loudly instead.

#include "TestDatabase.h"

#include <QStringList>

namespace velmor::test {

class NullWrites {
public:
    // Watches every table the database holds now (tables created later are not watched).
    explicit NullWrites(const TestDatabase &db);

    // "table.column (insert)" or "table.column (update)" for every NULL noted so far, in
    // the order written, each once.
    QStringList noted() const;
    void clear() const;

private:
    const TestDatabase &m_db;
};

} // namespace velmor::test
