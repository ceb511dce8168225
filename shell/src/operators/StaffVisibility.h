#pragma once
// Which employees the signed-in operator may see in the staff lists: all of them for the
// master operator and for an operator without grants, otherwise those whose company,
// group and option match one of his grant rows.

#include "OperatorStore.h"

#include <QList>
#include <QString>

namespace velmor {

class TModulo;

class StaffVisibility {
public:
    StaffVisibility(bool everyone, QList<Grant> grants);

    // The rule for an operator code, with his grant rows read from the database. Grants
    // that cannot be read show nobody; `ok` then says false.
    static StaffVisibility forOperator(TModulo &db, const QString &operatorCode, bool *ok = nullptr);
    // The rule for the signed-in operator (COPERADOR).
    static StaffVisibility forSignedInOperator(TModulo &db, bool *ok = nullptr);

    bool seesEveryone() const { return m_everyone; }
    // The employee's `gpempresa`, `gpgrupo` and `gpopcional`.
    bool isVisible(const QString &empresa, const QString &grupo, const QString &opcion) const;

private:
    bool m_everyone;
    QList<Grant> m_grants; // codeKey of each code
};

} // namespace velmor
