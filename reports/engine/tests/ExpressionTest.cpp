/*
 * Checks the expression language of report templates: text holding bracketed expressions is
 * parsed, evaluated against a small scope kept in memory, and compared with an expected text or
 * fault. Two tables drive the parameterised suites, one of values and one of refusals, and each
 * case gets a fresh FixedScope. The other tests call parseExpression, collectAggregates,
 * displayText and numberOf directly, for limits and conversions that the tables do not reach.
 */
#include "Expression.h"
#include "ReportError.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace velmor::reports;

namespace {

// One row of "oDataSet" with a text, a number and a blank; two variables.
class FixedScope : public ExpressionScope {
public:
    // The data set name and field A are compared without regard to case, the other fields exactly.
    // A new row that wrote "b" in lower case would therefore end in the "no field" fault.
    QVariant field(const ExprNode &n) override
    {
        // The set is checked before the field, so [Otro.A] fails with "no data set" although A
        // exists here.
        if (n.dataSet.compare(QLatin1String("oDataSet"), Qt::CaseInsensitive) != 0)
            throw ReportError(QStringLiteral("no data set ") + n.dataSet);
        if (n.name.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Perez");
        if (n.name == QLatin1String("B"))
            return 12.5;
        if (n.name == QLatin1String("Nombre extra"))
            return QStringLiteral("extra");
        // Two spaces rather than an empty text, so that the TRIM row has something to remove
        // before it compares with ''.
        if (n.name == QLatin1String("C"))
            return QStringLiteral("  ");
        throw ReportError(QStringLiteral("no field ") + n.name);
    }
    QVariant variable(const QString &name) override
    {
        if (name == QLatin1String("Page"))
            return 3;
        throw ReportError(QStringLiteral("no variable ") + name);
    }
    // No row of either table holds an aggregate, so no expected text depends on this 0.
    QVariant aggregate(const ExprNode &) override { return 0; }
    QVariant callFunction(const QString &name, const QVariantList &args) override
    {
        // value(0) gives an invalid QVariant when the list is empty, so a call without arguments
        // yields an empty text instead of reading past the end.
        if (name.compare(QLatin1String("dos"), Qt::CaseInsensitive) == 0)
            return displayText(args.value(0)) + displayText(args.value(0));
        throw ReportError(QStringLiteral("unknown function ") + name);
    }
};

// Both pointers refer to string literals, which live as long as the program, so rows can be copied
// freely.
struct TextCase {
    const char *source;
    const char *expected;
};

class TextTemplateCases : public testing::TestWithParam<TextCase> {};

TEST_P(TextTemplateCases, EvaluatesToTheExpectedText)
{
    FixedScope scope;
    const TextCase c = GetParam();
    // The source is added to the message because the framework names the rows of a suite by
    // number.
    EXPECT_EQ(TextTemplate(QString::fromUtf8(c.source)).evaluate(scope), QString::fromUtf8(c.expected)) << c.source;
}

// Some rows pin fine points. In the "not" row, "not" covers just (1 = 1): false or (true and true)
// gives "si", while negating the whole condition would give "no". FORMAT(-0.001, 2) rounds to zero
// and drops the sign. For 2.6, a huge count of decimals is held to ten and a hugely negative one
// to none, which gives "3".
INSTANTIATE_TEST_SUITE_P(Expressions, TextTemplateCases,
    testing::Values(
        TextCase{"plain text", "plain text"},
        TextCase{"Nombre: [oDataSet.A]", "Nombre: Perez"},
        TextCase{"[odataset.a]", "Perez"},                      // names ignore case
        TextCase{"[oDataSet.\"Nombre extra\"]", "extra"},        // quoted field name
        TextCase{"[oDataSet.B * 2]", "25"},
        TextCase{"[oDataSet.B + 1]", "13.5"},
        TextCase{"[oDataSet.A + '!']", "Perez!"},                // + joins texts
        TextCase{"[1 + 2 * 3]", "7"},
        TextCase{"[(1 + 2) * 3]", "9"},
        TextCase{"[7 mod 4]", "3"},
        TextCase{"[10 / 0]", "0"},                               // division by zero yields 0
        TextCase{"[-oDataSet.B]", "-12.5"},
        TextCase{"[oDataSet.B & 'h']", "12.5h"},
        TextCase{"[IF(oDataSet.B > 10, 'alto', 'bajo')]", "alto"},
        TextCase{"[IF(TRIM(oDataSet.C) = '', 'vacio', 'lleno')]", "vacio"},
        TextCase{"[IF(not (1 = 1) or 2 >= 2 and 'a' <> 'b', 'si', 'no')]", "si"},
        TextCase{"[FORMAT(1234567.456, 2)]", "1,234,567.46"},
        TextCase{"[FORMAT(-0.001, 2)]", "0.00"},
        TextCase{"[FORMAT(-1500, 0)]", "-1,500"},
        TextCase{"[UPPER(oDataSet.A)] [LEFT(oDataSet.A, 3)]", "PEREZ Per"},
        TextCase{"[dos('ab')]", "abab"},                          // a registered function
        TextCase{"Pag. [Page]", "Pag. 3"},
        TextCase{"[[literal]] [['x']", "[literal] ['x']"},
        TextCase{"['It''s']", "It's"},
        TextCase{"['a]b']", "a]b"},
        TextCase{"[-7 mod 4] [7 mod -1]", "-3 0"},
        TextCase{"[LEFT('abc', 99999999999999999999)] [LEFT('abc', -5)]", "abc "}, // counts are held in range
        TextCase{"[FORMAT(2.6, 99999999999999999999)] [FORMAT(2.6, -99999999999999999999)]", "2.6000000000 3"}));

// fault is a fragment of the message, so the wording around it may change without touching the
// row.
struct BadCase {
    const char *source;
    const char *fault;
};

class BadExpressions : public testing::TestWithParam<BadCase> {};

TEST_P(BadExpressions, AreRefusedWithTheirFault)
{
    FixedScope scope;
    const BadCase c = GetParam();
    // Reading and evaluating share one try block. The scope is first handed over in evaluate, so
    // faults such as "no field Z" cannot come from the constructor, while syntax faults need no
    // scope at all.
    try {
        TextTemplate t(QString::fromUtf8(c.source));
        t.evaluate(scope);
        FAIL() << "accepted: " << c.source;
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fault))) << e.message().toStdString();
    }
}

