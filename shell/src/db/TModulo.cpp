#include "TModulo.h"

#include "ArrayInsert.h"
#include "BoundValue.h"
#include "ClientConnection.h"
#include "ConnectionFile.h"
#include "RowReader.h"
#include "app/ProgramProfile.h"
#include "log/ErrorLog.h"
#include "MultiRowStatement.h"
#include "OdbcArrayInsert.h"
#include "OdbcConnectionText.h"
#include "OdbcRows.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

namespace velmor {

namespace {
std::atomic<quint64> g_objects{0};
const QString kConnectFailed = QStringLiteral("Error al Conectar, Revise su Conexion");

// The statements of the system rely on zero dates and on omitted NOT NULL columns.
constexpr const char *kSessionMode = "SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'";

// The time-out setting counts milliseconds; the client counts whole seconds.
int connectTimeoutSeconds(const QString &text)
{
    const int ms = text.trimmed().toInt();
    return ms <= 0 ? 1 : (ms + 999) / 1000;
}

// Failures that leave no server on the other end: it cannot be reached (2002, 2003,
// 2005), it went away or the connection broke or timed out (2006, 2013, 2055), it is
// shutting down (1053) or the session was killed (1927); the network errors the server
// reports (1158 to 1161); a read or write that failed on the connection (5013, 5014, as
// the ODBC driver reports a server that is gone); a communication failure through ODBC
// (SQL states 08xxx).
// Failures after which the server holds no more of the transaction, or after which it must
// not go on (a lock wait that ran out rolls back its statement only): a deadlock or a
// cluster's certification (1213), the lock wait (1205), a node that left the cluster's
// primary view (1047), a commit that failed (1180).
bool endsTheTransaction(int number)
{
    return number == 1213 || number == 1205 || number == 1047 || number == 1180;
}

constexpr int kDeadlock = 1213;
// A cluster node can end a transaction between two statements (another node's commit of
// the same rows) and tell it with the next command, which may be one without an answer:
// the session is then outside the transaction, and a statement meant for it ran alone.
constexpr const char *kEndedUntold = "el servidor termino la transaccion sin avisar (conflicto con otra estacion)";

bool isConnectionLoss(int number, const QString &code)
{
    switch (number) {
    case 1053: case 1158: case 1159: case 1160: case 1161: case 1927:
    case 2002: case 2003: case 2005: case 2006: case 2013: case 2055:
    case 5013: case 5014: // a read or write on the connection failed (the client under the ODBC driver)
        return true;
    default:
        return code.startsWith(QLatin1String("08"));
    }
}

// Refusals that do not depend on the row: the table or the disk is full (1021, 1114, and
// an engine's "error 28", no space left, as 1030), the server or the table is read-only
// (1290 for --read-only, 1792 in a read-only transaction, 1036), the server is out of
// memory (1037, 1041).
bool isRefusalOfEveryRow(int number, const QString &text)
{
    switch (number) {
    case 1021: case 1036: case 1037: case 1041: case 1114: case 1290: case 1792:
        return true;
    case 1030:
        return text.contains(QLatin1String("error 28"));
    default:
        return false;
    }
}
// What happened, as the operator reads it, for a failure of `number` (`lost`: the
// connection is gone).
QString failureKind(int number, bool lost, const QString &text)
{
    if (lost)
        return QStringLiteral("Se perdio la conexion con el servidor");
    switch (number) {
    case 1290: case 1792: case 1036:
        return QStringLiteral("El servidor solo acepta lecturas (solo lectura)");
    case 1021: case 1114:
        return QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno)");
    case 1030:
        return text.contains(QLatin1String("error 28")) ? QStringLiteral("El servidor no acepta mas datos (disco lleno)")
                                                         : QString();
    case 1037: case 1041:
        return QStringLiteral("El servidor no tiene memoria suficiente");
    case 1213:
        return QStringLiteral("Conflicto con otra estacion que grababa los mismos datos");
    case 1205:
        return QStringLiteral("Se agoto la espera de un bloqueo de otra estacion");
    case 1146:
        return QStringLiteral("Falta una tabla en la base de datos");
    default:
        return QString();
    }
}

QString joinedReason(const QString &kind, const QString &text)
{
    if (kind.isEmpty())
        return text;
    return text.isEmpty() ? kind : kind + QStringLiteral(": ") + text;
}
} // namespace

