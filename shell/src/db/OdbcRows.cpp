/*
 * Walks the result of an executed Qt query through direct ODBC calls on the statement handle
 * underneath it. The constructor classifies the columns once, next() fetches a row and reads its
 * columns from left to right, and a failed fetch or byte read goes through fail(), which keeps the
 * driver's diagnosis and ends the walk. The position lives in the driver's cursor, so the query
 * has to stay alive, and not be stepped by other code, while an object is in use. discardRest()
 * belongs at the end, since it closes that cursor.
 */
#include "OdbcRows.h"

#include "OdbcCall.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlResult>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

namespace velmor {

namespace {

// How a column's values are read, as the Qt driver reads them (texts excepted).
enum class Read { Text, Bytes, Int, UInt, BigInt, UBigInt, Double, Date, Time, DateTime };

// The ODBC type decides, and the sign matters for whole numbers only: an unsigned SQL_INTEGER
// becomes UInt, a signed one Int. Exact decimals share Double with the floating types, and a type
// not listed comes out as raw bytes.
Read readOf(SQLSMALLINT type, bool isUnsigned)
{
    switch (type) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Read::Double;
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT:
    case SQL_TINYINT:
        return isUnsigned ? Read::UInt : Read::Int;
    case SQL_BIGINT:
        return isUnsigned ? Read::UBigInt : Read::BigInt;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return Read::Bytes;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return Read::Date;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return Read::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return Read::DateTime;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_GUID:
        return Read::Text;
    default:
        return Read::Bytes;
    }
}

// A first buffer for a value; a longer one is read on in further pieces.
constexpr SQLLEN kFirstPiece = 4096;

} // namespace

namespace {

// The statement handle under a query of the Qt ODBC driver (which gives it as a plain
// pointer), or none.
SQLHANDLE statementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QSqlDriver *driver = query.driver();
    // The driver's class is compared by name before the handle is touched, because the handle of
    // another Qt driver is no ODBC statement.
    if (!result || !driver || qstrcmp(driver->metaObject()->className(), "QODBCDriver") != 0)
        return nullptr;
    const QVariant handle = result->handle();
    if (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0)
        return nullptr;
    // The variant holds the handle itself, so constData() is the address of a handle and has to be
    // dereferenced once; the type names checked above make the cast valid.
    return *static_cast<SQLHANDLE const *>(handle.constData());
}

} // namespace

bool runsOnOdbc(const QSqlQuery &query)
{
    return statementOf(query) != nullptr;
}

OdbcRows::OdbcRows(QSqlQuery &query) : m_statement(statementOf(query))
{
    SQLSMALLINT count = 0;
    // Without a handle or a column count the object starts out ended: next() then returns false
    // while failed() stays false.
    if (!m_statement || !odbcSucceeded(SQLNumResultCols(m_statement, &count))) {
        m_ended = true;
        return;
    }
    m_columns.reserve(std::size_t(count));
    // ODBC numbers columns from 1 and m_columns from 0, which is why read() and readBytes() add
    // one to their index.
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLSMALLINT nameLength = 0;
        SQLDescribeColW(m_statement, c, nullptr, 0, &nameLength, &type, &size, &digits, &nullable);
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttributeW(m_statement, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        m_columns.push_back({int(readOf(type, isUnsigned == SQL_TRUE))});
    }
    // A statement that yields no columns has nothing to fetch, and SQLFetch on it would be an
    // error rather than an empty result.
    if (m_columns.empty())
        m_ended = true;
}

// The statement handle is borrowed from the query and is not freed here.
OdbcRows::~OdbcRows() = default;

// Must run straight after the failing call, as the next call on the handle replaces its diagnostic
// records. It returns false so that callers can write "return fail()".
bool OdbcRows::fail()
{
    m_failed = true;
    m_ended = true;
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    if (odbcSucceeded(SQLGetDiagRecW(SQL_HANDLE_STMT, m_statement, 1, state, &native, text,
                                 SQLSMALLINT(sizeof text / sizeof text[0]), &length))) {
        m_state = QString::fromUtf16(reinterpret_cast<const char16_t *>(state), 5);
        // The driver reports the full length of its message even when it cut it to fit, so the
        // length is capped at 1023 units, the buffer less its terminator.
        m_error = QString::fromUtf16(reinterpret_cast<const char16_t *>(text),
                                     std::min<qsizetype>(length, qsizetype(sizeof text / sizeof text[0]) - 1));
        m_number = int(native);
    }
    if (m_error.isEmpty())
        m_error = QStringLiteral("el controlador ODBC no dio el motivo");
    return false;
}

bool OdbcRows::next(std::vector<QVariant> &values)
{
    if (m_ended)
        return false;
    const SQLRETURN r = SQLFetch(m_statement);
    if (r == SQL_NO_DATA) {
        m_ended = true;
        return false;
    }
    if (!odbcSucceeded(r))
        return fail();
    values.resize(m_columns.size());
    // Columns are read in ascending order because a driver need not support SQLGetData going
    // backwards within a row.
    for (int c = 0; c < columns(); ++c) {
        values[std::size_t(c)] = read(c);
        // read() can only hand back an empty QVariant on failure, so the flag set by fail() is
        // what tells it from a value. The row is then only partly filled.
        if (m_failed)
            return false;
    }
    return true;
}