// The two mod rows put the oversized number on the left and then on the right, so both operands
// are covered.
INSTANTIATE_TEST_SUITE_P(Expressions, BadExpressions,
    testing::Values(
        BadCase{"[oDataSet.A", "without"},
        BadCase{"[]", "empty expression"},
        BadCase{"[1 +]", "unexpected"},
        BadCase{"['abc]", "without"},
        BadCase{"[1 2]", "unexpected"},
        BadCase{"[oDataSet.Z]", "no field Z"},
        BadCase{"[Otro.A]", "no data set"},
        BadCase{"[system('rm')]", "unknown function system"}, // only registered functions run
        BadCase{"[IF(1, 2)]", "IF takes 3"},
        BadCase{"[a $ b]", "unexpected character"},
        // Integer arithmetic beyond the exact range of a number is a fault, not undefined.
        BadCase{"[99999999999999999999 mod -1]", "out of range"},
        BadCase{"[5 mod 99999999999999999999]", "out of range"}));

// Templates that would recurse without bound are refused when they are read, however long.
TEST(ExpressionDepth, DeepNestingAndLongChainsAreTemplateFaults)
{
    const QString parentheses = QString(20000, QLatin1Char('(')) + QStringLiteral("1") + QString(20000, QLatin1Char(')'));
    QStringList terms(50000, QStringLiteral("1"));
    // 50000 terms joined by plus signs contain no nesting in the text, yet the chain must be
    // refused just like the nested forms.
    const QString longSum = terms.join(QLatin1Char('+'));
    const QString negations = QString(20000, QLatin1Char('-')) + QStringLiteral("1");
    QString nots;
    for (int i = 0; i < 20000; ++i)
        nots += QStringLiteral("not ");
    nots += QStringLiteral("1");
    const QString calls = QStringLiteral("UPPER(").repeated(20000) + QStringLiteral("'a'") + QString(20000, QLatin1Char(')'));
    for (const QString &text : {parentheses, longSum, negations, nots, calls})
        EXPECT_THROW(parseExpression(text), ReportError) << text.left(20).toStdString();

    // Ordinary nesting and chains stay well inside the bound.
    FixedScope scope;
    // Together with the refusals above, this places the bound for parentheses between 100 and
    // 20000 levels, and for sums between 200 and 50000 terms.
    const QString nested = QString(100, QLatin1Char('(')) + QStringLiteral("2") + QString(100, QLatin1Char(')'));
    EXPECT_EQ(TextTemplate(QLatin1Char('[') + nested + QStringLiteral("]")).evaluate(scope), QStringLiteral("2"));
    EXPECT_EQ(TextTemplate(QStringLiteral("[") + QStringList(200, QStringLiteral("1")).join(QLatin1Char('+'))
                           + QStringLiteral("]")).evaluate(scope),
              QStringLiteral("200"));
}

TEST(Aggregates, TakeTheirArgumentsOrADataSetName)
{
    for (const char *ok : {"SUM(oDataSet.B)", "COUNT()", "COUNT(oDataSet)", "RUNSUM(oDataSet.B * 2)"}) {
        auto node = parseExpression(QString::fromLatin1(ok));
        std::vector<ExprNode *> found;
        collectAggregates(*node, found);
        EXPECT_EQ(found.size(), 1u) << ok;
    }
    // Parsing stands outside EXPECT_THROW: these texts are valid syntax, and the wrong arguments
    // must be found by collectAggregates.
    for (const char *bad : {"SUM()", "SUM(1, 2)", "COUNT(1)"}) {
        auto node = parseExpression(QString::fromLatin1(bad));
        std::vector<ExprNode *> found;
        EXPECT_THROW(collectAggregates(*node, found), ReportError) << bad;
    }
}

TEST(DisplayText, WritesNumbersDatesAndBlanks)
{
    EXPECT_EQ(displayText(QVariant(5.0)), QStringLiteral("5"));
    EXPECT_EQ(displayText(QVariant(0.25)), QStringLiteral("0.25"));
    // Day comes first: 12 August 2014 is written 12/08/2014.
    EXPECT_EQ(displayText(QVariant(QDate(2014, 8, 12))), QStringLiteral("12/08/2014"));
    EXPECT_EQ(displayText(QVariant()), QString());
    // Surrounding blanks and thousands commas are dropped before the conversion; a text that is no
    // number reads as 0 instead of raising a fault.
    EXPECT_DOUBLE_EQ(numberOf(QStringLiteral(" 1,250.5 ")), 1250.5);
    EXPECT_DOUBLE_EQ(numberOf(QStringLiteral("abc")), 0.0);
}

} // namespace
