#pragma once
// The database object each form owns: reads "Conexvelf.da2" from the working folder,
// connects on first use, runs statements, logs every failure through the error log and
// reconnects on the next call after a failure (of a statement, a bulk request, a
// transaction start or a commit). A server that stops answering fails the statement once
// the read time-out has passed.

#include "db/RowValues.h"
#include "log/ErrorLog.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QSqlError;
class QSqlQuery;

namespace velmor {

using Rows = QList<QVariantList>;
class RowTexts;
struct ArrayInsertResult;

class TModulo {
public:
    explicit TModulo(QObject *owner = nullptr);
    ~TModulo();
    TModulo(const TModulo &) = delete;
    TModulo &operator=(const TModulo &) = delete;

    // Connection settings, as read from the file at the last connect.
    QString cModo;
    QString cBd;
    QString cHost;
    QString cUser;
    QString cClave;
    QString cNport;
    QString cTipo;
    QString cTime = QStringLiteral("1000");
    bool lConnected = false;
    std::unique_ptr<ErrorLog> oError;

    bool fConectar();
    // Values in `params` are bound in order to the statement's '?' placeholders (an unset
    // text as the empty text, see BoundValue.h).
    Rows QuerySELECT(const QString &statement, const QVariantList &params = {});
    bool QueryDATA(const QString &statement, const QVariantList &params = {});
    QVariant QueryVALUE(const QString &statement, const QVariantList &params = {});
    // The rows of `statement` handed to `onRow` one after the other, in order, without the
    // list of values QuerySELECT makes of each: for reads of many rows. A failure is handled
    // as QuerySELECT handles it (on a MariaDB connection before any row is handed over).
    // `onRow` must not use this object.
    bool QueryEACH(const QString &statement, const QVariantList &params, const EachRow &onRow);
    // `statement` has one row of `columns` placeholders; it runs for every row of `values`
    // (row after row), all in one request where the server offers array binding, else as
    // statements of many rows (MultiRowStatement, within valuesPerStatement()), else row
    // by row. A failure stops at its request or statement: run it inside a transaction to
    // keep all or none.
    bool QueryBULK(const QString &statement, int columns, const QVariantList &values);
    bool QueryBULK(const QString &statement, const RowTexts &rows);
    void mDesconectar();
    bool fCheckConexion();
    bool fCheckConeccion();

    // What the last statement did: whether it failed, and the rows it changed.
    bool lastFailed() const { return m_lastFailed; }
    // Whether the last failure lost the server (gone, restarted, not answering) or found
    // none to connect to, rather than a statement the server refused. A loop that writes
    // row after row stops on it instead of trying every row against no server.
    bool connectionLost() const { return m_connectionLost; }
    // Whether the last failure will repeat for every row that follows: the server is gone,
    // or it takes no rows at all now (its table or disk is full, it is read-only). A bulk
    // run stops on it; a refusal of one row's values is not such a failure.
    bool refusesEveryRow() const { return m_connectionLost || m_refusesEveryRow; }
    // Whether the last failure refused a transaction for its conflict with another one: a
    // deadlock (1213, also how a cluster refuses the later of two transactions that change
    // the same rows) or a lock wait that ran out (1205). The same transaction run again
    // whole, once the other one has ended, may succeed.
    bool conflicted() const { return m_lastFailed && (m_lastNumber == 1213 || m_lastNumber == 1205); }
    // The server's number and text of the last failure (0 and empty after a success); the
    // text is the server's own, without the prefixes the client layers put before and after
    // it (the error table keeps them).
    int lastErrorNumber() const { return m_lastFailed ? m_lastNumber : 0; }
    QString lastErrorText() const { return m_lastFailed ? m_lastText : QString(); }
    // What the operator reads of the last failure: what happened, in Spanish (no server to
    // connect to, the server lost, read-only, full, a lock of another station, a missing
    // table), then the server's own text. Empty after a success.
    QString failureReason() const { return m_lastFailed ? m_lastReason : QString(); }
    int affectedRows() const { return m_affected; }
    QVariant lastInsertId() const { return m_lastInsertId; }
    // Column names of the last QuerySELECT, in select order.
    QStringList lastColumns() const { return m_lastColumns; }

