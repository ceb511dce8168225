#pragma once
// What the terminal operation forms (bell, live monitor, clock) read from the database:
// the register's terminals and the employees the punches name.

#include "PunchStore.h"
#include "CardRegister.h"
#include "UserCheck.h"

#include <QString>

#include <optional>

namespace velmor {

class TModulo;

struct MonitoredEmployee {
    QString dni;
    QString name;
};

class TerminalOpsStore {
public:
    explicit TerminalOpsStore(TModulo &db) : m_db(db) {}

    // Every terminal of the register, by number; `ok` false when the statement failed.
    QList<TerminalRow> terminals(bool *ok = nullptr);
    // The employee whose code is `code` (zero-padded to 8 already).
    std::optional<MonitoredEmployee> employee(const QString &code);
    // Every employee of the staff table, by code, as the user check lists them.
    QList<StaffUser> staff(bool *ok = nullptr);
    // The employees the signed-in operator may see, by code, as the card register lists them.
    QList<CardRow> visibleStaff(bool *ok = nullptr);
    bool setCard(const QString &code, const QString &card);
    bool saveCardRow(const CardRow &row, bool active);

private:
    TModulo &m_db;
};

// "number" + 3 blanks + "name": the entry of a terminal list.
QString terminalEntry(const TerminalRow &t);
// The terminal number at the start of a list entry.
QString terminalNumberOf(const QString &entry);

} // namespace velmor
