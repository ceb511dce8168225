#pragma once
// The "INTRO" report shown after the sign-in: the template and the one-row data set the
// loading of the working data prepared, in a preview without further buttons.

#include "signin/WorkingData.h"

class QWidget;

namespace velmor::reports {

// Shows the report; a template that cannot be read or run shows nothing, so a faulty
// introduction never keeps the operator out.
void showIntroReport(QWidget *owner, const velmor::IntroReport &report);

} // namespace velmor::reports