QString serverOwnText(const QString &text)
{
    static const QRegularExpression layer(QStringLiteral("\\s*\\bQ(?:MYSQL|ODBC|MARIADB)3?: [^\\n]*"));
    static const QRegularExpression frame(QStringLiteral("^(?:\\s*\\[[^\\]\\n]*\\])+\\s*"));
    QString out = text.trimmed();
    if (out.startsWith(QLatin1String("fConectar: ")))
        out.remove(0, 11);
    QString bare = out;
    bare.remove(layer);
    bare.remove(frame);
    bare = bare.trimmed();
    if (!bare.isEmpty())
        return bare;
    // Only the layer's own words: those, without its name.
    static const QRegularExpression name(QStringLiteral("^Q(?:MYSQL|ODBC|MARIADB)3?: "));
    return out.remove(name).trimmed();
}

TModulo::TModulo(QObject *) : cNport(QString::number(currentProgram().startPort))
{
    m_connectionName = QStringLiteral("TModulo-%1").arg(++g_objects);
}

TModulo::~TModulo()
{
    closeDataSource();
}

QString TModulo::path(const char *name) const
{
    return m_folder.isEmpty() ? QString::fromLatin1(name) : QDir(m_folder).filePath(QString::fromLatin1(name));
}

void TModulo::closeDataSource()
{
    if (m_kept)
        *m_kept = QSqlQuery(); // releases the connection; the object may be in use by run()
    m_keptText.clear();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    lConnected = false;
}

QSqlDatabase TModulo::oDataSource() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool TModulo::fConectar()
{
    oError = std::make_unique<ErrorLog>();
    oError->cNameError = path(qPrintable(oError->cNameError));
    closeDataSource();
    // Until it is open there is no server to run anything on.
    m_connectionLost = true;

    QString why;
    bool otherKeys = false;
    const auto settings = readConnectionFile(path(kConnectionFileName), &why, &otherKeys);
    if (!settings) {
        connectFailed(why, otherKeys ? kConnectFailed + QLatin1Char('\n') + QString::fromLatin1(kOtherKeysMessage)
                                     : kConnectFailed);
        return false;
    }
    cBd = settings->database;
    cHost = settings->host;
    cUser = settings->user;
    cClave = settings->password;
    cNport = settings->port;
    cModo = settings->kind;
    cTime = settings->timeout;
    cTipo = settings->type;

    QSqlDatabase db;
    if (cModo.startsWith(QLatin1String("ODBC"))) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
        // A connection text ("DRIVER=...;SERVER=...") is used as it stands; otherwise the
        // data-source name is the database name the ODBC driver manager looks up. The user
        // and password go in the text as values (the Qt driver would add them as they are).
        db.setDatabaseName(qtDatabaseNameFor(odbcConnectionText(
            {cBd.contains('=') ? cBd : cHost, cUser, cClave, connectTimeoutSeconds(cTime), m_readTimeout})));
        // Drivers that take no time-out keywords honour the attributes.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                                 .arg(connectTimeoutSeconds(cTime))
                                 .arg(m_readTimeout));
    } else if (cModo.startsWith(QLatin1String("mysql"))) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
        db.setHostName(cHost);
        db.setDatabaseName(cBd);
        db.setPort(cNport.toInt());
        db.setConnectOptions(
            QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
                .arg(connectTimeoutSeconds(cTime))
                .arg(m_readTimeout));
        db.setUserName(cUser);
        db.setPassword(cClave);
    } else {
        connectFailed(QStringLiteral("no hay origen de datos para el tipo de servidor '%1'").arg(cModo), kConnectFailed);
        return false;
    }
    if (!db.open()) {
        // The driver's text names the user and host, never the password.
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        closeDataSource();
        connectFailed(why, kConnectFailed);
        return false;
    }
    QSqlQuery mode(db);
    mode.exec(QString::fromLatin1(kSessionMode)); // servers other than MySQL may refuse it
    // A cluster node (MariaDB Galera) reads what the other nodes committed only once it has
    // applied it; the reads of this connection wait for that. Other servers have no such
    // variable, or have it off.
    m_clusterNode = mode.exec(QStringLiteral("SELECT @@wsrep_on")) && mode.next() && mode.value(0).toInt() == 1;
    if (m_clusterNode)
        mode.exec(QStringLiteral("SET SESSION wsrep_sync_wait = @@session.wsrep_sync_wait | 1"));
    mode.finish();
    lConnected = true;
    m_connectionLost = false;
    return true;
}

