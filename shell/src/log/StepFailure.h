#pragma once
// A step of a form that fails says so in one box, in the step's own words. While the step
// runs, the failures of its statements are recorded in the error table as always but show
// no box of their own; the step's box then carries the reason the program knows.

#include "ErrorLog.h"

#include <QString>

namespace velmor {

class StepFailure {
public:
    StepFailure() { m_quiet.setStep(); }
    StepFailure(const StepFailure &) = delete;
    StepFailure &operator=(const StepFailure &) = delete;

    // Whether a statement of the step has failed so far.
    bool failed() const { return m_quiet.failures() > 0; }
    // The step's one stop box: `text`, then `reason` (the server's text, or the file and
    // why; when empty, the reason of the database object's last failure in the step) and,
    // when the error table could not take the failure, that as well. What the step's
    // statements recorded is then said: it reaches no outer batch.
    void report(const QString &text, const QString &reason = QString(),
                const QString &title = QStringLiteral("Importante"));

private:
    ErrorBoxBatch m_quiet;
};

// A long step whose statements may fail at many places: while it runs their failures show
// no box of their own; the step's own stop box carries their reason, and a failure the step
// did not say is shown once, with its message and reason, when the step ends.
class SaidOnce {
public:
    SaidOnce() { m_quiet.setStep(); }
    ~SaidOnce();
    SaidOnce(const SaidOnce &) = delete;
    SaidOnce &operator=(const SaidOnce &) = delete;

private:
    ErrorBoxBatch m_quiet;
};

} // namespace velmor
