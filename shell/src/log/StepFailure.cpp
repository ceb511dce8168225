#include "StepFailure.h"

#include "ui/MessageService.h"

namespace velmor {

QString withReason(const QString &text, const QString &reason)
{
    const QString why = reason.trimmed();
    return why.isEmpty() ? text : text + QLatin1Char('\n') + why;
}

void StepFailure::report(const QString &text, const QString &reason, const QString &title)
{
    QString shown = withReason(text, reason);
    if (!m_quiet.logFault().isEmpty())
        shown += QStringLiteral("\nNo se pudo registrar el error: ") + m_quiet.logFault();
    m_quiet.forget();
    msgStop(shown, title);
}

} // namespace velmor
