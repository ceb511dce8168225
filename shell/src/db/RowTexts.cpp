/*
 * Packs rows of values into one UTF-8 byte array and a list of running end offsets, so that a
 * value is the slice between the end before it and its own. The append methods add bytes and then
 * close the value through ended(), which records the offset. Joining and slicing rebase those
 * offsets, and toValues() turns the rows back into QVariants. An empty flag vector reads as no
 * NULL at all.
 */
#include "RowTexts.h"

#include <QStringEncoder>

#include <algorithm>

namespace velmor {

RowTexts RowTexts::fromValues(int columns, const QVariantList &values, qsizetype firstRow, qsizetype rowCount)
{
    RowTexts out(columns);
    if (columns <= 0)
        return out;
    // Whole rows only: 7 values in 3 columns count as 2 rows, and the last value is left out.
    const qsizetype rows = values.size() / columns;
    firstRow = std::clamp<qsizetype>(firstRow, 0, rows);
    // A negative or too large count means the rest: from row 1 of 3, a count of 5 becomes 2.
    if (rowCount < 0 || firstRow + rowCount > rows)
        rowCount = rows - firstRow;
    out.reserve(rowCount * columns, rowCount * columns * 4);
    for (qsizetype i = firstRow * columns; i < (firstRow + rowCount) * columns; ++i) {
        const QVariant &v = values.at(i);
        // A QString is read where the QVariant holds it; only other types pay for a toString().
        if (v.isNull())
            out.appendNull();
        else if (v.typeId() == QMetaType::QString)
            out.append(*static_cast<const QString *>(v.constData()));
        else
            out.append(v.toString());
    }
    return out;
}

void RowTexts::append(QStringView text)
{
    const qsizetype at = m_text.size();
    // Pure ASCII takes one byte per character, so the size is known exactly and no encoder is
    // needed.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        m_text.resize(at + text.size());
        char *out = m_text.data() + at;
        for (QChar c : text)
            *out++ = char(c.unicode());
    } else {
        QStringEncoder toUtf8(QStringEncoder::Utf8);
        // requiredSpace() is an upper bound: the array grows to it, is filled, then is cut back to
        // the bytes written.
        m_text.resize(at + toUtf8.requiredSpace(text.size()));
        char *end = toUtf8.appendToBuffer(m_text.data() + at, text);
        m_text.resize(end - m_text.constData());
    }
    ended(false);
}

void RowTexts::appendUtf8(QByteArrayView text)
{
    m_text.append(text);
    ended(false);
}

void RowTexts::appendNull()
{
    if (m_nulls.empty())
        m_nulls.assign(m_ends.size(), 0);
    ended(true);
}

void RowTexts::ended(bool null)
{
    m_ends.push_back(m_text.size());
    if (!m_nulls.empty())
        m_nulls.push_back(null ? 1 : 0);
}

void RowTexts::appendRows(const RowTexts &other)
{
    const qsizetype base = m_text.size();
    const std::size_t before = m_ends.size();
    m_text.append(other.m_text);
    // The ends of `other` count from its own start: after 10 bytes here, its end 4 becomes 14.
    for (qsizetype end : other.m_ends)
        m_ends.push_back(base + end);
    if (!other.m_nulls.empty() || !m_nulls.empty()) {
        // Once either side has flags, the side without them gets zeros.
        m_nulls.resize(before, 0);
        if (other.m_nulls.empty())
            m_nulls.resize(m_ends.size(), 0);
        else
            m_nulls.insert(m_nulls.end(), other.m_nulls.begin(), other.m_nulls.end());
    }
}

void RowTexts::reserve(qsizetype values, qsizetype bytes)
{
    m_ends.reserve(m_ends.size() + std::size_t(values));
    m_text.reserve(m_text.size() + bytes);
}

QByteArrayView RowTexts::text(qsizetype value) const
{
    // The view points into m_text, so a later append can invalidate it. The index is not checked.
    const qsizetype from = offset(value);
    return QByteArrayView(m_text.constData() + from, m_ends[std::size_t(value)] - from);
}

RowTexts RowTexts::mid(qsizetype firstRow, qsizetype rowCount) const
{
    RowTexts out(m_columns);
    const qsizetype rowsHere = rows();
    firstRow = std::clamp<qsizetype>(firstRow, 0, rowsHere);
    // Unlike in fromValues, a negative count gives no rows here.
    rowCount = std::clamp<qsizetype>(rowCount, 0, rowsHere - firstRow);
    const qsizetype first = firstRow * m_columns;
    const qsizetype end = first + rowCount * m_columns;
    // Also keeps end - 1 below from becoming -1.
    if (first == end)
        return out;
    // With ends 3, 5, 9, taking the last two values gives base 3 and ends 2, 6.
    const qsizetype base = offset(first);
    out.m_text = m_text.mid(base, m_ends[std::size_t(end - 1)] - base);
    out.m_ends.reserve(std::size_t(end - first));
    for (qsizetype i = first; i < end; ++i)
        out.m_ends.push_back(m_ends[std::size_t(i)] - base);
    if (!m_nulls.empty())
        out.m_nulls.assign(m_nulls.begin() + first, m_nulls.begin() + end);
    return out;
}

QVariantList RowTexts::toValues() const
{
    QVariantList out;
    out.reserve(valueCount());
    // NULL and empty text are both empty slices; only the flag tells them apart.
    for (qsizetype i = 0; i < valueCount(); ++i)
        out.append(isNull(i) ? QVariant() : QVariant(QString::fromUtf8(text(i))));
    return out;
}

} // namespace velmor
