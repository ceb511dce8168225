/*
 * Runs the SQL on fmarcas, asiste, personal and zfreloj through one TModulo connection and turns
 * the rows into plain structs. Raw punches enter fmarcas; openRawPunches reads those not yet
 * marked, the insertTaken methods write them to asiste, and the markTaken methods set 'X' so that
 * they are not read as open again. Lookups of many keys go through temporary tables, which exist
 * only on the connection that made them. Success is read from the connection's last statement, so
 * lastFailed() and affectedRows() must be read before another one runs.
 */
#include "PunchStore.h"

#include "TerminalRegister.h"
#include "app/AccessLevel.h"
#include "log/ErrorLog.h"
#include "security/Scramble.h"

#include <QDate>

namespace velmor {

namespace {
// For the group "(?,?)" and 3 rows the result is "(?,?),(?,?),(?,?)"; 0 rows give an empty string.
QString placeholders(const QString &group, qsizetype rows)
{
    QString out;
    out.reserve(rows * (group.size() + 1));
    for (qsizetype i = 0; i < rows; ++i) {
        if (i)
            out += QLatin1Char(',');
        out += group;
    }
    return out;
}

QString text(const QVariant &v)
{
    return v.toString();
}

// A QDate becomes yyyy-MM-dd; of a text value the first ten characters are kept, so a time part
// after the date is dropped.
QString dateText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString().left(10);
}

// Filled by position: the order here, in kTerminalColumns and in TerminalRow must stay the same. A
// missing column gives an empty string.
TerminalRow terminalFrom(const QVariantList &r)
{
    return {text(r.value(0)), text(r.value(1)), text(r.value(2)), text(r.value(3)), text(r.value(4)),
            text(r.value(5)), text(r.value(6)), text(r.value(7)), text(r.value(8))};
}

// The four values of fmarcas (codperson, fecha, hora, device) of `count` punches from
// `first`, in the order both insert statements bind them.
QVariantList rawPunchValues(const QList<RawPunch> &punches, qsizetype first, qsizetype count)
{
    QVariantList params;
    params.reserve(count * 4);
    for (qsizetype i = first; i < first + count; ++i) {
        const RawPunch &p = punches.at(i);
        params << p.code << p.date << p.time << p.device;
    }
    return params;
}

const QString kTerminalColumns =
    QStringLiteral("zfnumero,zfnombre,zftipo,zfip,zfcom,zfmodelo,zfserie,zkpuerto,modo");
} // namespace

// INSERT IGNORE skips a row whose key is already in the table instead of failing the statement, so
// a log can be sent again and only its new punches are added.
QString PunchStore::insertRawStatement(qsizetype rows)
{
    return QStringLiteral("INSERT IGNORE INTO fmarcas (codperson,fecha,hora,device) VALUES ")
           + placeholders(QStringLiteral("(?,?,?,?)"), rows);
}

BatchOutcome PunchStore::insertRaw(const QList<RawPunch> &punches, qsizetype first, qsizetype count)
{
    BatchOutcome outcome;
    if (count <= 0)
        return outcome;
    m_db.QueryDATA(insertRawStatement(count), rawPunchValues(punches, first, count));
    outcome.statements = 1;
    noteResult(outcome, int(count));
    return outcome;
}

// Call it right after the statement, while m_db still holds its result. With 1000 rows sent and
// 200 already in the table, inserted is 800 and stored is 1000. A failure that sets neither flag
// concerns this statement alone, and the caller may go on with the next.
void PunchStore::noteResult(BatchOutcome &outcome, int rows) const
{
    if (m_db.lastFailed()) {
        outcome.failed = 1;
        outcome.connectionLost = m_db.connectionLost();
        outcome.writesRefused = !outcome.connectionLost && m_db.refusesEveryRow();
    } else {
        outcome.inserted = m_db.affectedRows();
        outcome.stored = rows;
    }
}