void OdbcRows::discardRest()
{
    if (!m_statement)
        return;
    // Each call puts aside the rest of the current result and moves to the next one.
    while (odbcSucceeded(SQLMoreResults(m_statement))) {
    }
    // SQL_CLOSE drops the cursor but keeps the statement allocated, so the query that owns it can
    // still release it.
    SQLFreeStmt(m_statement, SQL_CLOSE);
    m_ended = true;
}

// Collects a value of unknown length piece by piece. With 10000 bytes, the first call fills 4096
// and reports 10000, so the buffer grows by the remaining 5904 and the second call completes it.
bool OdbcRows::readBytes(int column, QByteArray &out, bool &null)
{
    out.resize(kFirstPiece);
    qsizetype have = 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLLEN room = SQLLEN(out.size() - have);
        // SQL_C_BINARY is used for texts too: the bytes arrive unconverted, and no terminator
        // takes up room in the buffer.
        const SQLRETURN r = SQLGetData(m_statement, SQLUSMALLINT(column + 1), SQL_C_BINARY, out.data() + have,
                                       room, &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!odbcSucceeded(r))
            return fail();
        if (indicator == SQL_NULL_DATA) {
            null = true;
            out.clear();
            return true;
        }
        // Whether the piece filled the buffer and more follows: the driver then says how
        // much was left before this piece (or that it does not know).
        const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        if (!more) {
            have += std::min<qsizetype>(indicator, room);
            break;
        }
        have += room;
        // When the driver cannot tell the total, the buffer doubles, from 4096 to 8192 and so on.
        // Growing by at least one byte keeps the next call from having no room.
        const qsizetype left = indicator == SQL_NO_TOTAL ? out.size() : qsizetype(indicator - room);
        out.resize(have + std::max<qsizetype>(left, 1));
    }
    out.resize(have);
    null = false;
    return true;
}

QVariant OdbcRows::read(int column)
{
    const SQLUSMALLINT c = SQLUSMALLINT(column + 1);
    SQLLEN indicator = 0;
    switch (Read(m_columns[std::size_t(column)].read)) {
    case Read::Text:
    case Read::Bytes: {
        QByteArray bytes;
        bool null = false;
        const bool text = Read(m_columns[std::size_t(column)].read) == Read::Text;
        if (!readBytes(column, bytes, null))
            return QVariant();
        // A NULL keeps the column's type, so callers can still tell a text column from a binary
        // one.
        if (null)
            return text ? QVariant(QMetaType::fromType<QString>()) : QVariant(QMetaType::fromType<QByteArray>());
        return text ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    case Read::Int:
    case Read::UInt: {
        const bool isSigned = Read(m_columns[std::size_t(column)].read) == Read::Int;
        SQLINTEGER v = 0;
        // Both signs share one 32-bit variable: an unsigned 4294967295 is stored as the bits of
        // -1, and the cast to uint below restores it.
        const SQLRETURN r = SQLGetData(m_statement, c, isSigned ? SQL_C_SLONG : SQL_C_ULONG, &v, 0, &indicator);
        if (!odbcSucceeded(r) || indicator == SQL_NULL_DATA)
            return isSigned ? QVariant(QMetaType::fromType<int>()) : QVariant(QMetaType::fromType<uint>());
        return isSigned ? QVariant(int(v)) : QVariant(uint(v));
    }
    case Read::BigInt:
    case Read::UBigInt: {
        const bool isSigned = Read(m_columns[std::size_t(column)].read) == Read::BigInt;
        SQLBIGINT v = 0;
        const SQLRETURN r = SQLGetData(m_statement, c, isSigned ? SQL_C_SBIGINT : SQL_C_UBIGINT, &v, 0, &indicator);
        if (!odbcSucceeded(r) || indicator == SQL_NULL_DATA)
            return isSigned ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(QMetaType::fromType<qulonglong>());
        return isSigned ? QVariant(qlonglong(v)) : QVariant(qulonglong(v));
    }
    case Read::Double: {
        SQLDOUBLE v = 0;
        const SQLRETURN r = SQLGetData(m_statement, c, SQL_C_DOUBLE, &v, 0, &indicator);
        if (!odbcSucceeded(r) || indicator == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<double>());
        return double(v);
    }
    case Read::Date: {
        DATE_STRUCT d{};
        const SQLRETURN r = SQLGetData(m_statement, c, SQL_C_DATE, &d, 0, &indicator);
        if (!odbcSucceeded(r) || indicator == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QDate>());
        return QDate(d.year, d.month, d.day);
    }
    case Read::Time: {
        TIME_STRUCT t{};
        const SQLRETURN r = SQLGetData(m_statement, c, SQL_C_TIME, &t, 0, &indicator);
        if (!odbcSucceeded(r) || indicator == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QTime>());
        return QTime(t.hour, t.minute, t.second);
    }
    case Read::DateTime: {
        TIMESTAMP_STRUCT t{};
        const SQLRETURN r = SQLGetData(m_statement, c, SQL_C_TIMESTAMP, &t, 0, &indicator);
        if (!odbcSucceeded(r) || indicator == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QDateTime>());
        // ODBC gives the fraction in nanoseconds and QTime takes milliseconds, so 123456000
        // becomes 123 and the finer digits are dropped.
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
    }
    }
    return QVariant();
}

} // namespace velmor
