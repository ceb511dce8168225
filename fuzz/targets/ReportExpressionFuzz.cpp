// Expressions of report templates, parsed and evaluated over a row of fixed values.

#include "Expression.h"
#include "FixedScope.h"
#include "FuzzTarget.h"
#include "ReportError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::reports;
    velmor::fuzz::FuzzInput input(data, size);
    velmor::fuzz::FixedScope scope;
    try {
        const auto node = parseExpression(QString::fromUtf8(input.restBytes()));
        if (node)
            displayText(evaluate(*node, scope));
    } catch (const ReportError &) {
        // the template error every faulty template gets
    }
    return 0;
}
