/*
 * Turns template text into expression trees and computes their values against a scope that
 * supplies fields, variables, aggregates and registered functions. TextTemplate cuts a text at its
 * brackets and hands each inner part to parseExpression, where a Parser pulls tokens one by one
 * from a Lexer and builds ExprNode trees by recursive descent. Later evaluate walks a tree, and
 * displayText turns the result into text to join with the literal parts. Height is bounded while
 * parsing, because evaluate and collectAggregates recurse over the tree without a check of their
 * own.
 */
#include "Expression.h"

#include "ReportError.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>

namespace velmor::reports {

namespace {

// A default token is End with empty text. Only Number fills number, and a String token holds its
// text already unquoted.
struct Token {
    enum class Type { End, Number, String, Ident, Op } type = Type::End;
    QString text;
    double number = 0;
    int pos = 0;
};

// Gives one token per call and never steps back. Once the text is used up the position stays put,
// so each further call gives End again.
class Lexer {
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        Token t;
        t.pos = m_pos;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text.at(m_pos);
        // A dot starts a number only when a digit follows: ".5" is 0.5, while the dot in "ds.name"
        // falls through to the operators below.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            t.type = Token::Type::Number;
            t.text = m_text.mid(start, m_pos - start);
            t.number = t.text.toDouble(&ok);
            if (!ok)
                throw ReportError(QStringLiteral("bad number \"%1\"").arg(t.text));
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stands for one quote.
            ++m_pos;
            QString s;
            while (true) {
                if (m_pos >= m_text.size())
                    throw ReportError(QStringLiteral("unterminated text in \"%1\"").arg(m_text));
                const QChar d = m_text.at(m_pos++);
                // Only the kind of quote that opened the text can close it, so "it's" needs no
                // doubling.
                if (d == c) {
                    if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
                        s.append(c);
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                s.append(d);
            }
            t.type = Token::Type::String;
            t.text = s;
            return t;
        }
        // The words and, or, not and mod come out as Ident too; the parser recognises them with
        // isWord where an operator may stand.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
                ++m_pos;
            t.type = Token::Type::Ident;
            t.text = m_text.mid(start, m_pos - start);
            return t;
        }
        static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        const QString two = m_text.mid(m_pos, 2);
        t.type = Token::Type::Op;
        // Two characters are tried before one. Otherwise "a <= b" would give "<" and then "=", and
        // the comparison would find no right operand.
        if (twoChar.contains(two)) {
            t.text = two;
            m_pos += 2;
            return t;
        }
        if (QStringLiteral("+-*/&=<>(),.").contains(c)) {
            t.text = c;
            ++m_pos;
            return t;
        }
        throw ReportError(QStringLiteral("unexpected character \"%1\" in \"%2\"").arg(c).arg(m_text));
    }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

// Recursive descent with one token of lookahead in m_tok. The parse methods go from the loosest
// operator to the tightest, each calling the next: or, and, not, comparison, &, + and -, * / mod,
// unary minus, primary. So 1 + 2 * 3 becomes a sum whose right child is the product.
class Parser {
public:
    // Loads the first token at once, since the parse methods expect m_tok to hold the token they
    // must look at.
    explicit Parser(const QString &text) : m_source(text), m_lexer(text) { advance(); }

    // One level of the parser's recursion (a parenthesis, a call, a unary operator).
    class Nesting {
    public:
        // Bounds the call stack during parsing, which the tree height cannot do: "((1))" yields a
        // single node but enters parseOr three times. When this throws, the destructor does not
        // run and the count stays raised; the exception ends the whole parse, so the count is not
        // used again.
        explicit Nesting(Parser &p) : m_p(p)
        {
            if (++m_p.m_depth > kMaxExpressionDepth)
                throw ReportError(QStringLiteral("expression nested too deeply in \"%1\"").arg(m_p.m_source.left(80)));
        }
        ~Nesting() { --m_p.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_p;
    };

