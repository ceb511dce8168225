#pragma once
// A step of a form that fails says so in one box, in the step's own words. While the step
// runs, the failures of its statements are recorded in the error table as always but show
// no box of their own; the step's box then carries the reason the program knows.

#include "ErrorLog.h"

#include <QString>

namespace velmor {

// `text`, then the reason on a line of its own (nothing when there is none).
QString withReason(const QString &text, const QString &reason);

class StepFailure {
public:
    StepFailure() = default;
    StepFailure(const StepFailure &) = delete;
    StepFailure &operator=(const StepFailure &) = delete;

    // Whether a statement of the step has failed so far.
    bool failed() const { return m_quiet.failures() > 0; }
    // The step's one stop box: `text`, then `reason` (the server's text, or the file and
    // why) and, when the error table could not take the failure, that as well. What the
    // step's statements recorded is then said: it reaches no outer batch.
    void report(const QString &text, const QString &reason, const QString &title = QStringLiteral("Importante"));

private:
    ErrorBoxBatch m_quiet;
};

} // namespace velmor
