#pragma once
// The floor of a bulk write: the same rows written as 500-row multi-row INSERTs of literal
// values (and the path's other writes as plain statements), all in one transaction, on the
// same server. The statements are built before the
// clock starts, so the floor is the server's own cost.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace velmor::bench {

inline constexpr int kFloorRowsPerStatement = 500;

inline QString sqlLiteral(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toString();
    default: {
        QString text = v.toString();
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// "INSERT INTO <table> (<columns>) VALUES (...),(...)" of 500 rows each; `values` holds
// the rows one after the other, `columns.size()` values a row.
// Large floors go piece by piece through FloorTransaction.
inline QStringList floorStatements(const QString &table, const QStringList &columns, const QVariantList &values)
{
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')));
    const qsizetype width = columns.size();
    const qsizetype rows = values.size() / width;
    QStringList statements;
    for (qsizetype at = 0; at < rows; at += kFloorRowsPerStatement) {
        QString sql = head;
        const qsizetype end = std::min<qsizetype>(rows, at + kFloorRowsPerStatement);
        for (qsizetype r = at; r < end; ++r) {
            sql += r == at ? QStringLiteral("(") : QStringLiteral(",(");
            for (qsizetype c = 0; c < width; ++c) {
                if (c)
                    sql += QLatin1Char(',');
                sql += sqlLiteral(values.at(r * width + c));
            }
            sql += QLatin1Char(')');
        }
        statements.append(sql);
    }
    return statements;
}

// Runs the statements in one transaction; false (with the server's text on standard
// error) when one failed.
inline bool runInOneTransaction(QSqlDatabase db, const QStringList &statements)
{
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    for (const QString &sql : statements)
        if (!q.exec(sql)) {
            std::fprintf(stderr, "floor insert: %s\n", qPrintable(q.lastError().text()));
            db.rollback();
            return false;
        }
    return db.commit();
}

// A floor too large to be made at once: its rows are made and sent piece by piece in one
// transaction, and only the time of the server's work (begin, the statements of each
// piece, commit) is counted, not the making of the pieces.
class FloorTransaction {
public:
    explicit FloorTransaction(QSqlDatabase db) : m_db(db), m_query(db)
    {
        m_ok = timed([this] { return m_db.transaction(); });
    }
    ~FloorTransaction()
    {
        if (m_open)
            m_db.rollback();
    }
    FloorTransaction(const FloorTransaction &) = delete;
    FloorTransaction &operator=(const FloorTransaction &) = delete;

    // The rows of `values` (`columns.size()` values a row) as 500-row literal statements.
    bool send(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        if (!m_ok)
            return false;
        const QStringList statements = floorStatements(table, columns, values);
        for (const QString &sql : statements)
            if (!timed([&] { return m_query.exec(sql); })) {
                std::fprintf(stderr, "floor insert: %s\n", qPrintable(m_query.lastError().text()));
                m_ok = false;
                break;
            }
        return m_ok;
    }
    // One more statement of the floor, as it is.
    bool exec(const QString &sql)
    {
        if (m_ok && !timed([&] { return m_query.exec(sql); })) {
            std::fprintf(stderr, "floor statement: %s\n", qPrintable(m_query.lastError().text()));
            m_ok = false;
        }
        return m_ok;
    }
    bool commit()
    {
        if (m_ok)
            m_ok = timed([this] { return m_db.commit(); });
        m_open = false;
        return m_ok;
    }
    double seconds() const { return double(m_nanoseconds) / 1e9; }

private:
    template <typename F>
    bool timed(F &&f)
    {
        QElapsedTimer t;
        t.start();
        const bool ok = f();
        m_nanoseconds += t.nsecsElapsed();
        return ok;
    }

    QSqlDatabase m_db;
    QSqlQuery m_query;
    qint64 m_nanoseconds = 0;
    bool m_ok = false;
    bool m_open = true;
};

// A floor made from rows the run wrote or read: `select` (with two bound values, the first
// and the last code of a piece) is read on a connection of its own, `codes` employees at a
// time by `code(index)`, each row turned into the floor's values by `appendRow(query,
// values)` (false refuses the row, and the floor), and each piece is sent as it comes in one
// FloorTransaction on `writer`, followed by `alsoForPiece(first code, last code)` where
// given: a statement of the floor's other writes for the piece's rows. The seconds of the
// server's work, or -1 when a read or a write failed.
template <typename Code, typename AppendRow>
double sendFloorByPieces(QSqlDatabase writer, const QString &select, int codes, int codesPerPiece, Code code,
                         const QString &table, const QStringList &columns, AppendRow appendRow,
                         const std::function<QString(const QString &, const QString &)> &alsoForPiece = {})
{
    const QString readerName = QStringLiteral("floor_reader");
    double seconds = -1;
    {
        QSqlDatabase reader = QSqlDatabase::cloneDatabase(writer, readerName);
        if (reader.open()) {
            QSqlQuery read(reader);
            read.setForwardOnly(true);
            read.prepare(select);
            FloorTransaction floor(writer);
            bool ok = true;
            for (int from = 0; ok && from < codes; from += codesPerPiece) {
                const auto first = code(from);
                const auto last = code(std::min(codes, from + codesPerPiece) - 1);
                read.bindValue(0, first);
                read.bindValue(1, last);
                ok = read.exec();
                QVariantList values;
                while (ok && read.next())
                    ok = appendRow(read, values);
                ok = ok && floor.send(table, columns, values);
                if (ok && alsoForPiece)
                    ok = floor.exec(alsoForPiece(first, last));
            }
            if (ok && floor.commit())
                seconds = floor.seconds();
        }
    }
    QSqlDatabase::removeDatabase(readerName);
    return seconds;
}

} // namespace velmor::bench
