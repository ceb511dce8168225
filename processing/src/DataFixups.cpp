#include "DataFixups.h"

namespace velmor {

QStringList DataFixups::withoutTransactions(const QStringList &tables)
{
    QStringList found;
    for (const QString &table : tables) {
        const Rows rows = m_db.QuerySELECT(
            QStringLiteral("SELECT COALESCE(e.TRANSACTIONS,'NO') FROM information_schema.TABLES t"
                           " LEFT JOIN information_schema.ENGINES e ON e.ENGINE = t.ENGINE"
                           " WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = ?"),
            {table});
        if (!rows.isEmpty() && rows.first().value(0).toString() != QLatin1String("YES") && !found.contains(table))
            found << table;
    }
    return found;
}

FixupOutcome DataFixups::runAll(const QList<Statement> &statements)
{
    FixupOutcome outcome;
    QStringList tables;
    for (const Statement &s : statements)
        tables << s.table;
    const QStringList plain = withoutTransactions(tables);
    if (!m_db.begin())
        return outcome; // nothing ran
    for (const Statement &s : statements) {
        m_db.QueryDATA(s.sql, s.params);
        if (m_db.lastFailed()) {
            // A statement that failed part way may have changed rows of a table without
            // transactions too.
            if (plain.contains(s.table) && !outcome.changedAnyway.contains(s.table))
                outcome.changedAnyway << s.table;
            m_db.rollback();
            return outcome;
        }
        // A rollback does not undo it there.
        if (plain.contains(s.table) && m_db.affectedRows() > 0 && !outcome.changedAnyway.contains(s.table))
            outcome.changedAnyway << s.table;
    }
    outcome.ok = m_db.commit();
    if (outcome.ok)
        outcome.changedAnyway.clear();
    return outcome;
}

FixupOutcome DataFixups::setGroupEverywhere(const QString &code)
{
    // An employee whose memberships differ only by group keeps one of them: the update
    // skips the rows that would repeat a key, and the delete removes what stayed behind.
    return runAll({
        {QStringLiteral("asiste"), QStringLiteral("UPDATE asiste SET agrupo=?"), {code}},
        {QStringLiteral("bpdata"), QStringLiteral("UPDATE bpdata SET grupo=?"), {code}},
        {QStringLiteral("personal"), QStringLiteral("UPDATE personal SET gpgrupo=?"), {code}},
        {QStringLiteral("nivelpersonal"), QStringLiteral("UPDATE IGNORE nivelpersonal SET gpgrupo=?"), {code}},
        {QStringLiteral("nivelpersonal"), QStringLiteral("DELETE FROM nivelpersonal WHERE gpgrupo<>?"), {code}},
        {QStringLiteral("gpgrupo"), QStringLiteral("DELETE FROM gpgrupo"), {}},
        {QStringLiteral("gpgrupo"), QStringLiteral("INSERT INTO gpgrupo (gpgrupo,gpdesgrup) VALUES (?,'GRUPO GENERAL UNICO ')"), {code}},
    });
}

FixupOutcome DataFixups::setCompanyEverywhere(const QString &code)
{
    return runAll({
        {QStringLiteral("asiste"), QStringLiteral("UPDATE asiste SET aempresa=?"), {code}},
        {QStringLiteral("bpdata"), QStringLiteral("UPDATE bpdata SET empresa=?"), {code}},
        {QStringLiteral("personal"), QStringLiteral("UPDATE personal SET gpempresa=?"), {code}},
        {QStringLiteral("nivelpersonal"), QStringLiteral("UPDATE IGNORE nivelpersonal SET gpempresa=?"), {code}},
        {QStringLiteral("nivelpersonal"), QStringLiteral("DELETE FROM nivelpersonal WHERE gpempresa<>?"), {code}},
    });
}

FixupOutcome DataFixups::pruneOptions()
{
    return runAll({{QStringLiteral("gpopcion"), QStringLiteral("DELETE FROM gpopcion WHERE gpopcion>?"), {kLastKeptOption}}});
}

FixupOutcome DataFixups::resetRawPunches()
{
    // A punch came from a raw punch when fmarcas holds the same employee, date and time;
    // leave rows ("xx" times) and hour permissions (a concept in estado) never do.
    return runAll({
        {QStringLiteral("asiste"), QStringLiteral("DELETE a FROM asiste a JOIN fmarcas f ON f.codperson=a.codpersona AND f.fecha=a.fecha"
                        " AND TRIM(f.hora)=TRIM(a.hora)"
                        " WHERE COALESCE(a.control,'')<>'XX' AND COALESCE(a.estado,'')=''"),
         {}},
        {QStringLiteral("fmarcas"), QStringLiteral("UPDATE fmarcas SET verificado=' '"), {}},
    });
}

} // namespace velmor