void TModulo::connectFailed(const QString &why, const QString &message)
{
    m_lastText = serverOwnText(why);
    m_lastReason = joinedReason(QStringLiteral("No se pudo conectar con el servidor de la base de datos"), m_lastText);
    oError->setReason(m_lastReason, m_lastText);
    oError->mErrorLog(QStringLiteral("fConectar: ") + why, message);
}

void TModulo::logStatementError(const QString &text, int number, const char *procedure)
{
    if (!oError)
        oError = std::make_unique<ErrorLog>();
    oError->setReason(m_lastReason, m_lastText);
    const QString source = cModo.startsWith(QLatin1String("ODBC")) ? QStringLiteral("ODBC") : QStringLiteral("MySQL");
    oError->mErrorLog(QList<StatementError>{{source, text, number, QStringLiteral("TModulo:%1").arg(procedure)}});
}

void TModulo::startRequest()
{
    m_lastFailed = true;
    m_connectionLost = false;
    m_refusesEveryRow = false;
    m_affected = 0;
    m_lastNumber = 0;
    m_lastText.clear();
    m_lastReason.clear();
    m_lastInsertId = QVariant();
}

void TModulo::failed(const QString &text, int number, const QString &code, const char *procedure)
{
    m_lastFailed = true;
    m_lastNumber = number;
    m_lastText = serverOwnText(text);
    m_connectionLost = isConnectionLoss(number, code);
    m_refusesEveryRow = !m_connectionLost && isRefusalOfEveryRow(number, text);
    m_lastReason = joinedReason(failureKind(number, m_connectionLost, text), m_lastText);
    // The server answered a refusal: the connection still serves, when asked to keep it.
    if (m_connectionLost || !m_keepOnRefusal || !oDataSource().isOpen())
        lConnected = false;
    if (m_inTransaction && (m_connectionLost || endsTheTransaction(number)))
        m_transactionOver = true;
    logStatementError(text, number, procedure);
    // A statement of a transaction that a cluster node ended untold ran alone: its refusal
    // (a duplicate key of the rows the transaction had removed) is the conflict's, and the
    // transaction is tried again whole as for any conflict.
    if (!m_clusterNode || !m_inTransaction || m_transactionOver)
        return;
    if (const std::optional<bool> in = askServerInTransaction(); in && !*in)
        failed(QString::fromLatin1(kEndedUntold), kDeadlock, QStringLiteral("40001"), procedure);
}

bool TModulo::refusedAfterTransactionEnd()
{
    if (!transactionOver())
        return false;
    // The failure that ended it stays what the caller sees (its number decides a retry).
    m_lastFailed = true;
    m_affected = 0;
    m_lastInsertId = QVariant();
    return true;
}

bool TModulo::stillInTransaction(const char *procedure)
{
    if (!m_inTransaction)
        return true;
    std::optional<bool> in = serverInTransaction(oDataSource());
    if (!in && throughOdbc())
        in = askServerInTransaction();
    if (!in || *in)
        return true;
    failed(QString::fromLatin1(kEndedUntold), kDeadlock, QStringLiteral("40001"), procedure);
    return false;
}

