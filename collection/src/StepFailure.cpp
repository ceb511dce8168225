/*
 * Joins a step's own words to the trimmed reason, so a blank reason adds no stray separator.
 */
#include "StepFailure.h"

#include "db/TModulo.h"

namespace velmor {

QString stepFailure(const QString &text, const QString &reason)
{
    const QString why = reason.trimmed();
    return why.isEmpty() ? text : text + QStringLiteral(". ") + why;
}

QString serverReason(const TModulo &db)
{
    return db.lastErrorText().trimmed();
}

} // namespace velmor
