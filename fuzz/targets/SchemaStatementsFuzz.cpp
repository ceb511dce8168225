// The statements the structure check writes for a table an existing database reports: the
// table (chosen by the first byte) comes back from the server with the name, the column
// types, NULL rules and defaults of the input (texts separated by 0x1F, a choice byte
// before each column), and the check's ALTER TABLE statements are read as the server
// would: one statement, every literal and name closed, and every clause one the check
// means (ADD COLUMN, MODIFY COLUMN, DROP/ADD PRIMARY KEY) with, after "default", one value
// only: a quoted literal, a number, NULL or a bare server expression such as
// current_timestamp().

#include "FuzzTarget.h"
#include "SchemaRegistry.h"
#include "TablePlan.h"

#include <QList>
#include <QVariant>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace velmor::schema;

struct Token {
    enum Kind { Word, Name, Text, Number, Symbol } kind;
    QString text;
};

[[noreturn]] void fault(const char *what, const QString &statement)
{
    std::fprintf(stderr, "%s:\n%s\n", what, qPrintable(statement));
    std::abort();
}

// The statement's tokens as the server splits them; an unclosed literal or name, a second
// statement or a comment is a fault.
QList<Token> tokens(const QString &sql)
{
    QList<Token> out;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= sql.size())
                    fault("an unclosed literal or name", sql);
                if (c != QLatin1Char('`') && sql.at(j) == QLatin1Char('\\') && j + 1 < sql.size()) {
                    text += sql.at(++j);
                    continue;
                }
                if (sql.at(j) == c) {
                    if (j + 1 < sql.size() && sql.at(j + 1) == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql.at(j);
            }
            out.append({c == QLatin1Char('`') ? Token::Name : Token::Text, text});
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1).isDigit())) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isDigit() || sql.at(j) == QLatin1Char('.')))
                ++j;
            out.append({Token::Number, sql.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            out.append({Token::Word, sql.mid(i, j - i).toUpper()});
            i = j;
        } else {
            if (c == QLatin1Char(';'))
                fault("a second statement", sql);
            if (c == QLatin1Char('#') || sql.mid(i, 2) == QLatin1String("--") || sql.mid(i, 2) == QLatin1String("/*"))
                fault("a comment", sql);
            out.append({Token::Symbol, QString(c)});
            ++i;
        }
    }
    return out;
}

bool isWord(const QList<Token> &t, qsizetype at, const char *word)
{
    return at < t.size() && t.at(at).kind == Token::Word && t.at(at).text == QLatin1String(word);
}

bool isSymbol(const QList<Token> &t, qsizetype at, char symbol)
{
    return at < t.size() && t.at(at).kind == Token::Symbol && t.at(at).text == QLatin1Char(symbol);
}

// The clauses of "ALTER TABLE `name` clause, clause ...", split at the commas outside
// parentheses.
QList<QList<Token>> clauses(const QList<Token> &t, const QString &sql)
{
    if (!isWord(t, 0, "ALTER") || !isWord(t, 1, "TABLE") || t.size() < 4 || t.at(2).kind != Token::Name)
        fault("not one ALTER TABLE of a named table", sql);
    QList<QList<Token>> out{QList<Token>()};
    int depth = 0;
    for (qsizetype i = 3; i < t.size(); ++i) {
        if (isSymbol(t, i, '('))
            ++depth;
        if (isSymbol(t, i, ')') && --depth < 0)
            fault("a parenthesis closed twice", sql);
        if (depth == 0 && isSymbol(t, i, ',')) {
            out.append(QList<Token>());
            continue;
        }
        out.last().append(t.at(i));
    }
    if (depth != 0)
        fault("an unclosed parenthesis", sql);
    return out;
}

