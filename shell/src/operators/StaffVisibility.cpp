#include "StaffVisibility.h"

#include "app/ProgramVariables.h"
#include "security/SecuritySettings.h"

namespace velmor {

namespace {
QString key(const QString &code)
{
    return code.trimmed().leftJustified(5, ' ');
}
} // namespace

StaffVisibility::StaffVisibility(bool everyone, QList<Grant> grants) : m_everyone(everyone)
{
    for (Grant &g : grants)
        m_grants.append({key(g.empresa).toUpper(), key(g.grupo).toUpper(), key(g.opcion).toUpper()});
}

StaffVisibility StaffVisibility::forOperator(TModulo &db, const QString &operatorCode)
{
    const QString code = operatorCode.trimmed();
    if (!code.isEmpty() && code == currentSecurity().masterCode.trimmed())
        return StaffVisibility(true, {});
    bool ok = true;
    QList<Grant> grants = OperatorStore(db).grants(code, &ok);
    if (!ok)
        return StaffVisibility(false, {}); // unknown grants show nobody rather than everybody
    return StaffVisibility(grants.isEmpty(), grants);
}

StaffVisibility StaffVisibility::forSignedInOperator(TModulo &db)
{
    return forOperator(db, globals().COPERADOR);
}

bool StaffVisibility::isVisible(const QString &empresa, const QString &grupo, const QString &opcion) const
{
    if (m_everyone)
        return true;
    const Grant employee{key(empresa), key(grupo), key(opcion)};
    return m_grants.contains(employee);
}

} // namespace velmor