std::optional<bool> TModulo::askServerInTransaction()
{
    QSqlDatabase db = oDataSource();
    if (!db.isOpen())
        return std::nullopt;
    QSqlQuery in(db);
    if (!in.exec(QStringLiteral("SELECT @@in_transaction")) || !in.next())
        return std::nullopt;
    return in.value(0).toInt() == 1;
}

void TModulo::failed(const QSqlError &error, const char *procedure)
{
    const QString code = error.nativeErrorCode();
    failed(error.text(), code.toInt(), code, procedure);
}

int TModulo::placeholderLimit() const
{
    QString kind = cModo;
    if (kind.isEmpty()) { // not connected yet: the connection file says which source it will be
        if (const auto settings = readConnectionFile(path(kConnectionFileName)))
            kind = settings->kind;
    }
    return kind.startsWith(QLatin1String("ODBC")) ? kOdbcPlaceholders : kServerPlaceholders;
}

int TModulo::valuesPerStatement() const
{
    const int limit = placeholderLimit();
    return limit == kOdbcPlaceholders ? kOdbcValuesPerStatement : limit;
}

bool TModulo::run(QSqlQuery &query, const QString &statement, const QVariantList &params, const char *procedure,
                  bool reuse)
{
    if (refusedAfterTransactionEnd())
        return false;
    startRequest();
    if (!lConnected && !fConectar())
        return false; // the connect failure has been reported
    QSqlDatabase db = oDataSource();
    if (!db.isOpen()) {
        m_connectionLost = true;
        lConnected = false;
        m_lastText = QStringLiteral("la conexion con el servidor no esta abierta");
        m_lastReason = joinedReason(QStringLiteral("Se perdio la conexion con el servidor"), m_lastText);
        if (!oError)
            oError = std::make_unique<ErrorLog>();
        oError->setReason(m_lastReason, m_lastText);
        oError->mErrorLog(QString::fromLatin1(procedure));
        return false;
    }
    if (params.size() > placeholderLimit()) {
        // As the server refuses a statement of too many placeholders (1390).
        failed(QStringLiteral("la sentencia lleva %1 valores, mas de los %2 que admite el origen de datos")
                   .arg(params.size())
                   .arg(placeholderLimit()),
               1390, QStringLiteral("HY000"), procedure);
        return false;
    }
    const bool prepared = reuse && !params.isEmpty() && !m_keptText.isEmpty() && m_keptText == statement
                          && query.driver() == db.driver();
    if (!prepared) {
        query = QSqlQuery(db);
        query.setForwardOnly(true);
    }
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(statement);
    } else {
        ok = prepared || query.prepare(statement);
        if (ok) {
            bindValues(query, params);
            ok = query.exec();
        }
    }
    if (!ok) {
        failed(query.lastError(), procedure);
        return false;
    }
    if (!stillInTransaction(procedure))
        return false;
    m_lastFailed = false;
    m_affected = query.numRowsAffected();
    // Drivers without it (ODBC) only warn when asked.
    if (db.driver()->hasFeature(QSqlDriver::LastInsertId))
        m_lastInsertId = query.lastInsertId();
    return true;
}

bool TModulo::readRows(QSqlQuery &query, const std::function<bool(const std::vector<QVariant> &)> &onRow,
                       const char *procedure)
{
    const int columns = query.record().count();
    std::vector<QVariant> values(std::size_t(std::max(columns, 0)));
    if (!runsOnOdbc(query)) {
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                values[std::size_t(c)] = query.value(c);
            if (!onRow(values))
                break;
        }
        return true;
    }
    OdbcRows rows(query);
    while (rows.next(values))
        if (!onRow(values))
            break;
    if (rows.failed()) {
        failed(rows.errorText(), rows.errorNumber(), rows.errorState(), procedure);
        return false;
    }
    rows.discardRest();
    return true;
}