// Takes keys in pieces until nextPiece gives an empty list, then counts the distinct keys sent and
// those found in fmarcas: 2500 keys with 1800 found give {2500, 1800}. Nothing comes back when a
// statement fails, so a failure is not mistaken for a count of 0.
std::optional<PunchStore::Held> PunchStore::rawPunchesHeld(const std::function<QList<RawPunch>()> &nextPiece)
{
    // The keys go into a session table of their own and are looked up by one join.
    m_db.QueryDATA(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS velmor_held"
                                  " (PRIMARY KEY (codperson, fecha, hora)) ENGINE=MEMORY"
                                  " SELECT codperson, fecha, hora FROM fmarcas LIMIT 0"));
    if (m_db.lastFailed())
        return std::nullopt;
    // The table outlives the call on the same connection, so the keys of an earlier call must go
    // first.
    m_db.QueryDATA(QStringLiteral("DELETE FROM velmor_held"));
    if (m_db.lastFailed())
        return std::nullopt;
    for (QList<RawPunch> punches = nextPiece(); !punches.isEmpty(); punches = nextPiece()) {
        QVariantList params;
        params.reserve(punches.size() * 3);
        for (const RawPunch &p : punches)
            params << p.code << p.date << p.time;
        if (!m_db.QueryBULK(QStringLiteral("INSERT IGNORE INTO velmor_held (codperson, fecha, hora) VALUES (?,?,?)"),
                            3, params))
            return std::nullopt;
    }
    // The LEFT JOIN keeps keys without a match, with NULL in f.codperson, which COUNT(f.codperson)
    // leaves out while COUNT(*) does not.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT COUNT(*), COUNT(f.codperson) FROM velmor_held h LEFT JOIN fmarcas f"
                       " ON f.codperson = h.codperson AND f.fecha = h.fecha AND f.hora = h.hora"));
    if (m_db.lastFailed() || rows.isEmpty())
        return std::nullopt;
    return Held{rows.first().value(0).toInt(), rows.first().value(1).toInt()};
}

// Sends the one-row statement with many rows of 4 bound values. It counts as one statement however
// many rows it carries, so a refusal gives failed = 1.
BatchOutcome PunchStore::insertRawTogether(const QList<RawPunch> &punches, qsizetype first, qsizetype count)
{
    BatchOutcome outcome;
    if (count <= 0)
        return outcome;
    m_db.QueryBULK(insertRawStatement(1), 4, rawPunchValues(punches, first, count));
    outcome.statements = 1;
    noteResult(outcome, int(count));
    return outcome;
}

namespace {
// COALESCE is needed because NULL <> 'X' is not true in SQL and would drop rows whose verificado
// is NULL. The text brings two placeholders, from and to, which must be bound before those a query
// adds after it.
const QString kOpenRaw = QStringLiteral("COALESCE(verificado,'')<>'X' AND fecha BETWEEN ? AND ?");
} // namespace

QList<RawPunch> PunchStore::openRawPunches(const QDate &from, const QDate &to)
{
    return openRawPunches(from, to, {});
}

QList<RawPunch> PunchStore::openRawPunches(const QDate &from, const QDate &to, const CodeRange &codes)
{
    QString where = kOpenRaw;
    QVariantList params = {from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
    // A null bound means no limit on that side; an empty string that is not null would still be
    // compared. Both ends are inclusive.
    if (!codes.first.isNull()) {
        where += QStringLiteral(" AND codperson >= ?");
        params.append(codes.first);
    }
    if (!codes.last.isNull()) {
        where += QStringLiteral(" AND codperson <= ?");
        params.append(codes.last);
    }
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codperson,fecha,hora,device FROM fmarcas WHERE %1 ORDER BY codperson,fecha,hora").arg(where),
        params);
    QList<RawPunch> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), dateText(r.value(1)), text(r.value(2)), text(r.value(3))});
    return out;
}

