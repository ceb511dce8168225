#pragma once
// The program-wide variables of a GUI program, owned by the shell for the whole run.

#include <QString>

namespace velmor {

struct ProgramVariables {
    bool LMODIFICADO = false; // the connection settings were saved during this run
    QString CFONDOVELMOR;     // background picture of the forms
};

ProgramVariables &globals();

} // namespace velmor
