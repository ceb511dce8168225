// The texts of template cells: literal text with bracketed expressions, parsed and
// evaluated over a row of fixed values.

#include "Expression.h"
#include "FuzzTarget.h"
#include "ReportError.h"

namespace {

class FixedScope : public velmor::reports::ExpressionScope {
public:
    QVariant field(const velmor::reports::ExprNode &) override { return QStringLiteral("00012345"); }
    QVariant variable(const QString &) override { return 42; }
    QVariant aggregate(const velmor::reports::ExprNode &) override { return 7.5; }
    QVariant callFunction(const QString &, const QVariantList &args) override
    {
        return args.isEmpty() ? QVariant(QStringLiteral("x")) : args.front();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace velmor::reports;
    velmor::fuzz::FuzzInput input(data, size);
    FixedScope scope;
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
