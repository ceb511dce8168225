/*
 * Runs the agent's SQL on a borrowed TModulo: the station's row in `gfuncion`, the checks of an
 * order's terminal and operator, and the transaction that stores punches. Values are bound as
 * parameters. Success is read from the connection's lastFailed() straight after a statement,
 * before another one can replace the answer.
 */
#include "StationStore.h"

#include "db/TModulo.h"
#include "operators/OperatorStore.h"
#include "security/SecuritySettings.h"

#include <QVariantList>

namespace velmor {

namespace {

// A statement that ran is done, whether or not it changed a row (a heartbeat on a row
// that already says so changes none).
bool ran(TModulo &db, const QString &statement, const QVariantList &params)
{
    db.QueryDATA(statement, params);
    return !db.lastFailed();
}

} // namespace

bool StationStore::registerStation(const QString &cDevice, const QString &cUser)
{
    const QVariant count = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM gfuncion WHERE desmachine = ?"), {cDevice});
    // A failed count could read as 0 and lead on to the INSERT.
    if (m_db.lastFailed())
        return false;
    // `cparam` is left alone, so an order queued while the agent was off is still there for a
    // later poll.
    if (count.toInt() > 0)
        return ran(m_db, QStringLiteral("UPDATE gfuncion SET cingreso = ?, codfuncion = '1', ctipfuncion = '0' "
                                             "WHERE desmachine = ?"),
                              {cUser, cDevice});
    return ran(m_db, QStringLiteral("INSERT INTO gfuncion (cingreso, desmachine, codfuncion, ctipfuncion) "
                                         "VALUES (?, ?, '1', '0')"),
                          {cUser, cDevice});
}

std::optional<StationRow> StationStore::station(const QString &cDevice, bool *failed)
{
    const auto rows = m_db.QuerySELECT(
        QStringLiteral("SELECT desmachine, codfuncion, cingreso, cparam FROM gfuncion WHERE desmachine = ?"), {cDevice});
    if (failed)
        *failed = m_db.lastFailed();
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList &r = rows.front();
    return StationRow{r.value(1).toString(), r.value(2).toString(), r.value(3).toString()};
}

// Also puts `ctipfuncion` back to '0', over the end state the order before it left there.
bool StationStore::heartbeat(const QString &cDevice)
{
    return ran(m_db, QStringLiteral("UPDATE gfuncion SET codfuncion = '1', ctipfuncion = '0' WHERE desmachine = ?"),
                          {cDevice});
}

bool StationStore::setState(const QString &cDevice, const QString &state)
{
    return ran(m_db, QStringLiteral("UPDATE gfuncion SET ctipfuncion = ? WHERE desmachine = ?"), {state, cDevice});
}

// One statement both tests and blanks `cparam`, so an order the panel writes meanwhile is not lost
// between a read and a write: if A ran and B now stands there, B stays for the next poll.
// `desfuncion` takes the first 64 characters of `why`.
bool StationStore::finishOrder(const QString &cDevice, const QString &ranOrder, const QString &state,
                               const QString &why)
{
    return ran(m_db, QStringLiteral("UPDATE gfuncion SET ctipfuncion = ?, desfuncion = ?, "
                                         "cparam = IF(cparam = ?, ' ', cparam) WHERE desmachine = ?"),
                          {state, why.left(64), ranOrder, cDevice});
}

bool StationStore::deregister(const QString &cDevice)
{
    return ran(m_db, QStringLiteral("UPDATE gfuncion SET codfuncion = '0', ctipfuncion = '0' WHERE desmachine = ?"),
                          {cDevice});
}

// Only the columns are trimmed, so `number` and `ip` must come without blanks at their ends. A
// terminal registered with an empty family gives an empty text, not nothing; runGroup() reports
// the two differently.
std::optional<QString> StationStore::registeredFamily(const QString &number, const QString &ip, bool *failed)
{
    const auto rows = m_db.QuerySELECT(
        QStringLiteral("SELECT zfcom FROM zfreloj WHERE TRIM(zfnumero) = ? AND TRIM(zfip) = ?"), {number, ip});
    if (failed)
        *failed = m_db.lastFailed();
    if (m_db.lastFailed() || rows.isEmpty())
        return std::nullopt;
    return rows.front().value(0).toString().trimmed();
}

bool StationStore::isOperator(const QString &code, bool *failed)
{
    if (failed)
        *failed = false;
    // The installation's master operator signs in without a row of his own.
    const QString master = currentSecurity().masterCode.trimmed();
    // A blank `code` would equal an empty master code, so that case is ruled out first.
    if (!master.isEmpty() && code.trimmed().compare(master, Qt::CaseInsensitive) == 0)
        return true;
    const bool found = OperatorStore(m_db).exists(code);
    if (failed)
        *failed = m_db.lastFailed();
    return found && !m_db.lastFailed();
}

// All rows go in or none: on false the caller keeps its list and sends it whole again. 1200 rows
// make statements of 500, 500 and 200.
bool StationStore::insertPunches(const QList<RawPunch> &rows, QString *lastStatement)
{
    if (rows.isEmpty())
        return true;
    if (!m_db.begin())
        return false;
    const QString head = QStringLiteral("INSERT IGNORE INTO fmarcas (codperson,fecha,hora,device) VALUES ");
    for (qsizetype start = 0; start < rows.size(); start += kPunchStatementRows) {
        const qsizetype n = std::min<qsizetype>(kPunchStatementRows, rows.size() - start);
        QString statement = head;
        QVariantList values;
        values.reserve(n * 4);
        for (qsizetype i = 0; i < n; ++i) {
            const RawPunch &r = rows[start + i];
            statement += i ? QStringLiteral(",(?,?,?,?)") : QStringLiteral("(?,?,?,?)");
            values << r.code << r.date << r.time << r.device;
        }
        if (!ran(m_db, statement, values)) {
            m_db.rollback();
            return false;
        }
        // Readable text for the trace file; the statement that runs binds its values instead. Each
        // batch overwrites it, so the last one remains.
        if (lastStatement) {
            QString shown = head;
            for (qsizetype i = 0; i < n; ++i) {
                const RawPunch &r = rows[start + i];
                shown += QStringLiteral("%1('%2','%3','%4','%5')")
                             .arg(i ? QStringLiteral(",") : QString(), r.code, r.date, r.time, r.device);
            }
            *lastStatement = shown;
        }
    }
    return m_db.commit();
}

} // namespace velmor