// One total per code over the same open punches that openRawPunches lists. Codes the server's
// comparison takes as equal share a total.
QList<std::pair<QString, int>> PunchStore::openRawCounts(const QDate &from, const QDate &to)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codperson, COUNT(*) FROM fmarcas WHERE %1 GROUP BY codperson ORDER BY codperson")
            .arg(kOpenRaw),
        {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    QList<std::pair<QString, int>> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), r.value(1).toInt()});
    return out;
}

QList<ActiveEmployee> PunchStore::activeEmployees()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT codperson,dniperson,nomperson,horario,gpgrupo,gpempresa FROM personal WHERE activo='S'"));
    QList<ActiveEmployee> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), text(r.value(1)), text(r.value(2)), text(r.value(3)),
                    text(r.value(4)), text(r.value(5))});
    return out;
}

// Keeps rows whose hora has ':' as its third character, as in "08:30:00", and whose atiempo does
// not; a NULL atiempo counts as not. The device stays empty because it is not selected.
QList<RawPunch> PunchStore::punchesBetween(const QDate &from, const QDate &to)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codpersona,fecha,hora FROM asiste WHERE fecha BETWEEN ? AND ?"
                       " AND SUBSTRING(hora,3,1)=':' AND COALESCE(SUBSTRING(atiempo,3,1),'')<>':'"),
        {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    QList<RawPunch> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), dateText(r.value(1)), text(r.value(2)).trimmed(), QString()});
    return out;
}

namespace {
const QString kStagedPunches = QStringLiteral("velmor_staged_asiste");

// The exact codes a query gives, one a row: grouped by their bytes, so that codes the
// server's comparison takes for the same one still come apart.
std::optional<QStringList> exactCodes(TModulo &db, const QString &sql, const QVariantList &params)
{
    const Rows rows = db.QuerySELECT(sql, params);
    if (db.lastFailed())
        return std::nullopt;
    QStringList out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append(text(r.value(0)));
    return out;
}
} // namespace

// Copies the rows that punchesBetween would select, so the two conditions must be changed
// together. stagedCodes and stagedPunchesOf read this copy and need the same connection; later
// changes to asiste do not show in it.
bool PunchStore::stagePunchesBetween(const QDate &from, const QDate &to)
{
    // This result needs no check: if the old table stayed, the CREATE without IF NOT EXISTS would
    // fail and be reported.
    m_db.QueryDATA(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(kStagedPunches));
    m_db.QueryDATA(QStringLiteral("CREATE TEMPORARY TABLE %1 (PRIMARY KEY (codpersona, fecha, hora)) ENGINE=InnoDB"
                                  " SELECT codpersona, fecha, hora FROM asiste WHERE fecha BETWEEN ? AND ?"
                                  " AND SUBSTRING(hora,3,1)=':' AND COALESCE(SUBSTRING(atiempo,3,1),'')<>':'")
                       .arg(kStagedPunches),
                   {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    return !m_db.lastFailed();
}

// Each HEX group holds a single spelling, which MIN names; "a1" and "A1" come out as two codes
// even where the server compares them as equal.
std::optional<QStringList> PunchStore::stagedCodes()
{
    return exactCodes(m_db,
                      QStringLiteral("SELECT MIN(codpersona) FROM %1 GROUP BY HEX(codpersona)").arg(kStagedPunches),
                      {});
}

// IN uses the server's comparison, so one code can also bring rows spelled differently; each row
// carries its own spelling. The rows come in no set order.
std::optional<QList<RawPunch>> PunchStore::stagedPunchesOf(const QStringList &codes)
{
    QList<RawPunch> out;
    if (codes.isEmpty())
        return out;
    QVariantList params;
    params.reserve(codes.size());
    for (const QString &c : codes)
        params.append(c);
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT codpersona, fecha, hora FROM %1 WHERE codpersona IN (%2)")
                                           .arg(kStagedPunches, placeholders(QStringLiteral("?"), codes.size())),
                                       params);
    if (m_db.lastFailed())
        return std::nullopt;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append({text(r.value(0)), dateText(r.value(1)), text(r.value(2)).trimmed(), QString()});
    return out;
}

std::optional<QStringList> PunchStore::openRawSpellings(const QDate &from, const QDate &to, const QString &code)
{
    return exactCodes(m_db,
                      QStringLiteral("SELECT MIN(codperson) FROM fmarcas WHERE %1 AND codperson = ?"
                                     " GROUP BY HEX(codperson)")
                          .arg(kOpenRaw),
                      {from.toString(Qt::ISODate), to.toString(Qt::ISODate), code});
}

namespace {
const QString kInsertTaken = QStringLiteral(
    "INSERT INTO asiste (codpersona,fecha,hora,archivo,equipo,nombre,codsoc,tipo,aempresa,agrupo,apellidos) VALUES ");
// Eleven marks for the eleven columns above; appendTakenValues binds in the same order, and
// kTakenColumns has to agree.
const QString kTakenRow = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)");

QVariantList takenParams(const QList<TakenPunch> &punches, const QString &operatorCode)
{
    QVariantList params;
    params.reserve(punches.size() * PunchStore::kTakenColumns);
    for (const TakenPunch &p : punches)
        PunchStore::appendTakenValues(params, p, operatorCode);
    return params;
}
} // namespace

