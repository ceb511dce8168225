/*
 * Sends rows of values to an ODBC source in batches, each batch one SQLExecute over column-wise
 * parameter arrays. runOdbcArrays() takes the connection handle from Qt's driver, settles one kind
 * per column for all rows and prepares the statement once. For each batch it then builds and binds
 * a ColumnArray per column and executes. Input that cannot go this way gives back the result as
 * constructed, before anything is executed; a failing call gives Failed with the driver's
 * diagnostic.
 */
#include "OdbcArrayInsert.h"

#include "OdbcCall.h"

#include <QByteArray>
#include <QSqlDriver>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmor {

namespace {

// How a column's values are sent: as the Qt driver sends a value of that kind.
enum class Sent { Null, Bytes, Int, Double };

// The kind a value is sent as, or false for a value not sent through arrays.
bool kindOf(const QVariant &v, Sent &kind)
{
    if (!v.isValid()) {
        kind = Sent::Null;
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        kind = Sent::Bytes;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // A typed null counts as Null, so it does not settle the kind of its column.
        kind = v.isNull() ? Sent::Null : Sent::Int;
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        kind = v.isNull() ? Sent::Null : Sent::Double;
        return true;
    default:
        // Dates among them: the MariaDB ODBC driver keeps the converted value of each date
        // of a parameter array and never frees it.
        return false;
    }
}

// The kind of every column, or an empty list when a column's values are of more than one
// kind (NULL aside) or of a kind not sent this way.
std::vector<Sent> columnKinds(const QVariantList &values, int columns)
{
    std::vector<Sent> kinds(std::size_t(columns), Sent::Null);
    for (qsizetype i = 0; i < values.size(); ++i) {
        Sent kind;
        if (!kindOf(values.at(i), kind))
            return {};
        // Values lie row after row, so the remainder is the column: with 3 columns, value 7
        // belongs to column 1 of row 2, both counted from 0.
        Sent &column = kinds[std::size_t(i % columns)];
        if (kind == Sent::Null || kind == column)
            continue;
        // Null is also the starting kind, so the first value that is not null settles the column.
        // An Int followed by a Double in the same column refuses the whole list.
        if (column != Sent::Null)
            return {};
        column = kind;
    }
    return kinds;
}

// A text goes as its UTF-8 bytes, the unset text as the empty one (BoundValue.h).
QByteArray bytesOf(const QVariant &v, bool &null)
{
    null = false;
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    const QByteArray bytes = v.toByteArray();
    null = bytes.isNull(); // as the Qt driver sends a null QByteArray
    return bytes;
}

// One column's values for the rows of one execution, in the driver's column-wise layout.
struct ColumnArray {
    // One cell of `width` bytes per row. `lengths` holds the bytes used in each cell, or
    // SQL_NULL_DATA. The driver is given the addresses of both buffers, so neither may be resized
    // between binding and execution.
    std::vector<char> data;
    std::vector<SQLLEN> lengths;
    SQLLEN width = 0;
};

ColumnArray columnArray(const QVariantList &values, int columns, int column, qsizetype firstRow, qsizetype rows,
                        Sent kind)
{
    ColumnArray a;
    a.lengths.resize(std::size_t(rows));
    // Row r of the batch is row firstRow + r of the whole list: with firstRow 100, 3 columns and
    // column 2, r = 1 reads value 305.
    const auto valueAt = [&](qsizetype r) -> const QVariant & { return values.at((firstRow + r) * columns + column); };
    switch (kind) {
    case Sent::Null:
        // A column of nulls still gets one byte per row, so there is a buffer to bind; the lengths
        // alone mark the nulls.
        a.width = 1;
        a.data.resize(std::size_t(rows));
        std::fill(a.lengths.begin(), a.lengths.end(), SQL_NULL_DATA);
        break;
    case Sent::Int:
    case Sent::Double:
        a.width = kind == Sent::Int ? SQLLEN(sizeof(SQLBIGINT)) : SQLLEN(sizeof(SQLDOUBLE));
        a.data.resize(std::size_t(rows * a.width));
        for (qsizetype r = 0; r < rows; ++r) {
            const QVariant &v = valueAt(r);
            if (!v.isValid() || v.isNull()) {
                a.lengths[std::size_t(r)] = SQL_NULL_DATA;
                continue;
            }
            char *at = a.data.data() + r * a.width;
            if (kind == Sent::Int) {
                const SQLBIGINT n = v.toLongLong();
                // Copied as bytes because the buffer is an array of char, not of SQLBIGINT.
                std::memcpy(at, &n, sizeof n);
            } else {
                const SQLDOUBLE d = v.toDouble();
                std::memcpy(at, &d, sizeof d);
            }
            a.lengths[std::size_t(r)] = a.width;
        }
        break;
    case Sent::Bytes: {
        // Two passes: the first converts the values and finds the longest, the second copies them
        // into cells of that width. Values of 3, 0 and 5 bytes give a width of 5, 15 bytes of data
        // and the lengths 3, 0 and 5. One long value thus widens the cell of every row in its
        // batch.
        std::vector<QByteArray> bytes(static_cast<std::size_t>(rows));
        std::vector<bool> nulls(static_cast<std::size_t>(rows));
        for (qsizetype r = 0; r < rows; ++r) {
            bool null = false;
            bytes[std::size_t(r)] = valueAt(r).isValid() ? bytesOf(valueAt(r), null) : QByteArray();
            nulls[std::size_t(r)] = null || !valueAt(r).isValid();
            a.width = std::max<SQLLEN>(a.width, SQLLEN(bytes[std::size_t(r)].size()));
        }
        // Empty values alone would leave a width of zero and no buffer to bind.
        a.width = std::max<SQLLEN>(a.width, 1);
        a.data.resize(std::size_t(rows * a.width));
        for (qsizetype r = 0; r < rows; ++r) {
            const QByteArray &b = bytes[std::size_t(r)];
            if (!b.isEmpty())
                std::memcpy(a.data.data() + r * a.width, b.constData(), std::size_t(b.size()));
            // Length 0 is an empty value and is stored as such; a null needs SQL_NULL_DATA.
            a.lengths[std::size_t(r)] = nulls[std::size_t(r)] ? SQL_NULL_DATA : SQLLEN(b.size());
        }
        break;
    }
    }
    return a;
}

// The connection handle of an ODBC data source, or none.
SQLHANDLE connectionOf(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver || !db.isOpen() || qstrcmp(driver->metaObject()->className(), "QODBCDriver") != 0)
        return nullptr;
    const QVariant handle = driver->handle();
    // The cast below reads the variant's storage as an SQLHANDLE, so the stored type must be
    // checked first; an invalid variant fails this test too.
    if (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0)
        return nullptr;
    return *static_cast<SQLHANDLE const *>(handle.constData());
}

