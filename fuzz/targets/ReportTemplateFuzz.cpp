// Report templates (their XML and every expression in it) as the engine loads them.

#include "FuzzTarget.h"
#include "ReportError.h"
#include "ReportTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::reports;
    velmor::fuzz::FuzzInput input(data, size);
    try {
        ReportTemplate::parse(QString::fromUtf8(input.restBytes()));
    } catch (const ReportError &) {
        // a faulty template is refused with its line; that is the parser's answer
    }
    return 0;
}
