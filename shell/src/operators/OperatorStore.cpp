/*
 * Reads and writes operators, their grants and the catalogues through one TModulo connection.
 * Operator codes and names are scrambled in aoperador, but csystem is keyed by the plain trimmed
 * code, so both forms are needed for one operator. List reads report failure through ok, because
 * an empty list alone is no sign of it. save and remove check the access level, then change both
 * tables in one transaction that a failed statement rolls back; saving also moves an
 * old-generation row to the new key.
 */
#include "OperatorStore.h"

#include "OperatorCodes.h"
#include "app/AccessLevel.h"
#include "db/TModulo.h"
#include "security/Scramble.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

namespace velmor {

namespace {
QString rightColumns()
{
    QStringList cols;
    for (int i = 1; i <= kRightCount; ++i)
        cols << QStringLiteral("op%1").arg(i);
    return cols.join(',');
}

// decodeOperatorRow reads these columns by position: the four named ones are 0 to 3, and op1 is 4.
// A change of order here must be made there too.
const QString kSelectOperators = QStringLiteral("SELECT operator,coperator,nivel,claveop,%1 FROM aoperador").arg(rightColumns());
} // namespace

OperatorRecord decodeOperatorRow(const QVariantList &row)
{
    OperatorRecord r;
    r.storedCode = row.value(0).toString().trimmed();
    r.code = plainCode(r.storedCode);
    r.name = DECRY(row.value(1).toString().trimmed()).trimmed();
    r.nivel = row.value(2).toString().trimmed();
    r.storedPassword = row.value(3).toString().trimmed();
    // value() gives an empty variant past the end of a short row, so a missing column counts as a
    // right not held.
    for (int i = 0; i < kRightCount; ++i)
        r.rights[i] = row.value(4 + i).toString().startsWith('S');
    return r;
}

QList<OperatorRecord> OperatorStore::all(bool *ok)
{
    const Rows rows = m_db.QuerySELECT(kSelectOperators);
    if (ok)
        *ok = !m_db.lastFailed();
    QList<OperatorRecord> out;
    for (const QVariantList &row : rows)
        out.append(decodeOperatorRow(row));
    return out;
}

std::optional<OperatorRecord> OperatorStore::find(const QString &code)
{
    // Such a code would be looked up as its "?" form, which is another operator's.
    if (!unstorableCodeCharacters(code).isEmpty())
        return std::nullopt;
    // Both keys are tried because the generation of the row is not known from the plain code. When
    // a row of each exists, the first one returned is taken.
    const Rows rows = m_db.QuerySELECT(kSelectOperators + QStringLiteral(" WHERE operator=? OR operator=?"),
                                       {storedCodeKey(code), oldStoredCodeKey(code)});
    if (rows.isEmpty())
        return std::nullopt;
    return decodeOperatorRow(rows.first());
}

QList<Grant> OperatorStore::grants(const QString &code, bool *ok)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT csysemp,csysgrupo,csysopcion FROM csystem WHERE csystem=?"), {code.trimmed()});
    if (ok)
        *ok = !m_db.lastFailed();
    QList<Grant> out;
    for (const QVariantList &row : rows)
        out.append({codeText(row.value(0).toString()), codeText(row.value(1).toString()), codeText(row.value(2).toString())});
    return out;
}

QList<CatalogueEntry> OperatorStore::catalogue(GrantKind kind, bool *ok)
{
    QString sql;
    switch (kind) {
    case GrantKind::Company: sql = QStringLiteral("SELECT gpempresa,gprazonsoc FROM gpempres ORDER BY gpempresa"); break;
    case GrantKind::Group: sql = QStringLiteral("SELECT gpgrupo,gpdesgrup FROM gpgrupo ORDER BY gpgrupo"); break;
    case GrantKind::Option: sql = QStringLiteral("SELECT gpopcion,gpdesopc1 FROM gpopcion ORDER BY gpopcion"); break;
    }
    const Rows rows = m_db.QuerySELECT(sql);
    if (ok)
        *ok = !m_db.lastFailed();
    QList<CatalogueEntry> out;
    for (const QVariantList &row : rows)
        out.append({codeText(row.value(0).toString()), row.value(1).toString().trimmed()});
    return out;
}

