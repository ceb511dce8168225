#pragma once
// A statement of one row of placeholders ("INSERT INTO t (a, b) VALUES (?, ?)", with or
// without "ON DUPLICATE KEY UPDATE ...") made into the same statement for many rows, each
// value still a bound parameter: how bulk rows go where the source has no array binding.

#include <QString>

namespace velmor {

class MultiRowStatement {
public:
    // `statement` must hold its `columns` placeholders in the one row after VALUES, and no
    // other; otherwise the statement is not valid() and its rows go one by one.
    MultiRowStatement(const QString &statement, int columns);

    bool valid() const { return m_valid; }
    // The statement for `rows` rows (at least one).
    QString forRows(int rows) const;

private:
    QString m_head; // up to and with VALUES
    QString m_row;  // "(?, ?)"
    QString m_tail; // what follows the row
    bool m_valid = false;
};

} // namespace velmor