Rows TModulo::QuerySELECT(const QString &statement, const QVariantList &params)
{
    QSqlQuery query;
    Rows rows;
    m_lastColumns.clear();
    if (!run(query, statement, params, "QuerySELECT"))
        return rows;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    for (int c = 0; c < columns; ++c)
        m_lastColumns.append(record.fieldName(c));
    const bool read = readRows(query, [&rows](const std::vector<QVariant> &values) {
        rows.append(QVariantList(values.begin(), values.end()));
        return true;
    }, "QuerySELECT");
    if (!read)
        rows.clear();
    return rows;
}

bool TModulo::QueryEACH(const QString &statement, const QVariantList &params, const EachRow &onRow)
{
    m_lastColumns.clear();
    if (refusedAfterTransactionEnd())
        return false;
    startRequest();
    if (!lConnected && !fConectar())
        return false;
    // On a MariaDB connection each row is fetched into the same buffers and read from them.
    RowReadResult r = readEveryRow(oDataSource(), statement, params, onRow);
    switch (r.kind) {
    case RowReadResult::Kind::Done:
        if (!stillInTransaction("QueryEACH"))
            return false;
        m_lastFailed = false;
        m_affected = int(r.rows);
        m_lastColumns = std::move(r.columns);
        return true;
    case RowReadResult::Kind::Failed:
        failed(r.error, r.number, QString::number(r.number), "QueryEACH");
        return false;
    case RowReadResult::Kind::Unsupported:
        break;
    }
    // Elsewhere the driver's values of each row, one row at a time.
    QSqlQuery query;
    if (!run(query, statement, params, "QueryEACH"))
        return false;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    for (int c = 0; c < columns; ++c)
        m_lastColumns.append(record.fieldName(c));
    const qsizetype size = query.size();
    return readRows(query, [&](const std::vector<QVariant> &values) {
        onRow(RowValues(values.data(), columns, size));
        return true;
    }, "QueryEACH");
}

bool TModulo::QueryDATA(const QString &statement, const QVariantList &params)
{
    if (params.isEmpty()) {
        QSqlQuery query;
        if (!run(query, statement, params, "QueryDATA"))
            return false;
        return currentProgram().queryDataNeedsRows ? m_affected > 0 : true;
    }
    // Kept prepared for the next run of the same text: a bulk write sends one statement of
    // thousands of values many times, and preparing it costs as much as running it.
    if (!m_kept)
        m_kept = std::make_unique<QSqlQuery>();
    const bool ok = run(*m_kept, statement, params, "QueryDATA", true);
    if (!ok) {
        *m_kept = QSqlQuery();
        m_keptText.clear();
        return false;
    }
    m_keptText = statement;
    return currentProgram().queryDataNeedsRows ? m_affected > 0 : true;
}

bool TModulo::QueryBULK(const QString &statement, int columns, const QVariantList &values)
{
    if (refusedAfterTransactionEnd())
        return false;
    startRequest();
    if (!lConnected && !fConectar())
        return false;
    return bulkEnded(runForEveryRow(oDataSource(), statement, columns, values), statement, columns,
                     [&values] { return values; });
}

bool TModulo::QueryBULK(const QString &statement, const RowTexts &rows)
{
    if (refusedAfterTransactionEnd())
        return false;
    startRequest();
    if (!lConnected && !fConectar())
        return false;
    return bulkEnded(runForEveryRow(oDataSource(), statement, rows), statement, rows.columns(),
                     [&rows] { return rows.toValues(); });
}

