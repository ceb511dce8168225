/*
 * Checks widths first, then digits, and returns the message of the first problem found.
 */
#include "ConnectionInput.h"

namespace velmor {

QString connectionInputProblem(const ConnectionSettings &s)
{
    if (const QString problem = connectionWidthProblem(s); !problem.isEmpty())
        return problem;
    for (const QString *digits : {&s.port, &s.timeout}) {
        // A blank value has no characters left to test and passes; "33 06" fails on its inner
        // blank.
        for (QChar ch : digits->trimmed())
            if (!ch.isDigit())
                return QStringLiteral("El puerto y el tiempo de espera deben ser numeros");
    }
    return {};
}

} // namespace velmor
