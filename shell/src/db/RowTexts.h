#pragma once
// Rows of statement values as the client sends them: each value's UTF-8 text, one after
// the other, row after row, or NULL. Made once by whoever computes the rows and bound as
// they are, so that a bulk write of many thousand rows does not first turn every value
// into a QVariant and then every QVariant into text.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QVariantList>

#include <vector>

namespace velmor {

class RowTexts {
public:
    explicit RowTexts(int columns = 0) : m_columns(columns) {}
    // The values of rows [firstRow, firstRow + rowCount) of `values` (`columns` a row; a
    // count below 0 is every row from the first): NULL stays NULL, anything else is its
    // QVariant text.
    static RowTexts fromValues(int columns, const QVariantList &values, qsizetype firstRow = 0,
                               qsizetype rowCount = -1);

    void append(QStringView text);
    void appendUtf8(QByteArrayView text);
    void appendNull();
    // The rows of `other`, which has as many columns.
    void appendRows(const RowTexts &other);
    // Room for this many more values of about this many bytes in all.
    void reserve(qsizetype values, qsizetype bytes);

    int columns() const { return m_columns; }
    qsizetype valueCount() const { return qsizetype(m_ends.size()); }
    qsizetype rows() const { return m_columns > 0 ? valueCount() / m_columns : 0; }
    bool isEmpty() const { return m_ends.empty(); }
    bool isNull(qsizetype value) const { return value < qsizetype(m_nulls.size()) && m_nulls[std::size_t(value)]; }
    // The UTF-8 text of a value (empty for NULL).
    QByteArrayView text(qsizetype value) const;
    const char *data() const { return m_text.constData(); }
    qsizetype offset(qsizetype value) const { return value == 0 ? 0 : m_ends[std::size_t(value - 1)]; }

    RowTexts mid(qsizetype firstRow, qsizetype rowCount) const;
    // As bound values: texts as QStrings, NULL as a null QVariant.
    QVariantList toValues() const;

private:
    void ended(bool null);

    int m_columns = 0;
    QByteArray m_text;
    std::vector<qsizetype> m_ends;  // the end of each value in m_text
    std::vector<char> m_nulls;      // per value, once a NULL was appended
};

} // namespace velmor
