/*
 * Runs one prepared statement through the MySQL client library and hands each result row to a
 * callback. Parameters are bound from ParameterBinds, and the result is stored on the client and
 * fetched row by row into the one set of buffers in ResultBuffers, which grow when a value does
 * not fit. Both classes give the library pointers into their own vectors, so they must outlive the
 * calls that use them and must not be copied. The order prepare, bind, execute, bind result,
 * store, fetch is required by the library.
 */
#include "RowReader.h"

#include "BoundValue.h"
#include "ClientConnection.h"

#include <QDateTime>
#include <QTime>

#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmor {

namespace {

// A text column's buffer holds this much at first; a longer value makes it grow.
constexpr unsigned long kLargestFirstBuffer = 4096;
// Room for any number the client writes.
constexpr unsigned long kShortestBuffer = 64;
// The character set number of binary strings.
constexpr unsigned int kBinary = 63;

// Closes the statement when it goes.
struct StatementHandle {
    // May be null when mysql_stmt_init failed. Holding it here closes the statement on every early
    // return of readEveryRow.
    MYSQL_STMT *stmt;
    ~StatementHandle()
    {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

// Whether the value goes to the server as NULL: no value, or an empty date or text, as
// the Qt drivers send them.
bool sentAsNull(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    case QMetaType::QDateTime: return v.toDateTime().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QString: return v.toString().isNull();
    default: return false;
    }
}

MYSQL_TIME timeStruct(const QDate &d, const QTime &t, enum_mysql_timestamp_type type)
{
    MYSQL_TIME m;
    std::memset(&m, 0, sizeof m);
    // An invalid date or time leaves its fields at the zeros set above, which is how a pure date
    // or a pure time is built from the same function.
    if (d.isValid()) {
        m.year = unsigned(d.year());
        m.month = unsigned(d.month());
        m.day = unsigned(d.day());
    }
    if (t.isValid()) {
        m.hour = unsigned(t.hour());
        m.minute = unsigned(t.minute());
        m.second = unsigned(t.second());
        // The client counts microseconds: 250 ms becomes 250000.
        m.second_part = static_cast<unsigned long>(t.msec()) * 1000;
    }
    m.time_type = type;
    return m;
}

// The statement's values, each bound as what it is (texts as UTF-8).
class ParameterBinds {
public:
    // Every vector gets its final size before the first bind, because the binds keep addresses of
    // elements and a later reallocation would leave them dangling.
    explicit ParameterBinds(const QVariantList &params)
        : m_binds(std::size_t(params.size())), m_texts(std::size_t(params.size())),
          m_numbers(std::size_t(params.size())), m_times(std::size_t(params.size())),
          m_lengths(std::size_t(params.size()))
    {
        for (qsizetype i = 0; i < params.size(); ++i)
            bind(std::size_t(i), boundValue(params.at(i)));
    }
    MYSQL_BIND *binds() { return m_binds.data(); }

private:
    void bind(std::size_t i, const QVariant &v)
    {
        MYSQL_BIND &b = m_binds[i];
        // Fields not set below must be zero, since the client reads the whole structure.
        std::memset(&b, 0, sizeof b);
        if (sentAsNull(v)) {
            // A NULL needs no buffer, so the slots for this index stay unused.
            b.buffer_type = MYSQL_TYPE_NULL;
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
            number(b, i, v.toLongLong(), MYSQL_TYPE_LONGLONG, false);
            return;
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            qlonglong s;
            // Copies the bits rather than converting: 18446744073709551615 is stored as -1, and
            // the unsigned flag makes the client read it back as the large value.
            std::memcpy(&s, &u, sizeof s);
            number(b, i, s, MYSQL_TYPE_LONGLONG, true);
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            qlonglong s;
            // The same 64-bit slot carries the double's bit pattern; MYSQL_TYPE_DOUBLE tells the
            // client to read it as a double, so a numeric conversion here would send a wrong
            // value.
            std::memcpy(&s, &d, sizeof s);
            number(b, i, s, MYSQL_TYPE_DOUBLE, false);
            return;
        }
        case QMetaType::QDate:
            time(b, i, timeStruct(v.toDate(), QTime(), MYSQL_TIMESTAMP_DATE), MYSQL_TYPE_DATE);
            return;
        case QMetaType::QTime:
            time(b, i, timeStruct(QDate(), v.toTime(), MYSQL_TIMESTAMP_TIME), MYSQL_TYPE_TIME);
            return;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            time(b, i, timeStruct(dt.date(), dt.time(), MYSQL_TIMESTAMP_DATETIME), MYSQL_TYPE_DATETIME);
            return;
        }
        case QMetaType::QByteArray:
            bytes(b, i, v.toByteArray(), MYSQL_TYPE_BLOB);
            return;
        default:
            // Types without a case of their own go as their text form, along with the strings
            // themselves.
            bytes(b, i, v.toString().toUtf8(), MYSQL_TYPE_STRING);
            return;
        }
    }
    void number(MYSQL_BIND &b, std::size_t i, qlonglong bits, enum_field_types type, bool isUnsigned)
    {
        m_numbers[i] = bits;
        b.buffer_type = type;
        b.buffer = &m_numbers[i];
        b.is_unsigned = isUnsigned;
    }
    void time(MYSQL_BIND &b, std::size_t i, const MYSQL_TIME &t, enum_field_types type)
    {
        m_times[i] = t;
        b.buffer_type = type;
        b.buffer = &m_times[i];
        b.buffer_length = sizeof(MYSQL_TIME);
    }
    void bytes(MYSQL_BIND &b, std::size_t i, const QByteArray &data, enum_field_types type)
    {
        // The array is kept as a member so that its bytes live until the statement has run; the
        // data passed in is often a temporary.
        m_texts[i] = data;
        m_lengths[i] = static_cast<unsigned long>(data.size());
        b.buffer_type = type;
        b.buffer = const_cast<char *>(m_texts[i].constData());
        b.buffer_length = m_lengths[i];
        b.length = &m_lengths[i];
    }