// p.employee must point to an employee, since it is used without a check. The name is cut to 30
// characters, and the operator's code goes into the column apellidos.
void PunchStore::appendTakenValues(QVariantList &values, const TakenPunch &p, const QString &operatorCode)
{
    const ActiveEmployee &e = *p.employee;
    values << p.raw.code << p.raw.date << p.raw.time << p.key << p.raw.device << e.name.left(30) << e.dni
           << e.schedule << e.company << e.group << operatorCode;
}

// A plain INSERT: a punch whose key asiste already holds fails the statement, unlike the INSERT
// IGNORE used for fmarcas.
bool PunchStore::insertTaken(const QList<TakenPunch> &punches, const QString &operatorCode)
{
    if (punches.isEmpty())
        return true;
    m_db.QueryDATA(kInsertTaken + placeholders(kTakenRow, punches.size()), takenParams(punches, operatorCode));
    return !m_db.lastFailed();
}

bool PunchStore::insertTakenTogether(const QList<TakenPunch> &punches, const QString &operatorCode)
{
    if (punches.isEmpty())
        return true;
    return insertTakenTogether(takenParams(punches, operatorCode));
}

bool PunchStore::insertTakenTogether(const QVariantList &values)
{
    if (values.isEmpty())
        return true;
    return m_db.QueryBULK(kInsertTaken + kTakenRow, kTakenColumns, values);
}

// True means that the statements ran, not that a row was marked: a key absent from fmarcas changes
// nothing and is no failure.
bool PunchStore::markTakenTogether(const QList<TakenPunch> &punches)
{
    if (punches.isEmpty())
        return true;
    // The keys go into a session table of their own and are marked by one join: one
    // update statement per raw row costs more than the inserts into asiste.
    if (!m_db.QueryDATA(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS velmor_taken"
                                       " (PRIMARY KEY (codperson, fecha, hora)) ENGINE=MEMORY"
                                       " SELECT codperson, fecha, hora FROM fmarcas LIMIT 0"))
        && m_db.lastFailed())
        return false;
    m_db.QueryDATA(QStringLiteral("DELETE FROM velmor_taken"));
    if (m_db.lastFailed())
        return false;
    QVariantList params;
    params.reserve(punches.size() * 3);
    for (const TakenPunch &p : punches)
        params << p.raw.code << p.raw.date << p.raw.time;
    // Two punches with the same key would break the table's primary key; IGNORE keeps one, which
    // is enough for the join.
    if (!m_db.QueryBULK(QStringLiteral("INSERT IGNORE INTO velmor_taken (codperson, fecha, hora) VALUES (?,?,?)"), 3,
                        params))
        return false;
    m_db.QueryDATA(QStringLiteral("UPDATE fmarcas f JOIN velmor_taken t ON f.codperson = t.codperson"
                                  " AND f.fecha = t.fecha AND f.hora = t.hora SET f.verificado = 'X'"));
    return !m_db.lastFailed();
}

