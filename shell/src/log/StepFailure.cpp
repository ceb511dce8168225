#include "StepFailure.h"

#include "ui/MessageService.h"

namespace velmor {

void StepFailure::report(const QString &text, const QString &reason, const QString &title)
{
    // Without a reason of its own the step says the database object's.
    QString shown = withReason(text, reason.trimmed().isEmpty() ? m_quiet.lastReason() : reason);
    if (!m_quiet.logFault().isEmpty())
        shown += QStringLiteral("\nNo se pudo registrar el error: ") + m_quiet.logFault();
    msgStop(shown, title); // the step's batch takes it as the box of its failures
    m_quiet.forget();
}

SaidOnce::~SaidOnce()
{
    if (m_quiet.failures() == 0)
        return;
    const QString shown = withReason(m_quiet.lastMessage(), m_quiet.lastReason());
    m_quiet.forget();
    msgStop(shown);
}

} // namespace velmor