    std::vector<MYSQL_BIND> m_binds;
    std::vector<QByteArray> m_texts;
    std::vector<qlonglong> m_numbers;
    std::vector<MYSQL_TIME> m_times;
    std::vector<unsigned long> m_lengths;
};

// The kind chosen here sets both the buffer's layout in ResultBuffers and how row() reports a
// cell's length, so a new kind has to be handled in both places.
RowValues::Kind kindOf(const MYSQL_FIELD &f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return (f.flags & UNSIGNED_FLAG) ? RowValues::Kind::Unsigned : RowValues::Kind::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return RowValues::Kind::Real;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return RowValues::Kind::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return RowValues::Kind::DateTime;
    case MYSQL_TYPE_TIME: // the Qt drivers give it as text: it may pass 24 hours
        return RowValues::Kind::Text;
    case MYSQL_TYPE_BIT:
        return RowValues::Kind::Binary;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
        // Binary and text columns share these type codes, and only the character set number
        // separates a BLOB from a TEXT.
        return f.charsetnr == kBinary ? RowValues::Kind::Binary : RowValues::Kind::Text;
    default:
        return RowValues::Kind::Text;
    }
}

// The buffers every row of the result is fetched into: a 64-bit number for whole numbers,
// a date and time structure for dates, bytes for the others.
class ResultBuffers {
public:
    // Takes what it needs from the field descriptions during construction and keeps no pointer to
    // them, so the metadata may be freed afterwards.
    ResultBuffers(MYSQL_FIELD *fields, unsigned int count)
        : m_binds(count), m_kinds(count), m_buffers(count), m_lengths(count), m_nulls(count), m_errors(count),
          m_cells(count)
    {
        for (unsigned int c = 0; c < count; ++c) {
            const MYSQL_FIELD &f = fields[c];
            const RowValues::Kind kind = kindOf(f);
            m_kinds[c] = kind;
            MYSQL_BIND &b = m_binds[c];
            std::memset(&b, 0, sizeof b);
            switch (kind) {
            case RowValues::Kind::Integer:
            case RowValues::Kind::Unsigned:
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.is_unsigned = kind == RowValues::Kind::Unsigned;
                m_buffers[c].resize(sizeof(qlonglong));
                break;
            case RowValues::Kind::Date:
            case RowValues::Kind::DateTime:
                b.buffer_type = f.type;
                m_buffers[c].resize(sizeof(MYSQL_TIME));
                break;
            case RowValues::Kind::Text:
            case RowValues::Kind::Binary:
            case RowValues::Kind::Real: // the client's text of it, as the Qt driver reads it
                b.buffer_type = kind == RowValues::Kind::Binary ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                // The declared length is only a starting point: 20 gives 64 bytes and 1000000
                // gives 4096, so a wide column costs little memory until a long value turns up.
                m_buffers[c].resize(std::clamp<unsigned long>(f.length, kShortestBuffer, kLargestFirstBuffer));
                break;
            }
            point(c);
        }
    }

