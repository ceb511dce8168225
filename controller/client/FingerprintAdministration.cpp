#include "FingerprintAdministration.h"

#include "app/ProgramVariables.h"

namespace velmor {

ControllerBlock fingerprintBlock()
{
    const ProgramVariables &g = globals();
    ControllerBlock b = ControllerBlock::ofProgram();
    b.shortText = QStringLiteral(" ");
    b.family = QStringLiteral(" ");
    b.number = QStringLiteral(" ");
    b.ip = QStringLiteral("  ");
    b.name = QStringLiteral("   ");
    b.operatorCode = g.COPERADOR;
    b.accessLevel = QString::number(g.NNIVELACCESO);
    return b;
}

void openFingerprintAdministration(QWidget *, const ControllerRunOptions &options)
{
    // runController refuses (and tells) a line that is too long or holds a line break.
    runController(verb::HUEL, fingerprintBlock(), options);
}

} // namespace velmor
