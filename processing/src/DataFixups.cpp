#include "DataFixups.h"

namespace velmor {

bool DataFixups::runAll(const QList<Statement> &statements)
{
    if (!m_db.begin())
        return false;
    for (const Statement &s : statements) {
        m_db.QueryDATA(s.sql, s.params);
        if (m_db.lastFailed()) {
            m_db.rollback();
            return false;
        }
    }
    return m_db.commit();
}

bool DataFixups::setGroupEverywhere(const QString &code)
{
    if (code.trimmed().isEmpty())
        return false;
    // An employee whose memberships differ only by group keeps one of them: the update
    // skips the rows that would repeat a key, and the delete removes what stayed behind.
    return runAll({
        {QStringLiteral("UPDATE asiste SET agrupo=?"), {code}},
        {QStringLiteral("UPDATE bpdata SET grupo=?"), {code}},
        {QStringLiteral("UPDATE personal SET gpgrupo=?"), {code}},
        {QStringLiteral("UPDATE IGNORE nivelpersonal SET gpgrupo=?"), {code}},
        {QStringLiteral("DELETE FROM nivelpersonal WHERE gpgrupo<>?"), {code}},
        {QStringLiteral("DELETE FROM gpgrupo"), {}},
        {QStringLiteral("INSERT INTO gpgrupo (gpgrupo,gpdesgrup) VALUES (?,'GRUPO GENERAL UNICO ')"), {code}},
    });
}

bool DataFixups::setCompanyEverywhere(const QString &code)
{
    return runAll({
        {QStringLiteral("UPDATE asiste SET aempresa=?"), {code}},
        {QStringLiteral("UPDATE bpdata SET empresa=?"), {code}},
        {QStringLiteral("UPDATE personal SET gpempresa=?"), {code}},
        {QStringLiteral("UPDATE IGNORE nivelpersonal SET gpempresa=?"), {code}},
        {QStringLiteral("DELETE FROM nivelpersonal WHERE gpempresa<>?"), {code}},
    });
}

bool DataFixups::pruneOptions()
{
    return runAll({{QStringLiteral("DELETE FROM gpopcion WHERE gpopcion>?"), {kLastKeptOption}}});
}

bool DataFixups::resetRawPunches()
{
    // A punch came from a raw punch when fmarcas holds the same employee, date and time;
    // leave rows ("xx" times) and hour permissions (a concept in estado) never do.
    return runAll({
        {QStringLiteral("DELETE a FROM asiste a JOIN fmarcas f ON f.codperson=a.codpersona AND f.fecha=a.fecha"
                        " AND TRIM(f.hora)=TRIM(a.hora)"
                        " WHERE COALESCE(a.control,'')<>'XX' AND COALESCE(a.estado,'')=''"),
         {}},
        {QStringLiteral("UPDATE fmarcas SET verificado=' '"), {}},
    });
}

} // namespace velmor