    std::unique_ptr<ExprNode> parseAll()
    {
        if (m_tok.type == Token::Type::End)
            throw ReportError(QStringLiteral("empty expression"));
        auto node = parseOr();
        // The grammar stops at the first token it cannot use, so without this check "a b" would
        // silently be read as just a.
        if (m_tok.type != Token::Type::End)
            throw ReportError(QStringLiteral("unexpected \"%1\" in \"%2\"").arg(m_tok.text, m_source));
        return node;
    }

private:
    void advance() { m_tok = m_lexer.next(); }
    bool isOp(const char *op) const { return m_tok.type == Token::Type::Op && m_tok.text == QLatin1String(op); }
    // Word operators match in either case, so "AND" and "and" are the same. Nodes store the
    // lower-case form, which evaluate compares exactly.
    bool isWord(const char *word) const
    {
        return m_tok.type == Token::Type::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void expectOp(const char *op)
    {
        if (!isOp(op))
            throw ReportError(QStringLiteral("\"%1\" expected in \"%2\"").arg(QLatin1String(op), m_source));
        advance();
    }

    // A node over its children; a tree higher than the bound is refused (a long chain of
    // terms builds one level per term).
    std::unique_ptr<ExprNode> withHeight(std::unique_ptr<ExprNode> n) const
    {
        // Children are finished before their parent, so their heights are final. A leaf has 1, and
        // in a + b + c the inner sum gets 2 and the outer 3. A plain chain of 256 terms therefore
        // still passes and one of 257 is refused.
        int below = 0;
        for (const auto &a : n->args)
            below = std::max(below, a->height);
        n->height = below + 1;
        if (n->height > kMaxExpressionDepth)
            throw ReportError(QStringLiteral("expression too long or nested too deeply in \"%1\"").arg(m_source.left(80)));
        return n;
    }

    // The left operand goes to args[0] and the right one to args[1]; evaluate depends on that
    // order and on there being exactly two.
    std::unique_ptr<ExprNode> binary(const QString &op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) const
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Binary;
        n->name = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return withHeight(std::move(n));
    }