    MYSQL_BIND *binds() { return m_binds.data(); }

    // After a fetch that said some value did not fit: those values are fetched again whole,
    // into buffers that now hold them (for the rows after too).
    bool fetchWhatDidNotFit(MYSQL_STMT *stmt)
    {
        bool grew = false;
        for (std::size_t c = 0; c < m_binds.size(); ++c) {
            // Only a non-null value longer than its buffer is fetched again; m_lengths holds the
            // full length even when the data was cut.
            if (!m_errors[c] || m_nulls[c] || m_lengths[c] <= m_buffers[c].size())
                continue;
            // A value of 10000 bytes in a 4096-byte buffer makes it 10000 bytes long. Resizing may
            // move the storage, so point() has to follow before the buffer is used again.
            m_buffers[c].resize(m_lengths[c]);
            point(c);
            // Offset 0 reads the value from its start, not just the part that was cut off.
            if (mysql_stmt_fetch_column(stmt, &m_binds[c], unsigned(c), 0))
                return false;
            grew = true;
        }
        // The statement works from its own copy of the binds, which still names the old storage.
        // Without binding again, the next fetch would write into freed memory.
        return !grew || !mysql_stmt_bind_result(stmt, m_binds.data());
    }

    // Gives a view of the current row without copying the data: the cells point into the fetch
    // buffers, which the next fetch overwrites, so a callback that keeps a value must copy it.
    RowValues row(qsizetype resultSize)
    {
        for (std::size_t c = 0; c < m_cells.size(); ++c) {
            RowValues::Cell &cell = m_cells[c];
            cell.null = m_nulls[c];
            cell.data = m_buffers[c].data();
            const bool bytes = m_kinds[c] != RowValues::Kind::Integer && m_kinds[c] != RowValues::Kind::Unsigned
                               && m_kinds[c] != RowValues::Kind::Date && m_kinds[c] != RowValues::Kind::DateTime;
            // Variable-length kinds report the length of this row's value, while whole numbers and
            // dates report their fixed buffer size, 8 bytes for a whole number. A buffer may be
            // longer than the value after an earlier row made it grow.
            cell.length = bytes ? qsizetype(std::min<std::size_t>(m_lengths[c], m_buffers[c].size()))
                                : qsizetype(m_buffers[c].size());
        }
        return RowValues(m_cells.data(), m_kinds.data(), int(m_cells.size()), resultSize);
    }

private:
    // Has to be called after each resize of a column's buffer, as it refreshes both the address
    // and the size the client is given.
    void point(std::size_t c)
    {
        MYSQL_BIND &b = m_binds[c];
        b.buffer = m_buffers[c].data();
        b.buffer_length = static_cast<unsigned long>(m_buffers[c].size());
        b.length = &m_lengths[c];
        b.is_null = &m_nulls[c];
        b.error = &m_errors[c];
    }

