/*
 * Splits a one-row statement into head, row and tail around the parentheses after VALUES, and
 * joins them again with the row repeated. The constructor does the split, stepping over quoted
 * text, and sets m_valid once every check has passed. forRows() relies on that split and does not
 * check it, so valid() has to be asked first.
 */
#include "MultiRowStatement.h"

namespace velmor {

namespace {

// The position after the quoted text that starts at `at` (a quote, a double quote or a
// backtick), or the end of the text.
qsizetype afterQuoted(const QString &s, qsizetype at)
{
    const QChar quote = s.at(at);
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        // A backslash takes the next character with it, so \' does not end the text; between
        // backticks it is an ordinary character.
        if (s.at(i) == QLatin1Char('\\') && quote != QLatin1Char('`')) {
            ++i;
            continue;
        }
        if (s.at(i) == quote) {
            if (i + 1 < s.size() && s.at(i + 1) == quote) { // a doubled quote stands for itself
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The placeholders of s[from, to) outside quoted texts.
int placeholdersIn(const QString &s, qsizetype from, qsizetype to)
{
    int n = 0;
    for (qsizetype i = from; i < to;) {
        if (isQuote(s.at(i))) {
            i = afterQuoted(s, i);
            continue;
        }
        if (s.at(i) == QLatin1Char('?'))
            ++n;
        ++i;
    }
    return n;
}

} // namespace

MultiRowStatement::MultiRowStatement(const QString &statement, int columns)
{
    if (columns <= 0)
        return;
    // The keyword VALUES outside quoted texts.
    qsizetype values = -1;
    for (qsizetype i = 0; i < statement.size() && values < 0;) {
        if (isQuote(statement.at(i))) {
            i = afterQuoted(statement, i);
            continue;
        }
        // Matches the whole word only: old_values and values_old are passed over. The first match
        // ends the search.
        if ((i == 0 || !isWordChar(statement.at(i - 1)))
            && statement.mid(i, 6).compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0
            && (i + 6 >= statement.size() || !isWordChar(statement.at(i + 6))))
            values = i;
        ++i;
    }
    if (values < 0)
        return;
    qsizetype open = values + 6;
    while (open < statement.size() && statement.at(open).isSpace())
        ++open;
    if (open >= statement.size() || statement.at(open) != QLatin1Char('('))
        return;
    // The row's closing parenthesis.
    int depth = 0;
    qsizetype close = -1;
    // Depth finds the parenthesis that ends the row, not one of a call inside it: in "(?,
    // IFNULL(?, 0))" it goes 1, 2, 1, 0 and `close` is the last character.
    for (qsizetype i = open; i < statement.size() && close < 0;) {
        const QChar c = statement.at(i);
        if (isQuote(c)) {
            i = afterQuoted(statement, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            close = i;
        ++i;
    }
    // The first count shows that the row holds every placeholder, the second that none stands
    // elsewhere. "VALUES (?, ?) ON DUPLICATE KEY UPDATE a = ?" with two columns counts 2 and then
    // 3, so it stays invalid.
    if (close < 0 || placeholdersIn(statement, open, close + 1) != columns
        || placeholdersIn(statement, 0, statement.size()) != columns)
        return;
    m_head = statement.left(open);
    m_row = statement.mid(open, close + 1 - open);
    m_tail = statement.mid(close + 1);
    m_valid = true;
}

QString MultiRowStatement::forRows(int rows) const
{
    QString out;
    // Counts one comma per row, one more than is written: three rows of "(?, ?)" reserve 21
    // characters and use 20.
    out.reserve(m_head.size() + qsizetype(rows) * (m_row.size() + 1) + m_tail.size());
    out += m_head;
    for (int r = 0; r < rows; ++r) {
        if (r)
            out += QLatin1Char(',');
        out += m_row;
    }
    out += m_tail;
    return out;
}

} // namespace velmor