    // Entered once for the whole expression and again for each parenthesis and call argument,
    // which is why nesting is counted here.
    std::unique_ptr<ExprNode> parseOr()
    {
        const Nesting level(*this);
        auto left = parseAnd();
        while (isWord("or")) {
            advance();
            left = binary(QStringLiteral("or"), std::move(left), parseAnd());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            advance();
            left = binary(QStringLiteral("and"), std::move(left), parseNot());
        }
        return left;
    }
    // Binds looser than a comparison, so "not a = b" negates the whole of a = b. The method calls
    // itself for "not not a", hence the nesting count.
    std::unique_ptr<ExprNode> parseNot()
    {
        if (isWord("not")) {
            const Nesting level(*this);
            advance();
            auto n = std::make_unique<ExprNode>();
            n->kind = ExprNode::Kind::Unary;
            n->name = QStringLiteral("not");
            n->args.push_back(parseNot());
            return withHeight(std::move(n));
        }
        return parseCompare();
    }
    // Takes at most one comparison: in "1 < 2 < 3" the second "<" is left over and parseAll
    // refuses it. The order of the operator list does not matter, since the lexer has already made
    // "<=" one token.
    std::unique_ptr<ExprNode> parseCompare()
    {
        auto left = parseConcat();
        for (const char *op : {"=", "<>", "<=", ">=", "<", ">"}) {
            if (isOp(op)) {
                advance();
                return binary(QLatin1String(op), std::move(left), parseConcat());
            }
        }
        return left;
    }
    // Looser than + and -, so "Total: " & 2 + 3 adds first and gives "Total: 5".
    std::unique_ptr<ExprNode> parseConcat()
    {
        auto left = parseAdd();
        while (isOp("&")) {
            advance();
            left = binary(QStringLiteral("&"), std::move(left), parseAdd());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseAdd()
    {
        auto left = parseMul();
        while (isOp("+") || isOp("-")) {
            const QString op = m_tok.text;
            advance();
            // The result so far becomes the left child, which makes equal operators group from the
            // left: 10 - 4 - 3 is (10 - 4) - 3 = 3. Recursing on the right side would give 9.
            left = binary(op, std::move(left), parseMul());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseMul()
    {
        auto left = parseUnary();
        while (isOp("*") || isOp("/") || isWord("mod")) {
            // "MOD" must be stored as "mod". evaluate matches operator names exactly, and an
            // unmatched one would drop through to its comparisons.
            const QString op = m_tok.text.toLower();
            advance();
            left = binary(op, std::move(left), parseUnary());
        }
        return left;
    }
    // Tighter than multiplication, so -2 * 3 is (-2) * 3. There is no unary plus; "+5" ends in the
    // error of parsePrimary.
    std::unique_ptr<ExprNode> parseUnary()
    {
        if (isOp("-")) {
            const Nesting level(*this);
            advance();
            auto n = std::make_unique<ExprNode>();
            n->kind = ExprNode::Kind::Unary;
            n->name = QStringLiteral("-");
            n->args.push_back(parseUnary());
            return withHeight(std::move(n));
        }
        return parsePrimary();
    }
    std::unique_ptr<ExprNode> parsePrimary()
    {
        // A new node is a Literal by default, so the number and text cases set only the value.
        auto n = std::make_unique<ExprNode>();
        switch (m_tok.type) {
        case Token::Type::Number:
            n->value = m_tok.number;
            advance();
            return n;
        case Token::Type::String:
            n->value = m_tok.text;
            advance();
            return n;
        case Token::Type::Ident: {
            const QString ident = m_tok.text;
            advance();
            // The token after a word decides what it is: "(" makes a call, "." a field, anything
            // else a variable. Names are not looked up here; that is left to evaluation.
            if (isOp("(")) {
                advance();
                n->kind = ExprNode::Kind::Call;
                n->name = ident;
                if (!isOp(")")) {
                    n->args.push_back(parseOr());
                    while (isOp(",")) {
                        advance();
                        n->args.push_back(parseOr());
                    }
                }
                expectOp(")");
                return withHeight(std::move(n));
            }
            if (isOp(".")) {
                advance();
                // A quoted field name lets a template reach fields that are not plain words, as in
                // ds."unit price".
                if (m_tok.type != Token::Type::Ident && m_tok.type != Token::Type::String)
                    throw ReportError(QStringLiteral("field name expected after \"%1.\"").arg(ident));
                n->kind = ExprNode::Kind::Field;
                n->dataSet = ident;
                n->name = m_tok.text;
                advance();
                return n;
            }
            n->kind = ExprNode::Kind::Variable;
            n->name = ident;
            return n;
        }
        case Token::Type::Op:
            if (isOp("(")) {
                advance();
                auto inner = parseOr();
                expectOp(")");
                // Parentheses leave no node behind; the grouping lives on in the shape of the
                // tree.
                return inner;
            }
            break;
        case Token::Type::End:
            break;
        }
        throw ReportError(QStringLiteral("unexpected \"%1\" in \"%2\"").arg(m_tok.text, m_source));
    }

    QString m_source;
    Lexer m_lexer;
    Token m_tok;
    int m_depth = 0;
};

// The largest magnitude up to which every whole number is exact in a double.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

// A whole number for integer arithmetic: the value cut towards zero, refused when it is
// not a finite number within the exact range (a conversion beyond it is undefined).
qint64 integerOf(double value, const QString &where)
{
    if (!std::isfinite(value) || std::fabs(value) > kExactIntegerLimit)
        throw ReportError(QStringLiteral("number out of range in %1").arg(where));
    return static_cast<qint64>(value);
}

// A count of characters or decimals: cut towards zero and held within 0..INT_MAX, so a
// huge count takes the whole text; not a number counts as 0.
int countOf(double value)
{
    // Negative counts must become 0 here, because QString::left returns the whole text for a
    // negative length.
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

// Expects bare digits without a sign or a point. A comma goes in wherever a multiple of three
// digits remains: for "1234567" that is before index 1 (six left) and index 4 (three left), giving
// "1,234,567".
QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits.at(i));
    }
    return out;
}

// "1,234.50" for FORMAT(1234.5, 2).
QString formatNumber(double value, int decimals)
{
    decimals = qBound(0, decimals, 10);
    // Formatted without its sign because the grouping counts characters: "-123" would come out as
    // "-,123".
    const QString fixed = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString out = groupThousands(dot < 0 ? fixed : fixed.left(dot));
    if (dot >= 0)
        out += fixed.mid(dot);
    // The sign is decided on the rounded text, so -0.004 with two decimals prints "0.00" and not
    // "-0.00".
    const bool negative = value < 0 && fixed.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + out : out;
}

// Gives -1, 0 or 1 for two numbers, otherwise the case-sensitive order of the displayed texts. The
// text "2" equals the number 2.0, since both display as "2", but the text "10" sorts before the
// number 9.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        const double x = numberOf(a), y = numberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(displayText(a), displayText(b));
}

// Runs the functions the engine itself knows, matched without regard to case. handled tells the
// caller whether the name was one of them; the returned value alone cannot, since an invalid
// QVariant may also be a real result of IF.
QVariant builtin(const QString &name, const ExprNode &node, ExpressionScope &scope, bool *handled)
{
    *handled = true;
    const QString upper = name.toUpper();
    // Evaluates an argument only when called, so a function decides which of its arguments are
    // computed at all.
    auto arg = [&](size_t i) { return i < node.args.size() ? evaluate(*node.args[i], scope) : QVariant(); };
    auto need = [&](size_t n) {
        if (node.args.size() != n)
            throw ReportError(QStringLiteral("%1 takes %2 argument(s)").arg(name).arg(n));
    };
    if (upper == QLatin1String("IF")) {
        need(3);
        // Only the chosen branch is evaluated; an error or a function call in the other one does
        // not happen.
        return truthOf(arg(0)) ? arg(1) : arg(2);
    }
    if (upper == QLatin1String("FORMAT")) {
        need(2);
        return formatNumber(numberOf(arg(0)), countOf(numberOf(arg(1))));
    }
    if (upper == QLatin1String("TRIM")) {
        need(1);
        return displayText(arg(0)).trimmed();
    }
    if (upper == QLatin1String("UPPER")) {
        need(1);
        return displayText(arg(0)).toUpper();
    }
    if (upper == QLatin1String("LEFT")) {
        need(2);
        return displayText(arg(0)).left(countOf(numberOf(arg(1))));
    }
    *handled = false;
    return {};
}

} // namespace

bool isAggregateName(const QString &name)
{
    const QString u = name.toUpper();
    return u == QLatin1String("SUM") || u == QLatin1String("COUNT") || u == QLatin1String("RUNSUM")
        || u == QLatin1String("RUNCOUNT");
}

// Checks the arguments of each aggregate it finds and adds the call to out. It looks through other
// nodes, so the SUM in IF(SUM(x) > 0, a, b) is found too. The pointers refer into the tree and
// last only as long as it does.
void collectAggregates(ExprNode &node, std::vector<ExprNode *> &out)
{
    if (node.kind == ExprNode::Kind::Call && isAggregateName(node.name)) {
        const QString u = node.name.toUpper();
        const bool sum = u == QLatin1String("SUM") || u == QLatin1String("RUNSUM");
        // SUM(expression); COUNT() or COUNT(dataSetName)
        if (sum ? node.args.size() != 1 : node.args.size() > 1)
            throw ReportError(QStringLiteral("%1 takes %2").arg(node.name, sum ? QStringLiteral("one argument")
                                                                              : QStringLiteral("at most a data set name")));
        // A bare word parses as a Variable, so COUNT(oDataSet0) passes while COUNT(a.b) or
        // COUNT(1) is refused.
        if (!sum && node.args.size() == 1 && node.args[0]->kind != ExprNode::Kind::Variable)
            throw ReportError(QStringLiteral("%1 takes a data set name").arg(node.name));
        out.push_back(&node);
        return; // an aggregate inside an aggregate's argument is not allowed
    }
    for (auto &a : node.args)
        collectAggregates(*a, out);
}

std::unique_ptr<ExprNode> parseExpression(const QString &text)
{
    return Parser(text).parseAll();
}

// Goes by the stored type and not by the content: the text "12" is not a number here, and neither
// is a bool. The + operator and compareValues choose between arithmetic and text on this answer.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

double numberOf(const QVariant &value)
{
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    bool ok = false;
    QString text = value.toString().trimmed();
    // Commas count as thousands separators, so a text made by FORMAT such as "1,234.50" reads back
    // as 1234.5.
    text.remove(QLatin1Char(','));
    const double d = text.toDouble(&ok);
    return ok ? d : 0.0;
}

bool truthOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    const QString t = value.toString().trimmed();
    // Blank text, "0" and "false" in any case are false; other text is true, including "0.00".
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole values print without a point. The finite check and the 1e15 bound come first
        // because converting a double outside the qint64 range is undefined.
        if (std::isfinite(d) && std::fabs(d) < 1e15 && d == std::floor(d))
            return QString::number(static_cast<qint64>(d));
        QString s = QString::number(d, 'f', 6);
        // Strips "2.500000" to "2.5". The point stops the loop, so zeros of the whole part
        // survive: "1000000000000000.000000" loses only its decimals and then the point.
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

// Recurses over the tree and relies on the parser's shapes: a Unary node has one child and a
// Binary node two. Depth is not checked here, as the parser has already bounded it.
QVariant evaluate(const ExprNode &node, ExpressionScope &scope)
{
    switch (node.kind) {
    case ExprNode::Kind::Literal:
        return node.value;
    case ExprNode::Kind::Field:
        return scope.field(node);
    case ExprNode::Kind::Variable:
        return scope.variable(node.name);
    case ExprNode::Kind::Call: {
        // Aggregates come before the built-in functions, and those before registered ones, so a
        // registered function named like either is not reached. The scope gets the call node
        // itself, with its arguments not yet evaluated.
        if (isAggregateName(node.name))
            return scope.aggregate(node);
        bool handled = false;
        QVariant v = builtin(node.name, node, scope, &handled);
        if (handled)
            return v;
        // Unlike the arguments of IF, those of a registered function are all evaluated, from left
        // to right, before the call.
        QVariantList args;
        for (const auto &a : node.args)
            args.append(evaluate(*a, scope));
        return scope.callFunction(node.name, args);
    }
    case ExprNode::Kind::Unary: {
        const QVariant a = evaluate(*node.args[0], scope);
        if (node.name == QLatin1String("-"))
            return -numberOf(a);
        return !truthOf(a);
    }
    case ExprNode::Kind::Binary: {
        const QString &op = node.name;
        // The right side is evaluated only when the left one has not settled the result, so both
        // word operators are handled before the operands are computed below.
        if (op == QLatin1String("and"))
            return truthOf(evaluate(*node.args[0], scope)) && truthOf(evaluate(*node.args[1], scope));
        if (op == QLatin1String("or"))
            return truthOf(evaluate(*node.args[0], scope)) || truthOf(evaluate(*node.args[1], scope));
        const QVariant a = evaluate(*node.args[0], scope);
        const QVariant b = evaluate(*node.args[1], scope);
        if (op == QLatin1String("&"))
            return displayText(a) + displayText(b);
        // Adds only when both sides are numbers by type: 1 + 2 is 3, but the text "1" + 2 is "12".
        // The other arithmetic operators read text as numbers, so "5" - 2 is 3.
        if (op == QLatin1String("+")) {
            if (isNumber(a) && isNumber(b))
                return numberOf(a) + numberOf(b);
            return displayText(a) + displayText(b);
        }
        if (op == QLatin1String("-"))
            return numberOf(a) - numberOf(b);
        if (op == QLatin1String("*"))
            return numberOf(a) * numberOf(b);
        if (op == QLatin1String("/")) {
            const double d = numberOf(b);
            return d == 0 ? 0.0 : numberOf(a) / d; // division by zero yields 0, as elsewhere in the system
        }
        if (op == QLatin1String("mod")) {
            // Both operands lose their fraction first: 7.9 mod 3 is 1. The result takes the sign
            // of the left side, so -7 mod 3 is -1. An operand out of range is refused even when
            // the divisor is 0.
            const qint64 d = integerOf(numberOf(b), QStringLiteral("mod"));
            const qint64 n = integerOf(numberOf(a), QStringLiteral("mod"));
            return d == 0 ? 0.0 : static_cast<double>(n % d); // both within 2^53: no overflow
        }
        const int c = compareValues(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }
    }
    return {};
}

// Splits the source into literal and expression segments in their original order and parses each
// expression at once, so a syntax error stops construction.
TextTemplate::TextTemplate(const QString &source) : m_source(source)
{
    QString literal;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('[')) {
            if (i + 1 < source.size() && source.at(i + 1) == QLatin1Char('[')) {
                literal.append(c);
                i += 2;
                continue;
            }
            // The expression ends at the first "]" outside quotes.
            qsizetype j = i + 1;
            // Holds the quote that is open, or null outside quotes, so the "]" in [IF(a, "]", b)]
            // does not end the expression. A doubled quote closes and reopens at once, which
            // leaves the state right.
            QChar quote;
            while (j < source.size()) {
                const QChar d = source.at(j);
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                    quote = d;
                } else if (d == QLatin1Char(']')) {
                    break;
                }
                ++j;
            }
            if (j >= source.size())
                throw ReportError(QStringLiteral("\"[\" without \"]\" in \"%1\"").arg(source));
            if (!literal.isEmpty()) {
                m_segments.push_back({literal, nullptr});
                literal.clear();
            }
            // For "[a.b]" at i = 0, j is 4 and the three characters between are parsed. The shared
            // pointer means that copies of a template use the same tree.
            m_segments.push_back({QString(), std::shared_ptr<ExprNode>(parseExpression(source.mid(i + 1, j - i - 1)))});
            i = j + 1;
            continue;
        }
        // Outside an expression "]]" gives one "]"; a single "]" is kept as it is.
        if (c == QLatin1Char(']') && i + 1 < source.size() && source.at(i + 1) == QLatin1Char(']')) {
            literal.append(c);
            i += 2;
            continue;
        }
        literal.append(c);
        ++i;
    }
    if (!literal.isEmpty())
        m_segments.push_back({literal, nullptr});
}

QString TextTemplate::evaluate(ExpressionScope &scope) const
{
    if (m_segments.size() == 1 && !m_segments.front().expr)
        return m_segments.front().text;
    QString out;
    // The full name is needed because the member evaluate hides the free function. An expression
    // without a value adds no text.
    for (const Segment &s : m_segments)
        out += s.expr ? displayText(velmor::reports::evaluate(*s.expr, scope)) : s.text;
    return out;
}

// Also true for an empty template, which has no segments.
bool TextTemplate::isConstant() const
{
    for (const Segment &s : m_segments)
        if (s.expr)
            return false;
    return true;
}

// Gives the root of each tree in text order. The template keeps ownership, and a change made
// through a pointer is seen by later evaluations.
std::vector<ExprNode *> TextTemplate::expressions()
{
    std::vector<ExprNode *> out;
    for (Segment &s : m_segments)
        if (s.expr)
            out.push_back(s.expr.get());
    return out;
}

} // namespace velmor::reports