// A statement handle of its own, freed when it goes.
class Statement {
public:
    explicit Statement(SQLHANDLE connection)
    {
        if (!odbcSucceeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle)))
            m_handle = nullptr;
    }
    ~Statement()
    {
        if (m_handle)
            SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    // A copy would free the same handle twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    SQLHANDLE handle() const { return m_handle; }

private:
    SQLHANDLE m_handle = nullptr;
};

// Builds a Failed result from the first diagnostic record of `handle`. Call it straight after the
// failing call, since a later ODBC call on the same handle replaces its diagnostics.
OdbcArrayResult failure(SQLSMALLINT type, SQLHANDLE handle)
{
    OdbcArrayResult r;
    r.kind = OdbcArrayResult::Kind::Failed;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    if (odbcSucceeded(SQLGetDiagRecW(type, handle, 1, state, &native, text, SQLSMALLINT(sizeof text / sizeof text[0]),
                                 &length))) {
        r.state = QString::fromUtf16(reinterpret_cast<const char16_t *>(state), 5);
        // `length` is the length of the whole message, even when it did not fit: 1500 is cut to
        // 1023, the characters stored before the terminator.
        r.error = QString::fromUtf16(reinterpret_cast<const char16_t *>(text),
                                     std::min<qsizetype>(length, qsizetype(sizeof text / sizeof text[0]) - 1));
        r.number = int(native);
    }
    if (r.error.isEmpty())
        r.error = QStringLiteral("the driver gave no reason");
    return r;
}

} // namespace

