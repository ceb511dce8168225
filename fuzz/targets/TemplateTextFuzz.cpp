// The texts of template cells: literal text with bracketed expressions, parsed and
// evaluated over a row of fixed values.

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
        TextTemplate text(QString::fromUtf8(input.restBytes()));
        text.isConstant();
        text.expressions();
        text.evaluate(scope);
    } catch (const ReportError &) {
        // the template error every faulty cell text gets
    }
    return 0;
}
