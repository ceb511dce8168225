#include "ArrayInsert.h"

#include <QSqlDriver>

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
constexpr qsizetype kFirstRequestValues = 20000;

MYSQL *nativeHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The QMYSQL driver's handle is the client's connection ("st_mysql*", "MYSQL*").
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "st_mysql*") != 0 && qstrcmp(handle.typeName(), "MYSQL*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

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

// The values of rows [first, first + count) in column arrays, as the client reads them.
class ColumnArrays {
public:
    ColumnArrays(int columns, const QVariantList &values, qsizetype first, qsizetype count)
        : m_pointers(columns), m_lengths(columns), m_indicators(columns), m_binds(columns)
    {
        std::vector<std::pair<qsizetype, qsizetype>> spans; // offset, length in m_text
        spans.reserve(count * columns);
        bool nulls = false;
        for (qsizetype r = first; r < first + count; ++r)
            for (int c = 0; c < columns; ++c) {
                const QVariant &v = values.at(r * columns + c);
                if (v.isNull()) {
                    nulls = true;
                    spans.emplace_back(-1, 0);
                    continue;
                }
                const QByteArray utf8 = v.toString().toUtf8();
                spans.emplace_back(m_text.size(), utf8.size());
                m_text.append(utf8);
            }
        for (int c = 0; c < columns; ++c) {
            m_pointers[c].resize(count);
            m_lengths[c].resize(count);
            if (nulls)
                m_indicators[c].assign(count, STMT_INDICATOR_NONE);
        }
        static char empty = 0;
        for (qsizetype r = 0; r < count; ++r)
            for (int c = 0; c < columns; ++c) {
                const auto &[offset, length] = spans[r * columns + c];
                if (offset < 0) {
                    m_pointers[c][r] = &empty;
                    m_indicators[c][r] = STMT_INDICATOR_NULL;
                } else {
                    m_pointers[c][r] = m_text.data() + offset;
                }
                m_lengths[c][r] = static_cast<unsigned long>(length);
            }
        for (int c = 0; c < columns; ++c) {
            MYSQL_BIND &b = m_binds[c];
            std::memset(&b, 0, sizeof b);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = m_pointers[c].data();
            b.length = m_lengths[c].data();
            b.u.indicator = nulls ? m_indicators[c].data() : nullptr;
        }
    }
    MYSQL_BIND *binds() { return m_binds.data(); }

private:
    QByteArray m_text;
    std::vector<std::vector<char *>> m_pointers;
    std::vector<std::vector<unsigned long>> m_lengths;
    std::vector<std::vector<char>> m_indicators;
    std::vector<MYSQL_BIND> m_binds;
};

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
    MYSQL *mysql = nativeHandle(db);
    const char *info = mysql ? mysql_info(mysql) : nullptr;
    return info ? QString::fromLatin1(info) : QString();
}

bool arrayBindingAvailable(const QSqlDatabase &db)
{
    MYSQL *mysql = nativeHandle(db);
    return mysql && arrayBindingOffered(mysql);
}

ArrayInsertResult runForEveryRow(QSqlDatabase db, const QString &statement, int columns, const QVariantList &values)
{
    ArrayInsertResult result;
    MYSQL *mysql = nativeHandle(db);
    if (!mysql || columns <= 0 || !arrayBindingOffered(mysql))
        return result; // Unsupported
    result.kind = ArrayInsertResult::Kind::Done;
    const qsizetype rows = values.size() / columns;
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
    if (mysql_stmt_param_count(stmt) != static_cast<unsigned long>(columns)) {
        mysql_stmt_close(stmt);
        result.kind = ArrayInsertResult::Kind::Failed;
        result.error = QStringLiteral("the statement does not take %1 values a row").arg(columns);
        return result;
    }
    // The first request is small, so that the server starts at once; the arrays of each
    // next request are built on another thread while the server runs the current one (both
    // only read `values`).
    const qsizetype rowsPerRequest = std::max<qsizetype>(1, kValuesPerRequest / columns);
    const qsizetype firstRows = std::max<qsizetype>(1, kFirstRequestValues / columns);
    auto arraysFrom = [&](qsizetype at, qsizetype count) {
        return std::make_unique<ColumnArrays>(columns, values, at, std::min(count, rows - at));
    };
    std::unique_ptr<ColumnArrays> arrays = arraysFrom(0, firstRows);
    for (qsizetype at = 0, count = std::min(firstRows, rows); at < rows; at += count, count = rowsPerRequest) {
        const qsizetype next = at + count;
        std::future<std::unique_ptr<ColumnArrays>> following;
        if (next < rows)
            following = std::async(std::launch::async, arraysFrom, next, rowsPerRequest);
        unsigned int size = static_cast<unsigned int>(std::min(count, rows - at));
        if (mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &size) || mysql_stmt_bind_param(stmt, arrays->binds())
            || mysql_stmt_execute(stmt))
            return failure(stmt); // a future of std::async waits for its thread when it goes
        result.affected += qint64(mysql_stmt_affected_rows(stmt));
        if (following.valid())
            arrays = following.get();
    }
    mysql_stmt_close(stmt);
    return result;
}

} // namespace velmor