bool TModulo::bulkEnded(const ArrayInsertResult &r, const QString &statement, int columns,
                        const std::function<QVariantList()> &valuesOf)
{
    switch (r.kind) {
    case ArrayInsertResult::Kind::Done:
        if (!stillInTransaction("QueryBULK"))
            return false;
        m_lastFailed = false;
        m_affected = int(r.affected);
        return true;
    case ArrayInsertResult::Kind::Failed:
        failed(r.error, r.number, QString::number(r.number), "QueryBULK");
        return false;
    case ArrayInsertResult::Kind::Unsupported:
        break;
    }
    const QVariantList values = valuesOf();
    if (throughOdbc() && columns > 0 && values.size() > columns) {
        // The driver's parameter arrays: each column bound once for thousands of rows.
        const OdbcArrayResult arrays = runOdbcArrays(oDataSource(), statement, columns, values, kOdbcRowsPerArray);
        switch (arrays.kind) {
        case OdbcArrayResult::Kind::Done:
            if (!stillInTransaction("QueryBULK"))
                return false;
            m_lastFailed = false;
            m_affected = int(arrays.affected);
            return true;
        case OdbcArrayResult::Kind::Failed:
            failed(arrays.error, arrays.number, arrays.state, "QueryBULK");
            return false;
        case OdbcArrayResult::Kind::Unsupported:
            break;
        }
    }
    if (!m_kept)
        m_kept = std::make_unique<QSqlQuery>();
    int affected = 0;
    // Many rows to a statement, as many as the source takes well; row by row only for a
    // statement that cannot carry more than one.
    const MultiRowStatement multi(statement, columns);
    const qsizetype rows = columns > 0 ? values.size() / columns : 0;
    if (multi.valid() && rows > 1) {
        const qsizetype perStatement = std::max<qsizetype>(1, valuesPerStatement() / columns);
        for (qsizetype at = 0; at < rows; at += perStatement) {
            const qsizetype count = std::min(perStatement, rows - at);
            const QString text = multi.forRows(int(count));
            if (!run(*m_kept, text, values.mid(at * columns, count * columns), "QueryBULK", true)) {
                *m_kept = QSqlQuery();
                m_keptText.clear();
                return false;
            }
            m_keptText = text;
            affected += m_affected;
        }
        m_lastFailed = false;
        m_affected = affected;
        return true;
    }
    for (qsizetype at = 0; columns > 0 && at + columns <= values.size(); at += columns) {
        if (!run(*m_kept, statement, values.mid(at, columns), "QueryBULK", true)) {
            *m_kept = QSqlQuery();
            m_keptText.clear();
            return false;
        }
        m_keptText = statement;
        affected += m_affected;
    }
    m_lastFailed = false;
    m_affected = affected;
    return true;
}

QVariant TModulo::QueryVALUE(const QString &statement, const QVariantList &params)
{
    QSqlQuery query;
    if (!run(query, statement, params, "QueryVALUE"))
        return QVariant();
    QVariant value;
    if (!readRows(query, [&value](const std::vector<QVariant> &values) {
            value = values.empty() ? QVariant() : values.front();
            return false;
        }, "QueryVALUE"))
        return QVariant();
    return value;
}

void TModulo::mDesconectar()
{
    if (lConnected)
        closeDataSource();
}

bool TModulo::fCheckConexion()
{
    if (lConnected)
        return false;
    return fConectar();
}

bool TModulo::fCheckConeccion()
{
    if (lConnected)
        return false;
    const bool ok = fConectar();
    closeDataSource();
    return ok;
}

// A transaction start or commit leaves what the last statement did as it was, unless it fails.
bool TModulo::begin()
{
    // One the server ended is rolled back, so that nothing of it is committed by this one
    // (a lock wait that ran out leaves the rest of it open on the server).
    if (transactionOver())
        rollback();
    m_connectionLost = false;
    m_refusesEveryRow = false;
    if (!lConnected && !fConectar())
        return false;
    QSqlDatabase db = oDataSource();
    if (db.transaction()) {
        m_inTransaction = true;
        m_transactionOver = false;
        return true;
    }
    failed(db.lastError(), "begin");
    if (!db.isOpen())
        m_connectionLost = true;
    return false;
}

