/*
 * Reads employees and stored punches for the punch generators and writes the resulting work rows
 * back to asiste. The two reading methods return nullopt when the query fails, so a caller can
 * tell that from an empty result. Rows from storedPunches come back without a change mark, and
 * consolidate writes just the rows that carry "S" in cmodif by then. Deletes and inserts share one
 * transaction.
 */
#include "GeneratorStore.h"
#include "StoreStatements.h"

#include "time/Calendar.h"
#include "worktables/RowFields.h"
#include "worktables/CodeKey.h"

namespace velmor {

namespace {
// A row takes 15 placeholders, so a full statement binds 7500 values.
constexpr int kRowsPerStatement = 500;
} // namespace

std::optional<QList<GeneratorListRow>> GeneratorStore::employees(const std::optional<QSet<QString>> &only)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codperson,nomperson,dniperson,gpempresa,gpgrupo,gpopcional,horario,activo"
                       " FROM personal ORDER BY codperson"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<GeneratorListRow> out;
    for (const QVariantList &r : rows) {
        GeneratorListRow row;
        // Company, group, option and schedule as stored: the generated punches carry them.
        row.employee = {codeText(valueText(r.value(0))), valueText(r.value(1)).trimmed(),
                        valueText(r.value(2)).trimmed(), codeText(valueText(r.value(3))),
                        codeText(valueText(r.value(4))), codeText(valueText(r.value(6)))};
        row.option = codeText(valueText(r.value(5)));
        row.active = valueText(r.value(7)).trimmed() == QLatin1String("S");
        // Inactive employees are dropped only when a set is given; without one the whole staff
        // comes back and the caller reads row.active. The set must hold codeKey values, as raw
        // codes might not match.
        if (only && (!row.active || !only->contains(codeKey(row.employee.code))))
            continue;
        out.append(row);
    }
    return out;
}

std::optional<QList<WorkPunch>> GeneratorStore::storedPunches(const QStringList &employees, const QDate &first,
                                                              const QDate &last)
{
    QList<WorkPunch> out;
    // An empty list would produce "IN ()", which MySQL rejects, so it is answered without a query.
    if (employees.isEmpty())
        return out;
    // The values must come in the order of the placeholders: the two dates first, then one code
    // per employee.
    const QVariantList params = employeeDaysParams(first, last, employees);
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT codsoc,fecha,nombre,apellidos,hora,acceso,tipo,estado,archivo,codpersona,aempresa,"
                       "agrupo,control,cmodif,incidencia FROM asiste WHERE fecha BETWEEN ? AND ?"
                       " AND COALESCE(control,'')<>'XX' AND COALESCE(tipomarca,'')='' AND codpersona IN (")
            + joinedRepeats(QStringLiteral("?"), employees.size())
            + QStringLiteral(") ORDER BY codpersona,fecha,hora"),
        params);
    if (m_db.lastFailed())
        return std::nullopt;
    for (const QVariantList &r : rows) {
        auto t = [&r](int i) { return valueText(r.value(i)).trimmed(); };
        // The codes as stored: a punch written back lands on the row it was read from.
        auto c = [&r](int i) { return codeText(valueText(r.value(i))); };
        // The fields are filled by position, in the order of the SELECT. The stored cmodif, column
        // 13, is deliberately replaced by an empty text: if an old "S" came along, consolidate
        // would write back rows that nobody changed.
        WorkPunch p{t(0), valueDate(r.value(1)), t(2), t(3), t(4), t(5), c(6), c(7), t(8), c(9), c(10), c(11), t(12),
                    QString(), t(14)};
        out.append(p);
    }
    return out;
}

bool GeneratorStore::consolidate(const QList<WorkPunch> &rows, bool deleteAnnulled)
{
    // The pointers refer to elements of rows, which stays unchanged during the call, so no punch
    // is copied.
    QList<const WorkPunch *> upserts;
    QList<const WorkPunch *> deletes;
    for (const WorkPunch &row : rows) {
        if (row.cmodif.trimmed() != QLatin1String("S"))
            continue;
        // Without deleteAnnulled, a row of access "A" is stored like the others and keeps its mark
        // in acceso.
        if (deleteAnnulled && row.acceso.trimmed() == QLatin1String("A"))
            deletes.append(&row);
        else
            upserts.append(&row);
    }
    if (!m_db.begin())
        return false;
    auto failed = [this] {
        m_db.rollback();
        return false;
    };
    // Deletes run before the inserts, so when the list holds both an annulled and a valid row for
    // the same employee, date and time, the valid one remains.
    for (const WorkPunch *row : std::as_const(deletes)) {
        m_db.QueryDATA(QStringLiteral("DELETE FROM asiste WHERE codpersona=? AND fecha=? AND hora=?"),
                       {row->codpersona, sqlDate(row->fecha), row->hora});
        if (m_db.lastFailed())
            return failed();
    }
    const QString columns = QStringLiteral("codpersona,nombre,tipo,estado,codsoc,aempresa,agrupo,control,hora,"
                                           "archivo,cmodif,acceso,fecha,incidencia,apellidos");
    const QString one = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // codpersona, fecha and hora are left out of the update because they identify the stored row.
    // A column added to the insert must be added here too, or existing rows would keep its old
    // value.
    const QString update = QStringLiteral(" ON DUPLICATE KEY UPDATE nombre=VALUES(nombre),tipo=VALUES(tipo),"
                                          "estado=VALUES(estado),codsoc=VALUES(codsoc),aempresa=VALUES(aempresa),"
                                          "agrupo=VALUES(agrupo),control=VALUES(control),archivo=VALUES(archivo),"
                                          "cmodif=VALUES(cmodif),acceso=VALUES(acceso),incidencia=VALUES(incidencia),"
                                          "apellidos=VALUES(apellidos)");
    // 1200 rows go out as statements of 500, 500 and 200. With no rows to write the loop does not
    // run, and the transaction holds just the deletes.
    for (qsizetype at = 0; at < upserts.size(); at += kRowsPerStatement) {
        const qsizetype count = qMin<qsizetype>(kRowsPerStatement, upserts.size() - at);
        QVariantList params;
        for (qsizetype i = at; i < at + count; ++i) {
            const WorkPunch &r = *upserts.at(i);
            // The order must follow the column list above, which differs from the field order used
            // in storedPunches. apellidos is cut to eight characters.
            params << r.codpersona << r.nombre << r.tipo << r.estado << r.codsoc << r.aempresa << r.agrupo
                   << r.control << r.hora << r.archivo << r.cmodif << r.acceso << sqlDate(r.fecha) << r.incidencia
                   << r.apellidos.left(8);
        }
        m_db.QueryDATA(QStringLiteral("INSERT INTO asiste (") + columns + QStringLiteral(") VALUES ")
                           + joinedRepeats(one, count) + update,
                       params);
        if (m_db.lastFailed())
            return failed();
    }
    // A failed commit also returns false, so true means that the changes are stored.
    return m_db.commit();
}

} // namespace velmor
