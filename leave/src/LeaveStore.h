#pragma once
// The statements of the leave rows, through a form's database object: one insert carries
// every day of a permission or vacation, notes go one by one, and the rows of one
// employee and range are read back for the forms' checks.

#include "LeaveRows.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

class TModulo;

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

private:
    TModulo &m_db;
};

} // namespace velmor
