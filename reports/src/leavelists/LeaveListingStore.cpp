/*
 * Reads the leave rows of asiste and the notes of incidencia for a period and turns them into rows
 * of text ready for a grid or a print. Both methods build their SQL in the same steps: fixed
 * conditions on the period, the organisation filters, then the ordering. The values of each result
 * row are placed by position, so their order must stay in step with the captions and print fields
 * of the listing that shows them.
 */
#include "LeaveListingStore.h"

#include "ListingFilters.h"
#include "db/TModulo.h"
#include "time/Calendar.h"
#include "worktables/CodeKey.h"

namespace velmor::reports {

namespace {

// A null or unreadable date comes out as an empty text, because an invalid QDate formats to
// nothing.
QString dayText(const QVariant &value)
{
    return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QList<QVariantList> LeaveListingStore::conceptRows(const ListingQuery &q, const QString &conceptCode)
{
    // The joins are inner, so a leave row whose employee or concept has no match is left out.
    // COALESCE matters for control: a NULL compared with 'XX' would give NULL and drop the row.
    QString sql = QStringLiteral(
        "SELECT a.codpersona, a.nombre, a.codsoc, a.fecha, g.desconcepto, a.aempresa, a.agrupo, p.gpopcional"
        " FROM asiste a JOIN personal p ON p.codperson = a.codpersona"
        " JOIN gconceptos g ON g.codconcepto = a.estado"
        " WHERE a.fecha BETWEEN ? AND ? AND COALESCE(a.control, '') <> 'XX' AND TRIM(COALESCE(a.aempresa, '')) <> ''");
    // The placeholders are positional, so values must be appended in the order of their question
    // marks: start, end, then the concept code if there is one, before the filters add theirs.
    QVariantList params{q.start, q.end};
    if (codeKey(conceptCode).isEmpty()) {
        sql += QStringLiteral(" AND a.hora = 'xx' AND TRIM(COALESCE(a.agrupo, '')) <> ''");
    } else {
        sql += QStringLiteral(" AND a.estado = ?");
        params.append(codeText(conceptCode));
    }
    addOrganisationFilters(q, sql, params);
    sql += QStringLiteral(" ORDER BY a.codpersona, a.fecha");
    QList<QVariantList> rows;
    for (const QVariantList &r : m_db.QuerySELECT(sql, params))
        rows.append({codeText(r.value(0).toString()), r.value(1).toString().trimmed(), codeText(r.value(2).toString()),
                     dayText(r.value(3)), r.value(4).toString().trimmed(), codeText(r.value(5).toString()),
                     codeText(r.value(6).toString()), codeText(r.value(7).toString()), QString()});
    return rows;
}

QList<QVariantList> LeaveListingStore::incidenceRows(const ListingQuery &q)
{
    QString sql = QStringLiteral(
        "SELECT i.fecha, i.hora, i.codpersona, p.dniperson, p.nomperson, i.descripcio, i.operador"
        " FROM incidencia i JOIN personal p ON p.codperson = i.codpersona"
        " WHERE i.fecha BETWEEN ? AND ? AND TRIM(COALESCE(p.gpempresa, '')) <> ''");
    QVariantList params{q.start, q.end};
    // This has to come before ORDER BY is added, since conditions can only extend the WHERE
    // clause.
    addOrganisationFilters(q, sql, params);
    sql += QStringLiteral(" ORDER BY i.fecha, i.hora");
    QList<QVariantList> rows;
    for (const QVariantList &r : m_db.QuerySELECT(sql, params)) {
        const QDate day = r.value(0).toDate();
        rows.append({FDIASEM(day).left(3).toUpper(), dayText(day), r.value(1).toString().trimmed(),
                     codeText(r.value(2).toString()), codeText(r.value(3).toString()), r.value(4).toString().trimmed(),
                     r.value(5).toString().trimmed(), codeText(r.value(6).toString())});
    }
    return rows;
}

} // namespace velmor::reports