bool TModulo::commit()
{
    if (refusedAfterTransactionEnd()) {
        // A lock wait that ran out leaves the rest of it open on the server.
        rollback();
        m_lastFailed = true;
        return false;
    }
    m_connectionLost = false;
    m_refusesEveryRow = false;
    QSqlDatabase db = oDataSource();
    if (db.isOpen() && m_clusterNode && !openBeforeCommit(db)) {
        rollback();
        m_lastFailed = true;
        return false;
    }
    m_inTransaction = false;
    if (db.isOpen() && db.commit())
        return true;
    failed(db.lastError(), "commit");
    if (!db.isOpen())
        m_connectionLost = true;
    return false;
}

bool TModulo::mayTryAgain() const
{
    if (!m_lastFailed)
        return false;
    if (conflicted())
        return true;
    // A cluster node that is not part of the cluster's primary view for a moment refuses
    // with 1047; one whose view changes under a commit may drop the connection.
    return m_clusterNode && (m_lastNumber == 1047 || m_connectionLost);
}

void TModulo::waitBeforeAttempt(int attempt)
{
    if (attempt < 2)
        return;
    // 0.25, 0.5, 1 and 2 s (conflicts) or 1, 2, 3 and 4 s (a cluster changing its view).
    const bool view = m_clusterNode && (m_connectionLost || m_lastNumber == 1047);
    const int ms = view ? 1000 * (attempt - 1) : 250 << std::min(attempt - 2, 3);
    QThread::msleep(ulong(ms));
}

bool TModulo::transaction(const std::function<bool()> &work)
{
    for (int attempt = 1;; ++attempt) {
        if (attempt == kTransactionAttempts)
            return work();
        ErrorBoxBatch quiet;
        if (work())
            return true;
        if (!mayTryAgain()) {
            quiet.showLast();
            return false;
        }
        waitBeforeAttempt(attempt + 1);
        // A node that lost the connection is asked again: one that does not take a
        // connection ends the attempts, as a server that is gone does.
        if (m_connectionLost) {
            bool back;
            {
                ErrorBoxBatch connect;
                back = fConectar();
                connect.forget();
            }
            if (!back) {
                m_lastFailed = true;
                quiet.showLast();
                return false;
            }
        }
        quiet.forget();
    }
}

bool TModulo::openBeforeCommit(QSqlDatabase &db)
{
    // An answered statement brings out an end of the transaction the node has not told yet,
    // and says whether the session still is in it.
    QSqlQuery open(db);
    if (!open.exec(QStringLiteral("SELECT @@in_transaction")) || !open.next()) {
        failed(open.lastError(), "commit");
        return false;
    }
    if (open.value(0).toInt() == 1 && stillInTransaction("commit"))
        return true;
    if (!transactionOver())
        failed(QString::fromLatin1(kEndedUntold), kDeadlock, QStringLiteral("40001"), "commit");
    return false;
}

void TModulo::rollback()
{
    m_inTransaction = false;
    m_transactionOver = false;
    // A connection that is gone has nothing to roll back (the server ends its transaction),
    // and a server that stopped answering would hold the caller for another time-out: it
    // is closed, so that the server ends the transaction as soon as it sees that.
    if (m_connectionLost) {
        closeDataSource();
        return;
    }
    QSqlDatabase db = oDataSource();
    if (!db.isOpen() || db.rollback())
        return;
    // A transaction the server did not end (a cluster node out of its cluster refuses every
    // statement, a rollback too) must not keep its row locks while the connection waits for
    // the next statement: the connection is closed, which ends it, and made again by the
    // next call. What the last statement did stays as it was, and the failure it follows
    // has had its box: this one is only recorded.
    const QSqlError error = db.lastError();
    db = QSqlDatabase();
    {
        ErrorBoxBatch recordOnly;
        logStatementError(error.text(), error.nativeErrorCode().toInt(), "rollback");
        recordOnly.forget();
    }
    closeDataSource();
}

} // namespace velmor
