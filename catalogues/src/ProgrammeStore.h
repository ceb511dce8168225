#pragma once
// The data access of the shift programme: the staff and schedules to choose from, the
// tareos rows of a period, their withdrawal, the consolidation of the work table into
// tareos and the rows of the printed programme.

#include "ShiftProgramme.h"
#include "log/ErrorLog.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

namespace velmor {

class TModulo;
class Progress;

struct ProgrammeStaff {
    QString codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional, horario, tipo;
};

struct ProgrammeConsolidation {
    int added = 0;
    int updated = 0;
    int refused = 0; // rows the server refused
    bool failed = false; // the transaction could not run
};

class ProgrammeStore {
public:
    explicit ProgrammeStore(TModulo &db) : m_db(db) {}

    std::optional<QList<ProgrammeStaff>> staff();
    std::optional<QList<programme::ScheduleTimes>> schedules();
    // The tareos rows of the days from `start` to `end`, both included.
    std::optional<QList<programme::WorkRow>> period(const QDate &start, const QDate &end);
    // Deletes the employee's tareos rows from `start` to `end`; how many, nothing on a failure.
    std::optional<int> withdraw(const QString &codperson, const QDate &start, const QDate &end);
    // Writes the work rows into tareos in one transaction: one read of the keys the rows'
    // dates already hold, then multi-row upserts of `batch` rows; a refused batch is
    // written again row by row so that only the bad rows are left out.
    ProgrammeConsolidation consolidate(const QList<programme::WorkRow> &rows, Progress *progress = nullptr, int batch = 500);
    std::optional<QList<programme::ListingRow>> listing(const QDate &start, const QDate &end);

private:
    bool upsert(const QList<programme::WorkRow> &rows);

    TModulo &m_db;
    StatementError m_refusal;
};

} // namespace velmor