// A column clause: `name` type NULL|NOT NULL [default value] [FIRST|AFTER `name`].
void checkColumnClause(const QList<Token> &c, const QString &sql)
{
    qsizetype at = 2;
    if (at >= c.size() || c.at(at).kind != Token::Name)
        fault("a column clause without its column", sql);
    ++at;
    while (at < c.size() && !isWord(c, at, "NULL") && !isWord(c, at, "NOT"))
        ++at; // the type, from the registry
    if (isWord(c, at, "NOT"))
        ++at;
    if (!isWord(c, at, "NULL"))
        fault("a column clause without its NULL rule", sql);
    ++at;
    if (isWord(c, at, "DEFAULT")) {
        ++at;
        if (at >= c.size())
            fault("a default without a value", sql);
        const Token &value = c.at(at++);
        if (value.kind == Token::Word && value.text != QLatin1String("NULL")) {
            // A server expression: a bare word, or a call with at most a number inside.
            if (isSymbol(c, at, '(')) {
                ++at;
                if (at < c.size() && c.at(at).kind == Token::Number)
                    ++at;
                if (!isSymbol(c, at, ')'))
                    fault("a default expression with more than a number inside", sql);
                ++at;
            }
        } else if (value.kind != Token::Text && value.kind != Token::Number && value.kind != Token::Word) {
            fault("a default that is no value", sql);
        }
    }
    if (isWord(c, at, "FIRST")) {
        ++at;
    } else if (isWord(c, at, "AFTER")) {
        if (at + 1 >= c.size() || c.at(at + 1).kind != Token::Name)
            fault("AFTER without a column", sql);
        at += 2;
    }
    if (at != c.size())
        fault("a column clause with more than its definition", sql);
}

void checkStatement(const QString &sql)
{
    if (sql.isEmpty())
        return;
    for (const QList<Token> &c : clauses(tokens(sql), sql)) {
        if ((isWord(c, 0, "ADD") || isWord(c, 0, "MODIFY")) && isWord(c, 1, "COLUMN"))
            checkColumnClause(c, sql);
        else if (isWord(c, 0, "DROP") && isWord(c, 1, "PRIMARY") && isWord(c, 2, "KEY") && c.size() == 3)
            continue;
        else if (isWord(c, 0, "ADD") && isWord(c, 1, "PRIMARY") && isWord(c, 2, "KEY") && isSymbol(c, 3, '(') &&
                 isSymbol(c, c.size() - 1, ')'))
            continue;
        else
            fault("a clause the check does not mean", sql);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    velmor::fuzz::FuzzInput input(data, size);
    const std::vector<TableSpec> &tables = schemaTables();
    const TableSpec &spec = tables.at(input.byte() % tables.size());
    const std::vector<const ColumnSpec *> columns = spec.checkedColumns();
    std::vector<std::uint8_t> choices;
    for (std::size_t i = 0; i < columns.size() + 1; ++i)
        choices.push_back(input.byte());
    QList<QString> texts;
    for (const QByteArray &part : input.restBytes().split('\x1f'))
        texts.append(QString::fromUtf8(part));
    qsizetype next = 0;
    const auto text = [&texts, &next] { return next < texts.size() ? texts.at(next++) : QString(); };

    ExistingTable existing;
    existing.name = text();
    if (existing.name.isEmpty())
        existing.name = spec.tableName();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::uint8_t choice = choices.at(i);
        if (choice % 4 == 0)
            continue; // the column is missing
        ExistingColumn column;
        column.name = columns.at(i)->columnName();
        column.type = choice % 4 == 1 ? columns.at(i)->typeIn(Shape::Current) : text();
        column.nullable = (choice & 4) != 0;
        column.defaultSql = defaultSqlFromServer(choice & 8 ? QVariant() : QVariant(text()));
        existing.columns.append(column);
    }
    switch (choices.back() % 3) {
    case 0: existing.primaryKey = spec.primaryKey(Shape::Current); break;
    case 1: break; // no key
    default: existing.primaryKey = {text(), text()}; break;
    }
    const TablePlan plan = planTable(spec, existing);
    checkStatement(alterColumnsStatement(plan.table, plan.changes));
    checkStatement(alterKeyStatement(plan));
    return 0;
}
