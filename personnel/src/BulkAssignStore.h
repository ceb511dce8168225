#pragma once
// The data access of the bulk assignments of schedules, groups and options: the staff the
// operator may see, the schedules, options and groups to choose from, an employee's
// memberships of nivelpersonal, and the changes, each run as one transaction.

#include "operators/StaffVisibility.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace velmor {

class TModulo;

struct AssignStaffRow {
    QString codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional, horario;
};

struct ScheduleOutline {
    QString descanso;
    bool varied = false;
    std::array<QStringList, 7> days; // Monday first: in, break start, break end, out
};

struct Membership {
    QString gpempresa, gpopcion, gpgrupo;
    bool operator==(const Membership &) const = default;
};

// The line of a failed bulk change that names the employees it left as they were.
QString unchangedEmployees(const QStringList &codpersons);

class BulkAssignStore {
public:
    explicit BulkAssignStore(TModulo &db) : m_db(db) {}

    // Every employee of personal the rule lets the operator see, in the table's order.
    std::optional<QList<AssignStaffRow>> staff(const StaffVisibility &visibility);
    // codhorario, ingreso1, salida1, ingreso3, salida3, thorario of every schedule.
    std::optional<QList<QStringList>> schedules();
    std::optional<ScheduleOutline> schedule(const QString &code);
    // Code and name of every option, and of every group.
    std::optional<QList<QStringList>> options();
    std::optional<QList<QStringList>> groups();
    std::optional<QList<Membership>> memberships(const QString &codperson);

    // Sets the schedule of the employees; all or none. A change another station's
    // transaction held back is tried again whole (also the move below).
    bool assignSchedule(const QStringList &codpersons, const QString &horario);
    // Moves each employee to the new option and group (an empty value keeps his own), with
    // his memberships of the old option and group; all employees or none.
    bool move(const QList<AssignStaffRow> &staff, const QString &opcion, const QString &grupo);
    bool removeMembership(const QString &codperson, const Membership &membership);

private:
    // The first `columns` values of each row of `sql` as texts; nothing when it failed.
    std::optional<QList<QStringList>> textRows(const QString &sql, int columns);
    bool moveOne(const AssignStaffRow &employee, const QString &opcion, const QString &grupo);

    TModulo &m_db;
};

} // namespace velmor
