#pragma once
// What a step of a collection form says when it fails: the form's own words for the step,
// with the reason the program knows (the server's text, the file and why) in the same box.
// The database object's own box gives way to it while the step's statements run, so the
// operator sees one box that names the step; the error table still records the failure.

#include "log/ErrorLog.h"

#include <QString>

namespace velmor {

class TModulo;

// "<text>. <reason>", or the text alone when there is no reason.
QString stepFailure(const QString &text, const QString &reason);

// The server's reason of the last failure of `db`, as it said it (empty after a success).
QString serverReason(const TModulo &db);

// Lives while a step runs: the failures of its statements show no box of their own.
class QuietStep {
public:
    QuietStep() = default;
    QuietStep(const QuietStep &) = delete;
    QuietStep &operator=(const QuietStep &) = delete;
    // Whether a statement of the step failed.
    bool failed() const { return m_batch.failures() > 0; }

private:
    ErrorBoxBatch m_batch;
};

} // namespace velmor
