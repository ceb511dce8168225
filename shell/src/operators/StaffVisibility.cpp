/*
 * Decides which employees an operator may see, from his grant rows. forOperator settles one of
 * three rules once, everyone, nobody or the listed rows, and isVisible then answers for each
 * employee without touching the database.
 */
#include "StaffVisibility.h"

#include "app/ProgramVariables.h"
#include "security/SecuritySettings.h"
#include "worktables/CodeKey.h"

namespace velmor {

StaffVisibility::StaffVisibility(bool everyone, QList<Grant> grants) : m_everyone(everyone)
{
    for (Grant &g : grants)
        m_grants.append({codeKey(g.empresa), codeKey(g.grupo), codeKey(g.opcion)});
}

StaffVisibility StaffVisibility::forOperator(TModulo &db, const QString &operatorCode, bool *ok)
{
    if (ok)
        *ok = true;
    const QString code = operatorCode.trimmed();
    // An empty code is never the master, even when no master code is set.
    if (!code.isEmpty() && code == currentSecurity().masterCode.trimmed())
        return StaffVisibility(true, {});
    bool read = true;
    QList<Grant> grants = OperatorStore(db).grants(code, &read);
    if (!read) {
        if (ok)
            *ok = false;
        return StaffVisibility(false, {}); // unknown grants show nobody rather than everybody
    }
    return StaffVisibility(grants.isEmpty(), grants);
}

StaffVisibility StaffVisibility::forSignedInOperator(TModulo &db, bool *ok)
{
    return forOperator(db, globals().COPERADOR, ok);
}

bool StaffVisibility::isVisible(const QString &empresa, const QString &grupo, const QString &opcion) const
{
    if (m_everyone)
        return true;
    // Company, group and option must all match the same row, compared as codeKey values as in the
    // constructor.
    const Grant employee{codeKey(empresa), codeKey(grupo), codeKey(opcion)};
    return m_grants.contains(employee);
}

} // namespace velmor
