#pragma once
// One row of a result as TModulo::QueryEACH hands it to its reader, read in place: where
// the client gives each value as the server sent it (a MariaDB connection), a text is made
// once, straight from its bytes, and no list of values is built for the row. Each value
// reads as the rows of QuerySELECT read through valueText, valueDate and toInt, so a row
// builder gives the same values whichever way it is fed. Valid only while the reader runs.

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace velmor {

class RowValues {
public:
    // How the client gives a column's values.
    enum class Kind : quint8 { Text, Binary, Integer, Unsigned, Real, Date, DateTime };
    // A value as the client gave it, or none: the bytes of a text (UTF-8; a time of day is
    // a text, as it may pass 24 hours), of a binary value or of a number with a fraction, as
    // the client writes it; the client's 64-bit integer of a whole number; its date and
    // time structure (MYSQL_TIME) of a date.
    struct Cell {
        const char *data = nullptr;
        qsizetype length = 0;
        bool null = true;
    };

    // `count` values as bytes, each of the kind of its column.
    RowValues(const Cell *cells, const Kind *kinds, int count, qsizetype resultSize)
        : m_cells(cells), m_kinds(kinds), m_count(count), m_resultSize(resultSize)
    {
    }
    // `count` values as the driver gave them.
    RowValues(const QVariant *values, int count, qsizetype resultSize)
        : m_values(values), m_count(count), m_resultSize(resultSize)
    {
    }

    int count() const { return m_count; }
    // The rows of the whole result, or -1 when the driver does not say: a reader that keeps
    // every row makes room for them at the first.
    qsizetype resultSize() const { return m_resultSize; }

    // Each of these takes a column that the row does not have as a NULL.
    bool isNull(int column) const;
    // As valueText: texts as they are, dates as 'yyyy-MM-dd', NULL as the null text.
    QString text(int column) const;
    // As valueDate: dates as they are, texts 'yyyy-MM-dd' or 'yyyyMMdd', otherwise invalid.
    QDate date(int column) const;
    // As QVariant::toInt.
    int integer(int column) const;
    // The value as QuerySELECT gives it (integers of the client as qlonglong or qulonglong).
    QVariant value(int column) const;

private:
    bool has(int column) const { return column >= 0 && column < m_count; }

    const Cell *m_cells = nullptr;
    const Kind *m_kinds = nullptr;
    const QVariant *m_values = nullptr;
    int m_count = 0;
    qsizetype m_resultSize = -1;
};

// What a reader does with each row.
using EachRow = std::function<void(const RowValues &)>;

} // namespace velmor
