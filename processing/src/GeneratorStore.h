#pragma once
// The statements of the punch generators: the staff they list, the stored punches they
// start from, and the consolidation of the work file into asiste.

#include "PunchGenerator.h"
#include "db/TModulo.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace velmor {

// A row of the generators' employee list.
struct GeneratorListRow {
    GeneratorEmployee employee;
    QString option;
    bool active = false;
};

class GeneratorStore {
public:
    explicit GeneratorStore(TModulo &db) : m_db(db) {}

    // Every employee (the schedule generator), or the active ones among `only` (the
    // roster generator; codeKey of their codes), by code.
    std::optional<QList<GeneratorListRow>> employees(const std::optional<QSet<QString>> &only = std::nullopt);
    // The stored punches of the employees from `first` to the day after `last`, without the
    // annulled rows and the rows of a punch type.
    std::optional<QList<WorkPunch>> storedPunches(const QStringList &employees, const QDate &first,
                                                  const QDate &last);
    // Writes every row marked "S" in one transaction: inserted or, on the same employee,
    // date and time, updated; a row of access "A" deletes the stored one instead when
    // `deleteAnnulled`. Each row keeps its own apellidos: the stored rows theirs, the
    // generated ones the code of the operator who generated them. False, with nothing
    // written, when a statement fails.
    bool consolidate(const QList<WorkPunch> &rows, bool deleteAnnulled);

private:
    TModulo &m_db;
};

} // namespace velmor