    // A transaction on the current connection (connecting first when needed). Rollback
    // and commit failures are logged like statement failures.
    // A transaction the server ends on its own (a deadlock, a lock wait that ran out, a
    // cluster's certification, a lost connection, or an end it only shows by the session
    // being outside a transaction afterwards) is over: every statement and the commit that
    // follow fail at once with that failure, without reaching the server, until rollback()
    // (or begin()); so nothing meant for it runs on its own, and a commit never counts rows
    // the server has thrown away. Before the commit the server is asked whether the
    // transaction is still open, which brings out an end it had not told yet.
    bool begin();
    bool commit();
    void rollback();
    // Whether the server ended the current transaction (see above).
    bool transactionOver() const { return m_inTransaction && m_transactionOver; }

    // Runs `work`, one whole transaction (begin, statements, commit, with a rollback where
    // it fails), and runs it again whole, after a short wait, while it fails in a way another
    // attempt can get past: a conflict with another transaction (conflicted()), or, on a
    // cluster node, the node not ready (1047) or the connection lost while the cluster
    // changes its view, as long as the node takes a connection again. At most
    // kTransactionAttempts runs; the failures of the runs that are tried again show no box.
    // `work` must leave nothing behind when it fails (every attempt starts afresh).
    bool transaction(const std::function<bool()> &work);
    static constexpr int kTransactionAttempts = 5;
    // Whether the last failure is one that transaction() tries again.
    bool mayTryAgain() const;
    // Waits before attempt `attempt` (2, 3, ...): longer each time, a few seconds in all, so
    // that a cluster has installed its new view by the last one.
    void waitBeforeAttempt(int attempt);

    // Whether the server of the last connection is a node of a synchronous cluster
    // (@@wsrep_on). On such a node every connection waits, before each read, until the node
    // has applied what the others committed (wsrep_sync_wait), so that it reads what other
    // stations wrote through other nodes.
    bool clusterNode() const { return m_clusterNode; }

    // On: a statement the server refused leaves the connection open for the next one (a
    // bulk run retrying row by row must not connect again for every refused row); a lost
    // connection is still made again. Side connections of a DatabaseThread take it over.
    void setKeepConnectionOnRefusal(bool on) { m_keepOnRefusal = on; }
    bool keepsConnectionOnRefusal() const { return m_keepOnRefusal; }

    // The most '?' placeholders one statement may hold on this data source: the server's
    // 65,535, or the 32,767 the MariaDB ODBC driver takes (it fails a statement of more, or
    // worse). A statement with more values fails at once without reaching the driver.
    static constexpr int kServerPlaceholders = 65535;
    static constexpr int kOdbcPlaceholders = 32767;
    int placeholderLimit() const;
    // The values a statement of many rows holds at most on this data source: the
    // placeholder limit through the MySQL client; through ODBC fewer, for the driver's work
    // for each value grows with the number of values of the statement.
    static constexpr int kOdbcValuesPerStatement = 4000;
    int valuesPerStatement() const;
    // The rows of one execution of a bulk statement sent as the ODBC driver's parameter arrays.
    static constexpr int kOdbcRowsPerArray = 2000;

    // Whether the last connect went through an ODBC data source.
    bool throughOdbc() const { return cModo.startsWith(QLatin1String("ODBC")); }

    // The data source, for code that needs the driver itself.
    QSqlDatabase oDataSource() const;

    // Seconds the client waits for the server to answer (and to take a request) before the
    // statement fails as a lost connection; from the next connect on.
    static constexpr int kReadTimeoutSeconds = 120;
    // For the forms whose statements rebuild whole tables.
    static constexpr int kLongReadTimeoutSeconds = 3600;
    void setReadTimeout(int seconds) { m_readTimeout = seconds > 0 ? seconds : kReadTimeoutSeconds; }
    int readTimeout() const { return m_readTimeout; }