OdbcArrayResult runOdbcArrays(const QSqlDatabase &db, const QString &statement, int columns,
                              const QVariantList &values, int rowsPerExecute)
{
    OdbcArrayResult result;
    const SQLHANDLE connection = connectionOf(db);
    // The values must make whole rows: 7 values for 3 columns are not sent. `columns` is tested
    // before it divides.
    if (!connection || columns <= 0 || values.isEmpty() || values.size() % columns != 0 || rowsPerExecute <= 0)
        return result;
    // Settled over all rows rather than per batch, so a mixed column is refused before the first
    // batch has gone out.
    const std::vector<Sent> kinds = columnKinds(values, columns);
    if (kinds.empty())
        return result;
    Statement stmt(connection);
    // There is no statement handle to carry the reason, so it is read from the connection.
    if (!stmt.handle())
        return failure(SQL_HANDLE_DBC, connection);
    const SQLHANDLE h = stmt.handle();
    if (!odbcSucceeded(SQLPrepareW(h, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(statement.utf16())),
                               SQLINTEGER(statement.size()))))
        return failure(SQL_HANDLE_STMT, h);
    SQLSMALLINT placeholders = 0;
    // When the driver cannot count the placeholders, this check is skipped and the statement goes
    // on.
    if (odbcSucceeded(SQLNumParams(h, &placeholders)) && placeholders != columns)
        return result; // not a statement of one row of placeholders: sent as before
    SQLSetStmtAttr(h, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    const qsizetype rows = values.size() / columns;
    for (qsizetype first = 0; first < rows; first += rowsPerExecute) {
        // The last batch may be shorter: 250 rows at 100 per execution go as 100, 100 and 50. The
        // set size is therefore given anew each time.
        const qsizetype count = std::min<qsizetype>(rowsPerExecute, rows - first);
        // The driver reads bound buffers at SQLExecute, not at binding, so the arrays of all
        // columns must live until then.
        std::vector<ColumnArray> arrays;
        arrays.reserve(std::size_t(columns));
        // Starting from "unused" means that a status the driver leaves unfilled is not taken for
        // an error.
        std::vector<SQLUSMALLINT> statuses(std::size_t(count), SQL_PARAM_UNUSED);
        SQLULEN processed = 0;
        SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(count)), 0);
        SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0);
        SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        for (int c = 0; c < columns; ++c) {
            const Sent kind = kinds[std::size_t(c)];
            arrays.push_back(columnArray(values, columns, c, first, count, kind));
            ColumnArray &a = arrays.back();
            // Bytes go as binary, so the UTF-8 text is not handed over as characters for the
            // driver to convert.
            SQLSMALLINT cType = SQL_C_BINARY;
            SQLSMALLINT sqlType = SQL_LONGVARBINARY;
            if (kind == Sent::Int) {
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
            } else if (kind == Sent::Double) {
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
            } else if (kind == Sent::Null) {
                cType = SQL_C_CHAR;
                sqlType = SQL_VARCHAR;
            }
            // ODBC numbers parameters from 1. The width is passed twice: as the column size and as
            // the distance from one row's cell to the next.
            if (!odbcSucceeded(SQLBindParameter(h, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, cType, sqlType, SQLULEN(a.width), 0,
                                            a.data.data(), a.width, a.lengths.data())))
                return failure(SQL_HANDLE_STMT, h);
        }
        const SQLRETURN r = SQLExecute(h);
        // Nothing here undoes the batches already executed, and the Failed result does not carry
        // their affected count.
        if (!odbcSucceeded(r))
            return failure(SQL_HANDLE_STMT, h);
        // An execution can succeed as a whole while single rows were refused, so each status is
        // looked at; one refused row makes the result Failed.
        for (qsizetype i = 0; i < count; ++i)
            if (statuses[std::size_t(i)] == SQL_PARAM_ERROR)
                return failure(SQL_HANDLE_STMT, h);
        SQLLEN affected = 0;
        // A driver that does not know the count reports -1, which must not be added.
        if (odbcSucceeded(SQLRowCount(h, &affected)) && affected > 0)
            result.affected += affected;
        SQLFreeStmt(h, SQL_CLOSE);
        // The bindings point into `arrays`, which ends with this pass, so they are dropped before
        // the next batch binds its own.
        SQLFreeStmt(h, SQL_RESET_PARAMS);
    }
    result.kind = OdbcArrayResult::Kind::Done;
    return result;
}

} // namespace velmor
