#pragma once
// The statements of the leave rows, through a form's database object: one insert carries
// every day of a permission or vacation, notes go one by one, and the rows of one
// employee and range are read back for the forms' checks.

#include "LeaveRows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace velmor {

class TModulo;

// An employee of the leave forms' staff lists.
struct StaffRow {
    QString code, name, dni, company, group, option;
    QDate entry;      // fechaing
    QString schedule; // horario
    QString length;   // seguro: the vacation length, "15" or "30"
    QString workerKind, groupName, optionName;

    LeaveEmployee employee() const { return {code, name, dni, company, group, schedule}; }
};

// What the hour-permission form needs of a schedule.
struct ScheduleHours {
    QString kind;        // thorario: "V" for a varied schedule
    QString dayHours[7]; // horlun .. hordom, Monday first
};

class LeaveStore {
public:
    explicit LeaveStore(TModulo &db) : m_db(db) {}

    // One statement for all rows, in their order. False when it failed (the database
    // object has logged and shown it); rows before a refused one may stay written on
    // tables without transactions.
    bool insertRows(const QList<AsisteRow> &rows);
    bool insertNote(const IncidenciaRow &note);
    // Whether the employee's day has its leave note; no value when the query failed.
    std::optional<bool> hasNote(const QString &employee, const QDate &day);
    // Replaces the authoriser text of the day's leave note (cut to its 60 characters).
    bool replaceNoteText(const QString &employee, const QDate &day, const QString &text);
    // The active rows (control other than "XX") of one employee, by date and time.
    std::optional<QList<AsisteRow>> rowsOf(const QString &employee, const QDate &first, const QDate &last);

    // The employees the signed-in operator may see, by code or by name.
    std::optional<QList<StaffRow>> visibleStaff(bool byName = false);
    // Whether an employee code exists; no value when the query failed.
    std::optional<bool> employeeExists(const QString &code);
    // Every concept as {code, description}, by code.
    std::optional<QList<QVariantList>> concepts();
    std::optional<QList<QDate>> holidayDates();
    std::optional<QHash<QString, ScheduleHours>> schedules();
    // The authoriser text of the employee's leave note of the day; empty text when there is
    // none, no value when the query failed.
    std::optional<QString> noteText(const QString &employee, const QDate &day);
    // The day of the employee's first vacation note (`tipo` "X") in the range.
    std::optional<QDate> firstVacationNote(const QString &employee, const QDate &first, const QDate &last,
                                           QString *text = nullptr);
    // The days of the employee's vacation notes in the range: the first days of his vacations.
    std::optional<QList<QDate>> vacationNoteDays(const QString &employee, const QDate &first, const QDate &last);

    // Deletes: leave days of the dates, one hour permission, the leave notes of days.
    bool deleteLeaveDays(const QString &employee, const QList<QDate> &dates);
    bool deleteHourPermission(const QString &employee, const QDate &day, const QString &start);
    bool deleteNotes(const QString &employee, const QList<QDate> &days);
    bool updateHourPermission(const QString &employee, const QDate &day, const QString &oldStart,
                              const AsisteRow &row, const QString &operatorCode);

    // A write of several statements: all of them or none.
    bool begin();
    bool commit();
    void rollback();
    // `work` (begin, statements, commit) run again whole while another station's
    // transaction held its rows back, as the period processing does.
    bool transaction(const std::function<bool()> &work);

private:
    TModulo &m_db;
};

} // namespace velmor
