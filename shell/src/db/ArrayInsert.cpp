/*
 * Runs one prepared statement for many rows by handing the MariaDB client whole column arrays.
 * Both runForEveryRow overloads give runArrays a maker of ColumnArrays for a range of rows;
 * runArrays prepares the statement once, then binds and executes it range after range, adding up
 * the affected rows. While the server works on one range, another thread builds the arrays of the
 * next. An Unsupported result comes back before anything is sent, so the caller can still send the
 * rows another way.
 */
#include "ArrayInsert.h"

#include "ClientConnection.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace velmor {

namespace {

// About this many values a request keeps each request well under the server's packet limit.
constexpr qsizetype kValuesPerRequest = 200000;
// Counted in values, not rows: with 10 columns the first request takes 2000 rows and each later
// one up to 20000.
constexpr qsizetype kFirstRequestValues = 20000;

// The bulk flag is a 64-bit constant whose upper half the client reports separately as the
// extended capabilities, hence the shift by 32. If either query fails, the answer is no.
bool arrayBindingOffered(MYSQL *mysql)
{
    unsigned long server = 0;
    unsigned long extended = 0;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_CAPABILITIES, &server)
        || mariadb_get_infov(mysql, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended))
        return false;
    // A MySQL server announces CLIENT_MYSQL and has no array binding.
    return !(server & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
}

// Rows [first, first + count) of row texts in column arrays, as the client reads them.
class ColumnArrays {
public:
    // The arrays point into `rows`, which outlives them.
    ColumnArrays(const RowTexts &rows, qsizetype first, qsizetype count) { point(rows, first, count); }
    // The values' texts, made and kept by the arrays.
    ColumnArrays(int columns, const QVariantList &values, qsizetype first, qsizetype count)
        : m_made(RowTexts::fromValues(columns, values, first, count))
    {
        // m_made holds only the requested range, so its rows are addressed from 0 and not from
        // `first`.
        point(m_made, 0, m_made.rows());
    }
    // A copy's binds would still point into the vectors of the object it was copied from.
    ColumnArrays(const ColumnArrays &) = delete;
    ColumnArrays &operator=(const ColumnArrays &) = delete;
    MYSQL_BIND *binds() { return m_binds.data(); }

private:
    // Lays the values out by column: for each column, an array of text pointers and one of
    // lengths, which the bind of that column refers to. The vectors get their full size first,
    // because growing them later would move what the binds point to.
    void point(const RowTexts &rows, qsizetype first, qsizetype count)
    {
        const int columns = rows.columns();
        m_pointers.assign(std::size_t(columns), std::vector<char *>(std::size_t(count)));
        m_lengths.assign(std::size_t(columns), std::vector<unsigned long>(std::size_t(count)));
        bool nulls = false;
        static char empty = 0;
        char *text = const_cast<char *>(rows.data()); // the client only reads the values
        for (qsizetype r = 0; r < count; ++r)
            for (int c = 0; c < columns; ++c) {
                // Values are numbered row after row: with 3 columns and `first` 10, r = 2 and c =
                // 1 give value 37.
                const qsizetype value = (first + r) * columns + c;
                if (rows.isNull(value)) {
                    // The indicator arrays are made at the first NULL only. Filling them with
                    // STMT_INDICATOR_NONE marks the values already passed, and those still to
                    // come, as ordinary.
                    if (!nulls) {
                        m_indicators.assign(std::size_t(columns),
                                            std::vector<char>(std::size_t(count), STMT_INDICATOR_NONE));
                        nulls = true;
                    }
                    m_pointers[c][r] = &empty;
                    m_indicators[c][r] = STMT_INDICATOR_NULL;
                    continue;
                }
                m_pointers[c][r] = text ? text + rows.offset(value) : &empty;
                m_lengths[c][r] = static_cast<unsigned long>(rows.text(value).size());
            }
        m_binds.resize(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            MYSQL_BIND &b = m_binds[c];
            std::memset(&b, 0, sizeof b);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = m_pointers[c].data();
            b.length = m_lengths[c].data();
            // Without a NULL in the range, no indicators are passed at all.
            b.u.indicator = nulls ? m_indicators[c].data() : nullptr;
        }
    }

    RowTexts m_made;
    std::vector<std::vector<char *>> m_pointers;
    std::vector<std::vector<unsigned long>> m_lengths;
    std::vector<std::vector<char>> m_indicators;
    std::vector<MYSQL_BIND> m_binds;
};

// Reads the error text and number before closing, since closing frees the statement that holds
// them. The statement must not be used after this call. The result is a new one, so `affected` is
// 0 even when earlier requests succeeded.
ArrayInsertResult failure(MYSQL_STMT *stmt)
{
    ArrayInsertResult r;
    r.kind = ArrayInsertResult::Kind::Failed;
    r.error = QString::fromUtf8(mysql_stmt_error(stmt));
    r.number = int(mysql_stmt_errno(stmt));
    mysql_stmt_close(stmt);
    return r;
}

} // namespace