// Returns positions in `punches`, in rising order: if the first and third are in asiste the result
// is {0, 2}. The number alone is the key of the session table, so two punches with equal code,
// date and time are both reported.
std::optional<QList<qsizetype>> PunchStore::inAsiste(const QList<TakenPunch> &punches)
{
    QList<qsizetype> found;
    if (punches.isEmpty())
        return found;
    // The keys go into a session table of their own, numbered, and are looked up by one
    // join on asiste's key.
    m_db.QueryDATA(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS velmor_recheck"
                                  " (n INT NOT NULL, PRIMARY KEY (n)) ENGINE=MEMORY"
                                  " SELECT 0 AS n, codpersona, fecha, hora FROM asiste LIMIT 0"));
    if (m_db.lastFailed())
        return std::nullopt;
    m_db.QueryDATA(QStringLiteral("DELETE FROM velmor_recheck"));
    if (m_db.lastFailed())
        return std::nullopt;
    QVariantList params;
    params.reserve(punches.size() * 4);
    for (qsizetype i = 0; i < punches.size(); ++i) {
        const TakenPunch &p = punches.at(i);
        params << int(i) << p.raw.code << p.raw.date << p.raw.time;
    }
    if (!m_db.QueryBULK(QStringLiteral("INSERT INTO velmor_recheck (n, codpersona, fecha, hora) VALUES (?,?,?,?)"), 4,
                        params))
        return std::nullopt;
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT r.n FROM velmor_recheck r JOIN asiste a ON a.fecha = r.fecha"
                                                      " AND a.hora = r.hora AND a.codpersona = r.codpersona ORDER BY r.n"));
    if (m_db.lastFailed())
        return std::nullopt;
    found.reserve(rows.size());
    for (const QVariantList &r : rows)
        found.append(r.value(0).toLongLong());
    return found;
}

namespace {
// The database name is part of the lock name, so programs on different databases of one server do
// not wait for each other.
const QString kWritesLock = QStringLiteral("CONCAT('velmor.consolidation.', DATABASE())");
constexpr int kWritesLockSeconds = 120;
} // namespace

// GET_LOCK gives 1 when the lock was taken, 0 after waiting 120 seconds in vain and NULL on an
// error; only 1 counts. The lock belongs to the connection, so it must be released on the same one
// and ends with it. It holds back only code that asks for it too.
bool PunchStore::lockWrites()
{
    ErrorBoxBatch quiet;
    const QVariant got =
        m_db.QueryVALUE(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(kWritesLock).arg(kWritesLockSeconds));
    quiet.forget();
    return !m_db.lastFailed() && got.toInt() == 1;
}

void PunchStore::unlockWrites()
{
    ErrorBoxBatch quiet;
    m_db.QueryVALUE(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(kWritesLock));
    quiet.forget();
}

bool PunchStore::markTaken(const QList<TakenPunch> &punches)
{
    if (punches.isEmpty())
        return true;
    QVariantList params;
    params.reserve(punches.size() * 3);
    for (const TakenPunch &p : punches)
        params << p.raw.code << p.raw.date << p.raw.time;
    // placeholders joins the groups with commas, and the replace turns each "),(" into ") OR (",
    // so two punches give "(codperson=? AND ...) OR (codperson=? AND ...)".
    m_db.QueryDATA(QStringLiteral("UPDATE fmarcas SET verificado='X' WHERE ")
                       + placeholders(QStringLiteral("(codperson=? AND fecha=? AND hora=?)"), punches.size())
                             .replace(QLatin1String("),("), QLatin1String(") OR (")),
                   params);
    return !m_db.lastFailed();
}

