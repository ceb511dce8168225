#include "EnrolmentHandOver.h"

#include "app/ProgramVariables.h"

namespace velmor {

EnrolmentHandOver enrolmentHandOver()
{
    const ProgramVariables &g = globals();
    EnrolmentHandOver h;
    if (!g.ADATA.isEmpty() && !g.ADATA.value(0).toString().trimmed().isEmpty()) {
        h.code = g.ADATA.value(0).toString().trimmed();
        h.name = g.ADATA.value(1).toString().trimmed();
        h.dni = g.ADATA.value(2).toString().trimmed();
    } else {
        h.code = g.CCODPERSON.trimmed();
        h.dni = g.ODNI.trimmed();
    }
    h.target = {g.CRELOJ.trimmed().toInt(), h.code, g.CTIPO.trimmed(), g.CNOMRELOJ.trimmed(), h.dni, g.CIP.trimmed()};
    return h;
}

} // namespace velmor