    std::vector<MYSQL_BIND> m_binds;
    std::vector<RowValues::Kind> m_kinds;
    std::vector<std::vector<char>> m_buffers;
    std::vector<unsigned long> m_lengths;
    std::vector<my_bool> m_nulls;
    std::vector<my_bool> m_errors;
    std::vector<RowValues::Cell> m_cells;
};

// Reads the error while the statement is still open. It builds a fresh result, so column names and
// the row count gathered so far are not returned, though rows already passed to the callback stay
// delivered.
RowReadResult failureOf(MYSQL_STMT *stmt)
{
    RowReadResult r;
    r.kind = RowReadResult::Kind::Failed;
    r.error = QString::fromUtf8(mysql_stmt_error(stmt));
    r.number = int(mysql_stmt_errno(stmt));
    return r;
}

} // namespace

RowReadResult readEveryRow(const QSqlDatabase &db, const QString &statement, const QVariantList &params,
                           const EachRow &onRow)
{
    RowReadResult result;
    MYSQL *mysql = clientConnection(db);
    if (!mysql)
        return result; // Unsupported
    const StatementHandle handle{mysql_stmt_init(mysql)};
    MYSQL_STMT *stmt = handle.stmt;
    if (!stmt) {
        result.kind = RowReadResult::Kind::Failed;
        // There is no statement to ask here, so the error comes from the connection.
        result.error = QString::fromUtf8(mysql_error(mysql));
        result.number = int(mysql_errno(mysql));
        return result;
    }
    const QByteArray text = statement.toUtf8();
    if (mysql_stmt_prepare(stmt, text.constData(), static_cast<unsigned long>(text.size())))
        return failureOf(stmt);
    // The client reads as many binds as the statement has placeholders, so a shorter list would be
    // read past its end.
    if (mysql_stmt_param_count(stmt) != static_cast<unsigned long>(params.size())) {
        result.kind = RowReadResult::Kind::Failed;
        result.error = QStringLiteral("the statement takes %1 values, not %2")
                           .arg(mysql_stmt_param_count(stmt))
                           .arg(params.size());
        return result;
    }
    ParameterBinds values(params);
    if ((!params.isEmpty() && mysql_stmt_bind_param(stmt, values.binds())) || mysql_stmt_execute(stmt))
        return failureOf(stmt);
    MYSQL_RES *metadata = mysql_stmt_result_metadata(stmt);
    // Set before the metadata is looked at, so that a statement that returns no rows also counts
    // as done, with no columns and a row count of zero.
    result.kind = RowReadResult::Kind::Done;
    if (!metadata)
        return result; // a statement without rows
    const unsigned int count = mysql_num_fields(metadata);
    MYSQL_FIELD *fields = mysql_fetch_fields(metadata);
    for (unsigned int c = 0; c < count; ++c)
        result.columns.append(QString::fromUtf8(fields[c].name, qsizetype(fields[c].name_length)));
    ResultBuffers buffers(fields, count);
    // The names and field types belong to the metadata, so it is freed only after both have been
    // taken.
    mysql_free_result(metadata);
    // Storing brings the whole result to the client, which makes the row count known before the
    // first callback, at the price of holding every row in memory.
    if (mysql_stmt_bind_result(stmt, buffers.binds()) || mysql_stmt_store_result(stmt))
        return failureOf(stmt);
    const qsizetype size = qsizetype(mysql_stmt_num_rows(stmt));
    for (;;) {
        const int fetched = mysql_stmt_fetch(stmt);
        if (fetched == MYSQL_NO_DATA)
            break;
        // A return of 1 is an error, while truncation means the row did arrive and only some
        // values need a larger buffer. The row is handed on once those have been fetched whole.
        if (fetched == 1 || (fetched == MYSQL_DATA_TRUNCATED && !buffers.fetchWhatDidNotFit(stmt)))
            return failureOf(stmt);
        onRow(buffers.row(size));
        ++result.rows;
    }
    return result;
}

} // namespace velmor
