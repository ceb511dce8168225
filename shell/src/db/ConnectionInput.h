#pragma once
// Checks of the values typed into the connection form before they are saved: the file
// keeps only the first characters of each value, so a longer one is refused rather than
// silently cut.

#include "ConnectionFile.h"

#include <QString>

namespace velmor {

// Empty when the values can be saved as typed, else the operator's message.
QString connectionInputProblem(const ConnectionSettings &settings);

} // namespace velmor
