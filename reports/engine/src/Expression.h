#pragma once
// The expression language of the templates: literals, data-set fields, engine variables,
// operators and calls of engine functions or registered template functions. Expressions
// are parsed once when a template is loaded and evaluated per row.

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace velmor::reports {

struct ExprNode {
    enum class Kind { Literal, Field, Variable, Call, Unary, Binary };
    Kind kind = Kind::Literal;
    QVariant value;          // Literal
    QString dataSet;         // Field
    QString name;            // Field: field name; Variable; Call: function name; Unary/Binary: operator
    std::vector<std::unique_ptr<ExprNode>> args;
    int aggregateSlot = -1;  // Call of SUM, COUNT, RUNSUM, RUNCOUNT: its accumulator
    int height = 1;          // levels of the tree below and including this node
};

// The deepest expression tree (and nesting of parentheses) a template may hold; evaluation
// recurses over the tree, so deeper ones are refused when the template is read.
inline constexpr int kMaxExpressionDepth = 256;

// What an expression can see while it is evaluated.
class ExpressionScope {
public:
    virtual ~ExpressionScope() = default;
    virtual QVariant field(const ExprNode &fieldNode) = 0; // dataSet and name of the node
    virtual QVariant variable(const QString &name) = 0;
    virtual QVariant aggregate(const ExprNode &call) = 0;
    virtual QVariant callFunction(const QString &name, const QVariantList &args) = 0;
};

// Parses one expression (the text between brackets); throws ReportError.
std::unique_ptr<ExprNode> parseExpression(const QString &text);
QVariant evaluate(const ExprNode &node, ExpressionScope &scope);

// The aggregate functions of the engine; their argument is evaluated per detail row.
bool isAggregateName(const QString &name);
// Every aggregate call inside a tree, outermost first.
void collectAggregates(ExprNode &node, std::vector<ExprNode *> &out);

// Text of a value as printed: numbers without needless decimals, dates as dd/mm/yyyy.
QString displayText(const QVariant &value);
// Number of a value: numbers as they are, text read as a number (blank or not a number: 0).
double numberOf(const QVariant &value);
bool isNumber(const QVariant &value);
bool truthOf(const QVariant &value);

// A text with embedded expressions: "Fecha: [oDataSet0.fecha]". "[[" is a literal "[".
class TextTemplate {
public:
    TextTemplate() = default;
    explicit TextTemplate(const QString &source); // throws ReportError
    QString evaluate(ExpressionScope &scope) const;
    bool isConstant() const;
    QString source() const { return m_source; }
    // The expressions inside, for aggregate registration.
    std::vector<ExprNode *> expressions();

private:
    struct Segment {
        QString text;
        std::shared_ptr<ExprNode> expr;
    };
    QString m_source;
    std::vector<Segment> m_segments;
};

} // namespace velmor::reports
