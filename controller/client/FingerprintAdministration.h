#pragma once
// The main program's "Registro de Huellas": the device-controller program opens its
// fingerprint forms, and the main program waits until they are closed.

#include "RunController.h"

class QWidget;

namespace velmor {

// The controller's block for "HUEL": the program-wide titles, background, operator and his
// access level, blank terminal lines.
ControllerBlock fingerprintBlock();
// Runs the controller with that block; a line that does not fit is told and nothing runs.
void openFingerprintAdministration(QWidget *owner, const ControllerRunOptions &options = {});

} // namespace velmor
