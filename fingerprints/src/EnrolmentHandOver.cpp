#include "EnrolmentHandOver.h"

#include "app/ProgramVariables.h"
#include "worktables/CodeKey.h"

namespace velmor {

EnrolmentHandOver enrolmentHandOver()
{
    const ProgramVariables &g = globals();
    EnrolmentHandOver h;
    // The employee's code and DNI as the staff row holds them: the templates are filed under
    // that code, and " 0000009" is another employee than "0000009".
    if (!g.ADATA.isEmpty() && !codeKey(g.ADATA.value(0).toString()).isEmpty()) {
        h.code = codeText(g.ADATA.value(0).toString());
        h.name = g.ADATA.value(1).toString().trimmed();
        h.dni = codeText(g.ADATA.value(2).toString());
    } else {
        h.code = codeText(g.CCODPERSON);
        h.dni = codeText(g.ODNI);
    }
    h.target = {g.CRELOJ.trimmed().toInt(), h.code, g.CTIPO.trimmed(), g.CNOMRELOJ.trimmed(), h.dni, g.CIP.trimmed()};
    return h;
}

} // namespace velmor