QString lastStatementInfo(const QSqlDatabase &db)
{
    // Must be asked before another statement runs on the same connection, which would replace the
    // text.
    MYSQL *mysql = clientConnection(db);
    const char *info = mysql ? mysql_info(mysql) : nullptr;
    return info ? QString::fromLatin1(info) : QString();
}

bool arrayBindingAvailable(const QSqlDatabase &db)
{
    MYSQL *mysql = clientConnection(db);
    return mysql && arrayBindingOffered(mysql);
}

namespace {

// Runs `statement` for `rows` rows, their arrays made by `arraysFrom(first row, count)`.
template <typename ArraysFrom>
ArrayInsertResult runArrays(QSqlDatabase db, const QString &statement, int columns, qsizetype rows,
                            ArraysFrom arraysFrom)
{
    ArrayInsertResult result;
    MYSQL *mysql = clientConnection(db);
    if (!mysql || columns <= 0 || !arrayBindingOffered(mysql))
        return result; // Unsupported
    result.kind = ArrayInsertResult::Kind::Done;
    // No rows is a success with 0 affected, and the statement is not even prepared, so its errors
    // don't show.
    if (rows == 0)
        return result;
    MYSQL_STMT *stmt = mysql_stmt_init(mysql);
    if (!stmt) {
        result.kind = ArrayInsertResult::Kind::Failed;
        result.error = QString::fromUtf8(mysql_error(mysql));
        result.number = int(mysql_errno(mysql));
        return result;
    }
    const QByteArray text = statement.toUtf8();
    if (mysql_stmt_prepare(stmt, text.constData(), text.size()))
        return failure(stmt);
    // The client reads one bind per placeholder, so a statement with more placeholders than
    // columns would make it read past the end of the binds.
    if (mysql_stmt_param_count(stmt) != static_cast<unsigned long>(columns)) {
        mysql_stmt_close(stmt);
        result.kind = ArrayInsertResult::Kind::Failed;
        result.error = QStringLiteral("the statement does not take %1 values a row").arg(columns);
        return result;
    }
    // The first request is small, so that the server starts at once; the arrays of each
    // next request are built on another thread while the server runs the current one.
    const qsizetype rowsPerRequest = std::max<qsizetype>(1, kValuesPerRequest / columns);
    // At least one row a request, even when a single row has more values than the limit.
    const qsizetype firstRows = std::max<qsizetype>(1, kFirstRequestValues / columns);
    auto arraysOf = [&](qsizetype at, qsizetype count) { return arraysFrom(at, std::min(count, rows - at)); };
    std::unique_ptr<ColumnArrays> arrays = arraysOf(0, firstRows);
    // With 10 columns and 50000 rows the requests start at 0, 2000, 22000 and 42000 and take 2000,
    // 20000, 20000 and 8000 rows.
    for (qsizetype at = 0, count = std::min(firstRows, rows); at < rows; at += count, count = rowsPerRequest) {
        const qsizetype next = at + count;
        std::future<std::unique_ptr<ColumnArrays>> following;
        if (next < rows)
            following = std::async(std::launch::async, arraysOf, next, rowsPerRequest);
        // Cuts the last request to the rows left, as arraysOf did for its arrays; the two must
        // agree, or the client would read beyond them.
        unsigned int size = static_cast<unsigned int>(std::min(count, rows - at));
        if (mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &size) || mysql_stmt_bind_param(stmt, arrays->binds())
            || mysql_stmt_execute(stmt))
            return failure(stmt); // a future of std::async waits for its thread when it goes
        result.affected += qint64(mysql_stmt_affected_rows(stmt));
        // The current arrays may be replaced only now, after the execute that read them. get()
        // waits if the next ones are not ready.
        if (following.valid())
            arrays = following.get();
    }
    mysql_stmt_close(stmt);
    return result;
}

} // namespace

// The division drops an incomplete last row: 7 values in 3 columns run as 2 rows. The lambda may
// hold `values` by reference because runArrays waits for its threads before returning.
ArrayInsertResult runForEveryRow(QSqlDatabase db, const QString &statement, int columns, const QVariantList &values)
{
    // Both only read `values`.
    return runArrays(db, statement, columns, columns > 0 ? values.size() / columns : 0,
                     [&values, columns](qsizetype at, qsizetype count) {
                         return std::make_unique<ColumnArrays>(columns, values, at, count);
                     });
}

ArrayInsertResult runForEveryRow(QSqlDatabase db, const QString &statement, const RowTexts &rows)
{
    // The arrays point straight into the caller's `rows`, with no copy of the texts.
    return runArrays(db, statement, rows.columns(), rows.rows(), [&rows](qsizetype at, qsizetype count) {
        return std::make_unique<ColumnArrays>(rows, at, count);
    });
}

} // namespace velmor