// Answers from m_transactional after the first successful query, so a table whose engine is
// changed later keeps its old answer. A table that does not exist gives no engine, hence false,
// and that is remembered as well.
bool PunchStore::transactional(const QString &table)
{
    const auto known = m_transactional.constFind(table);
    if (known != m_transactional.cend())
        return *known;
    const QVariant engine = m_db.QueryVALUE(
        QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
        {table});
    if (m_db.lastFailed())
        return false; // asked again next time
    const bool keeps = engine.toString().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
    m_transactional.insert(table, keeps);
    return keeps;
}

QList<TerminalRow> PunchStore::terminals(bool *ok)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT ") + kTerminalColumns
                                       + QStringLiteral(" FROM zfreloj ORDER BY zfnumero"));
    if (ok)
        *ok = !m_db.lastFailed();
    QList<TerminalRow> out;
    for (const QVariantList &r : rows)
        out.append(terminalFrom(r));
    return out;
}

std::optional<TerminalRow> PunchStore::terminal(const QString &number)
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT ") + kTerminalColumns
                                           + QStringLiteral(" FROM zfreloj WHERE zfnumero=?"),
                                       {number});
    if (rows.isEmpty())
        return std::nullopt;
    return terminalFrom(rows.first());
}

namespace {
// A change to the terminal list, sent only when the operator's level allows the action;
// true when it was allowed and the server took it.
bool writeIfAllowed(TModulo &db, Maintenance action, const QString &sql, const QVariantList &params)
{
    if (!levelAllows(action))
        return false;
    db.QueryDATA(sql, params);
    return !db.lastFailed();
}
} // namespace

// zfmodelo and zfserie are not set here; updateTestResult writes them.
bool PunchStore::insertTerminal(const TerminalRow &t)
{
    return writeIfAllowed(m_db, Maintenance::Add,
                          QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zftipo,zfip,zfcom,zkpuerto,modo)"
                                         " VALUES (?,?,?,?,?,?,?)"),
                          {t.zfnumero, t.zfnombre, t.zftipo, t.zfip, t.zfcom, t.zkpuerto, t.modo});
}

// zfnumero is bound last, for the WHERE, and is not itself changed. A number with no row is no
// failure, so the result is still true.
bool PunchStore::updateTerminal(const TerminalRow &t)
{
    return writeIfAllowed(m_db, Maintenance::Edit,
                          QStringLiteral("UPDATE zfreloj SET zfnombre=?,zftipo=?,zfip=?,zfcom=?,zkpuerto=?,modo=?"
                                         " WHERE zfnumero=?"),
                          {t.zfnombre, t.zftipo, t.zfip, t.zfcom, t.zkpuerto, t.modo, t.zfnumero});
}

bool PunchStore::deleteTerminal(const QString &number)
{
    return writeIfAllowed(m_db, Maintenance::Delete, QStringLiteral("DELETE FROM zfreloj WHERE zfnumero=?"),
                          {number});
}

// Unlike the three methods above, this one does not ask levelAllows. The serial is cut before
// ENCRY, so the width applies to the plain text and the encoded text is not cut here.
bool PunchStore::updateTestResult(const QString &number, const QString &family, const QString &model,
                                  const QString &serial)
{
    m_db.QueryDATA(QStringLiteral("UPDATE zfreloj SET zfcom=?,zfmodelo=?,zfserie=? WHERE zfnumero=?"),
                   {family, model.left(kModelNameWidth), ENCRY(serial.left(kSerialWidth)), number});
    return !m_db.lastFailed();
}

// The CAST makes this a numeric maximum: compared as text, "99" would rank above "100". MAX over
// no rows is NULL, which gives no value, and ok tells that case from a failed query.
std::optional<int> PunchStore::highestTerminalNumber(bool *ok)
{
    const QVariant v = m_db.QueryVALUE(QStringLiteral("SELECT MAX(CAST(zfnumero AS UNSIGNED)) FROM zfreloj"));
    if (ok)
        *ok = !m_db.lastFailed();
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toInt();
}

} // namespace velmor
