/*
 * Reads a registered function's name and parameter count out of its prototype text with one shared
 * regular expression.
 */
#include "ReportFunction.h"

#include <QRegularExpression>

namespace velmor::reports {

namespace {
const QRegularExpression &prototypePattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:function\s+)?([A-Za-z_][A-Za-z0-9_]*)\s*(?:\(([^)]*)\))?)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

QString ReportFunction::name() const
{
    const auto m = prototypePattern().match(prototype);
    return m.hasMatch() ? m.captured(1) : QString();
}

int ReportFunction::parameterCount() const
{
    const auto m = prototypePattern().match(prototype);
    if (!m.hasMatch())
        return 0;
    const QString params = m.captured(2).trimmed();
    // Parameters are parted by semicolons: "f(a:String;b:String)" gives 2, while "f" and "f()"
    // both leave the text empty and give 0.
    return params.isEmpty() ? 0 : static_cast<int>(params.split(QLatin1Char(';')).size());
}

} // namespace velmor::reports
