#pragma once
// The statements of the absence and presence listing: the inputs of the day status, read
// once per load, the active employees of the filters, and the first punch of each day.

#include "AbsenceRules.h"
#include "listing/ListingCore.h"

#include <QList>
#include <QVariantList>

namespace velmor {
class TModulo;
}

namespace velmor::reports {

struct AbsenceEmployee {
    QString code, name, dni, schedule, empresa, grupo, opcion;
};

class AbsenceStore {
public:
    explicit AbsenceStore(velmor::TModulo &db) : m_db(db) {}

    // Holidays, day rows, shift programme of the period; schedules and concepts.
    AbsenceInputs inputs(const QDate &start, const QDate &end);
    // Active employees passing the filters, by code.
    QList<AbsenceEmployee> employees(const ListingQuery &query);
    // Rows A to J of the presence load: the smallest time of each employee's day ("xx" for
    // a day with only a leave row), for active employees with a company.
    QList<QVariantList> presenceRows(const ListingQuery &query);

    // Whether a read of this store failed (its rows are then not the period's), and the
    // server's text of the first that did.
    bool failed() const { return m_failed; }
    QString failure() const { return m_failure; }

private:
    // The rows of one read; a failure is kept for failed().
    QList<QVariantList> read(const QString &sql, const QVariantList &params = {});

    velmor::TModulo &m_db;
    bool m_failed = false;
    QString m_failure;
};

// Rows A to J of an absence load: weekday, date, code, name, DNI, label, schedule,
// company, group, option; `detail` keeps every labelled day, else only absences.
QList<QVariantList> absenceRows(const QList<AbsenceEmployee> &employees, const AbsenceInputs &inputs,
                                const QDate &start, const QDate &end, bool detail, Progress &progress);

} // namespace velmor::reports
