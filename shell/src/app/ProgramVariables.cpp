/*
 * Holds the single ProgramVariables object, built at the first call.
 */
#include "ProgramVariables.h"

namespace velmor {

ProgramVariables &globals()
{
    static ProgramVariables variables;
    return variables;
}

} // namespace velmor
