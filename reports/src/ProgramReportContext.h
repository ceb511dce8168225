#pragma once
// The report context of the running program: taken from the program-wide variables that
// the sign-in fills (catalogues, header, operator, grants), with the shell's help viewer and
// error handler; and the header lines kept there again once the report-header form saved them.

#include "ReportContext.h"

namespace velmor {
struct ProgramVariables;
}

namespace velmor::reports {

ReportContext reportContextOf(const ProgramVariables &program);
// The context of globals(), as the forms of the main program use it.
ReportContext programReportContext();
// Writes the header lines and the logo of `context` into globals().
void keepReportHeader(const ReportContext &context);

} // namespace velmor::reports