bool OperatorStore::ensurePasswordColumn()
{
    const QVariant width = m_db.QueryVALUE(
        QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME='aoperador' AND COLUMN_NAME='claveop'"));
    if (m_db.lastFailed())
        return false;
    if (width.isValid() && width.toInt() >= kPasswordColumnWidth)
        return true;
    m_db.QueryDATA(QStringLiteral("ALTER TABLE aoperador MODIFY claveop varchar(%1) NOT NULL DEFAULT ' '")
                       .arg(kPasswordColumnWidth));
    return !m_db.lastFailed();
}

bool OperatorStore::storePassword(const QString &storedCode, const QString &password)
{
    if (!ensurePasswordColumn())
        return false;
    // Matches the code exactly as stored, so only the row of that generation changes.
    m_db.QueryDATA(QStringLiteral("UPDATE aoperador SET claveop=? WHERE operator=?"), {hashPassword(password), storedCode});
    return !m_db.lastFailed();
}

bool OperatorStore::replaceGrants(const QString &code, const QList<Grant> &grants)
{
    // Old rows go first and the new set is inserted whole. With an empty list only the delete
    // runs, leaving the operator without restrictions. save calls this within its transaction, so
    // a failed insert does not leave half a set.
    m_db.QueryDATA(QStringLiteral("DELETE FROM csystem WHERE csystem=?"), {code});
    if (m_db.lastFailed())
        return false;
    for (const Grant &g : grants) {
        m_db.QueryDATA(QStringLiteral("INSERT INTO csystem(csystem,csysgrupo,csysopcion,csysemp) VALUES(?,?,?,?)"),
                       {code, g.grupo, g.opcion, g.empresa});
        if (m_db.lastFailed())
            return false;
    }
    return true;
}

bool OperatorStore::save(const OperatorRecord &record, const QString &password, bool adding, const QList<Grant> &grants)
{
    // Cleared before the early returns, so grantsFailed() does not speak of an earlier save.
    m_grantsFailed = false;
    if (!levelAllows(adding ? Maintenance::Add : Maintenance::Edit))
        return false;
    const QString code = record.code.trimmed();
    // Stored in the system's code page, a character it cannot hold would become "?" and the
    // code another operator's.
    if (const QString refused = unstorableCodeCharacters(code); !refused.isEmpty()) {
        msgStop(unstorableCodeMessage(refused), QStringLiteral("Aviso"));
        return false;
    }
    // The column is widened before begin() because ALTER TABLE commits implicitly in MySQL and
    // would end the transaction, leaving nothing to roll back.
    if (!ensurePasswordColumn() || !m_db.begin())
        return false;
    bool ok = replaceGrants(code, grants);
    m_grantsFailed = !ok;
    // Bound by position: the order must follow the SQL below, with the rights from op1 on after
    // these three.
    QVariantList values{storedCodeKey(code), ENCRY(record.name.trimmed()), record.nivel.left(1)};
    QStringList rightAssignments;
    for (int i = 0; i < kRightCount; ++i) {
        values << (record.rights[i] ? QStringLiteral("S") : QStringLiteral(" "));
        rightAssignments << QStringLiteral("op%1=?").arg(i + 1);
    }
    if (ok && adding) {
        QVariantList insert = values;
        // claveop comes third in the INSERT, between coperator and nivel, so the hash goes in at
        // index 2.
        insert.insert(2, hashPassword(password));
        ok = m_db.QueryDATA(
            QStringLiteral("INSERT INTO aoperador(operator,coperator,claveop,nivel,%1,op22,goperator,eoperator,gpempresa,gpgrupo) "
                           "VALUES(?,?,?,?%2,'',' ',' ',' ',' ')")
                .arg(rightColumns(), QString(",?").repeated(kRightCount)),
            insert);
    } else if (ok) {
        // An operator with a row of each generation keeps one, the new-generation row (the
        // one the sign-in finds): the rewrite would otherwise give both rows one key.
        const QVariant newRows = m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM aoperador WHERE operator=?"),
                                                 {storedCodeKey(code)});
        ok = !m_db.lastFailed();
        // Only with a new row present may the old one go; alone, it is the operator's only row and
        // the UPDATE below rewrites it.
        if (ok && newRows.toInt() > 0) {
            m_db.QueryDATA(QStringLiteral("DELETE FROM aoperador WHERE operator=?"), {oldStoredCodeKey(code)});
            ok = !m_db.lastFailed();
        }
    }
    if (ok && !adding) {
        QString sql = QStringLiteral("UPDATE aoperador SET operator=?,coperator=?,nivel=?,%1").arg(rightAssignments.join(','));
        // An empty password leaves claveop out of the statement. The two keys are appended after
        // it, in the order the question marks appear.
        if (!password.trimmed().isEmpty()) {
            sql += QStringLiteral(",claveop=?");
            values << hashPassword(password);
        }
        // The old key is matched as well, and as the SET part writes the new key, an old row is
        // converted by any edit.
        sql += QStringLiteral(" WHERE operator=? OR operator=?");
        values << storedCodeKey(code) << oldStoredCodeKey(code);
        m_db.QueryDATA(sql, values);
        ok = !m_db.lastFailed();
    }
    if (!ok) {
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}

bool OperatorStore::remove(const OperatorRecord &record)
{
    if (!levelAllows(Maintenance::Delete))
        return false;
    if (!m_db.begin())
        return false;
    m_db.QueryDATA(QStringLiteral("DELETE FROM csystem WHERE csystem=?"), {record.code.trimmed()});
    bool ok = !m_db.lastFailed();
    if (ok) {
        // The stored code in its own generation, and the operator's row of the other
        // generation when he has one.
        const QString key = isNewGeneration(record.storedCode) ? record.storedCode.trimmed()
                                                                : record.storedCode.trimmed().left(kOldCodeWidth);
        // Up to three keys for one operator: the code exactly as stored and the keys worked out
        // from the plain code. The stored one still finds the row if its text differs from what
        // ENCRY gives now.
        m_db.QueryDATA(QStringLiteral("DELETE FROM aoperador WHERE operator=? OR operator=? OR operator=?"),
                       {key, storedCodeKey(record.code), oldStoredCodeKey(record.code)});
        ok = !m_db.lastFailed();
    }
    if (!ok) {
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}

} // namespace velmor
