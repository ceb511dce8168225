/*
 * Converts single values of a row that comes either as driver QVariants or as raw client cells,
 * whose column kind says how to read their bytes. The typed readers rule out a missing column,
 * then use the QVariants if present, then check for a NULL cell. Kinds with a direct conversion
 * skip the QVariant; the others go through value() and the shared conversions, so both sources
 * follow the same rules.
 */
#include "RowValues.h"

#include "worktables/RowFields.h"

#include <QByteArray>
#include <QDateTime>
#include <QTime>

#include <mysql.h>

#include <cstring>

namespace velmor {

namespace {

// Copied because a char pointer promises no alignment for T. The cell's length is not consulted:
// data must hold sizeof(T) bytes.
template <class T>
T numberOf(const RowValues::Cell &cell)
{
    T v{};
    std::memcpy(&v, cell.data, sizeof v);
    return v;
}

// Only for Date and DateTime cells, whose data points at a MYSQL_TIME; the reference lasts as long
// as that buffer.
const MYSQL_TIME &timeOf(const RowValues::Cell &cell)
{
    return *reinterpret_cast<const MYSQL_TIME *>(cell.data);
}

// A zero date (0, 0, 0) comes out as an invalid QDate.
QDate dateOf(const MYSQL_TIME &t)
{
    return QDate(int(t.year), int(t.month), int(t.day));
}

// second_part counts microseconds and QTime takes milliseconds: 123456 becomes 123.
QTime clockOf(const MYSQL_TIME &t)
{
    return QTime(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000));
}

} // namespace

bool RowValues::isNull(int column) const
{
    if (!has(column))
        return true;
    if (m_values) {
        const QVariant &v = m_values[column];
        return !v.isValid() || v.isNull();
    }
    return m_cells[column].null;
}

QString RowValues::text(int column) const
{
    if (!has(column))
        return QString();
    if (m_values)
        return valueText(m_values[column]);
    const Cell &cell = m_cells[column];
    if (cell.null)
        return QString();
    // Decoded straight from the buffer; numbers and dates take the longer way, to be formatted by
    // valueText.
    if (m_kinds[column] == Kind::Text)
        return QString::fromUtf8(cell.data, cell.length);
    return valueText(value(column));
}

QDate RowValues::date(int column) const
{
    if (!has(column))
        return QDate();
    if (m_values)
        return valueDate(m_values[column]);
    const Cell &cell = m_cells[column];
    if (cell.null)
        return QDate();
    // A DateTime cell is not taken here but goes through value() and valueDate.
    if (m_kinds[column] == Kind::Date)
        return dateOf(timeOf(cell));
    return valueDate(value(column));
}

int RowValues::integer(int column) const
{
    if (!has(column))
        return 0;
    if (m_values)
        return m_values[column].toInt();
    const Cell &cell = m_cells[column];
    if (cell.null)
        return 0;
    // QVariant does the narrowing, so a number beyond int is treated as in the driver's values.
    if (m_kinds[column] == Kind::Integer)
        return QVariant(numberOf<qlonglong>(cell)).toInt();
    return value(column).toInt();
}

QVariant RowValues::value(int column) const
{
    if (!has(column))
        return QVariant();
    if (m_values)
        return m_values[column];
    const Cell &cell = m_cells[column];
    const Kind kind = m_kinds[column];
    if (cell.null) {
        // A NULL keeps its column's type, so typeId() still tells a NULL date from a NULL text.
        switch (kind) {
        case Kind::Text: return QVariant(QMetaType::fromType<QString>());
        case Kind::Binary: return QVariant(QMetaType::fromType<QByteArray>());
        case Kind::Integer: return QVariant(QMetaType::fromType<qlonglong>());
        case Kind::Unsigned: return QVariant(QMetaType::fromType<qulonglong>());
        case Kind::Real: return QVariant(QMetaType::fromType<double>());
        case Kind::Date: return QVariant(QMetaType::fromType<QDate>());
        case Kind::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
        }
        return QVariant();
    }
    switch (kind) {
    case Kind::Text: return QString::fromUtf8(cell.data, cell.length);
    case Kind::Binary: return QByteArray(cell.data, cell.length);
    case Kind::Integer: return numberOf<qlonglong>(cell);
    case Kind::Unsigned: return numberOf<qulonglong>(cell);
    // The number arrives as characters: "12.50" gives 12.5, with a decimal point whatever the
    // locale.
    case Kind::Real: return QString::fromLatin1(cell.data, cell.length).toDouble();
    case Kind::Date: return dateOf(timeOf(cell));
    // MYSQL_TIME's fields are taken as local time, this constructor's default.
    case Kind::DateTime: return QDateTime(dateOf(timeOf(cell)), clockOf(timeOf(cell)));
    }
    return QVariant();
}

} // namespace velmor