    // Folder of the connection file and the error table; the working folder by default.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

private:
    // `reuse`: the statement may run on `query` as prepared by its last run, when that was
    // the same text on the same connection (the bulk writes send one text many times).
    bool run(QSqlQuery &query, const QString &statement, const QVariantList &params, const char *procedure,
             bool reuse = false);
    // Hands the rows of the executed `query` to `onRow` in order, until it returns false;
    // false (the failure reported) when reading them failed. Through ODBC the rows are read
    // from the driver by the program (OdbcRows), and what the statement gives after them
    // is put aside.
    bool readRows(QSqlQuery &query, const std::function<bool(const std::vector<QVariant> &)> &onRow,
                  const char *procedure);
    // Every failure of a statement, bulk request, transaction start or commit: logged, and
    // the connection is made again by the next call.
    void failed(const QString &text, int number, const QString &code, const char *procedure);
    // A bulk request's outcome; `values` (made only when needed) are sent row by row where
    // the server has no array binding.
    bool bulkEnded(const ArrayInsertResult &result, const QString &statement, int columns,
                   const std::function<QVariantList()> &values);
    void failed(const QSqlError &error, const char *procedure);
    void startRequest();
    // True (and the call fails with the failure that ended it) when the current transaction
    // is over.
    bool refusedAfterTransactionEnd();
    // After a statement that ran inside a transaction: false (the statement failed) when the
    // server says the session is no longer in one.
    bool stillInTransaction(const char *procedure);
    // Whether the session is in a transaction, as the server says when asked (the ODBC
    // driver keeps the status of its answers to itself, and no error answer carries it).
    std::optional<bool> askServerInTransaction();
    // On a cluster node, just before the commit: whether the server still holds the
    // transaction (false: the call failed as a deadlock, to be tried again whole).
    bool openBeforeCommit(QSqlDatabase &db);
    void logStatementError(const QString &text, int number, const char *procedure);
    // A failed connect: recorded with the database object's message and the reason.
    void connectFailed(const QString &why, const QString &message);
    void closeDataSource();
    QString path(const char *name) const;

    QString m_connectionName;
    QString m_folder;
    bool m_lastFailed = false;
    bool m_connectionLost = false;
    bool m_refusesEveryRow = false;
    bool m_keepOnRefusal = false;
    int m_readTimeout = kReadTimeoutSeconds;
    int m_affected = 0;
    int m_lastNumber = 0;
    QString m_lastText;
    QString m_lastReason;
    bool m_clusterNode = false;
    bool m_inTransaction = false;
    bool m_transactionOver = false;
    QVariant m_lastInsertId;
    QStringList m_lastColumns;
    // The last data statement with values, kept prepared.
    std::unique_ptr<QSqlQuery> m_kept;
    QString m_keptText;
};

// The server's own text of a failure, without the client layers' prefixes: "fConectar: ",
// the ODBC driver's "[ma-3.1.15][10.11.19-MariaDB…]" and Qt's "QMYSQL: Unable to …" or
// "QODBC: Unable to execute statement".
QString serverOwnText(const QString &text);

// Keeps `db`'s connection after a refusal while it lives (TModulo::setKeepConnectionOnRefusal).
class KeepConnectionOnRefusal {
public:
    explicit KeepConnectionOnRefusal(TModulo &db) : m_db(db), m_before(db.keepsConnectionOnRefusal())
    {
        db.setKeepConnectionOnRefusal(true);
    }
    ~KeepConnectionOnRefusal() { m_db.setKeepConnectionOnRefusal(m_before); }
    KeepConnectionOnRefusal(const KeepConnectionOnRefusal &) = delete;
    KeepConnectionOnRefusal &operator=(const KeepConnectionOnRefusal &) = delete;

private:
    TModulo &m_db;
    bool m_before;
};

} // namespace velmor
