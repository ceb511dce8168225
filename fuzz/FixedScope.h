#pragma once
// A row of fixed values for the targets that evaluate template expressions: every field
// a code, every variable 42, every total 7.5, every registered function its first argument.

#include "Expression.h"

namespace velmor::fuzz {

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

} // namespace velmor::fuzz
