/*
 * Builds and runs the SELECT statements over `bpdata` behind the attendance, condensed, lateness,
 * incomplete-punch and observed-staff listings, and counts active employees. The period and chosen
 * codes pass through a Filter, whose SQL text and bound values grow together, and each statement
 * puts that text after its own conditions. Rows come back raw; their column order is a contract
 * with the enums of AttendanceRows.h, so a SELECT list and its enum must change together. The
 * TModulo is only referenced and must outlive the store.
 */
#include "AttendanceListingStore.h"

#include "db/TModulo.h"

namespace velmor::reports::attendance {

namespace {

// The columns of day::Column, in order.
const char *const kDayColumns =
    "b.dia, b.fecha, b.dni, b.nombre, b.entrada, b.marca1, b.marca2, b.marca3, b.marca4, b.marca5, b.marca6,"
    " b.marca7, b.marca8, b.empresa, b.grupo, b.horas, b.hed25, b.hed35, b.hed100, b.horasextra, b.observaci,"
    " b.tar1, b.ho, b.antes, b.marcae, p.codperson, b.salida, b.horalab, b.trefrigerio, b.limhorextr,"
    " b.mantesentrada, b.calculohe, g.gpdesgrup, e.gprazonsoc, e.gperuc, o.gpdesopc1, b.tft, b.tet, p.activo,"
    " p.fecharet, p.seguro, p.fechaing, b.laborado, b.demora, b.diasextra, b.estado, b.descanso, b.feriado,"
    " b.vacacion, b.descmedi, b.falta, b.permiso, b.natalidad, b.suspension, b.persingoc, b.remunerab,"
    " b.comision, b.tmae, b.tmds, b.gestionesp, p.sueldo, b.tipotrab, h.toleranci3, h.toleranci4, h.toleranci5,"
    " h.codhorario";

// Appends "AND column = ?" for each chosen code.
struct Filter {
    QString sql;
    QVariantList params;

    void add(const char *column, const QString &code)
    {
        // An empty code means no restriction, so neither text nor value is added.
        if (code.isEmpty())
            return;
        // A placeholder can stand only for a value, so the column name goes into the text itself
        // and must stay a literal from this file.
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(column));
        params.append(code);
    }
};

Filter periodFilter(const ListingQuery &q, const char *empresa, const char *grupo, const char *opcion)
{
    Filter f;
    // The dates come first because each statement using this filter has its BETWEEN ? AND ? ahead
    // of the added conditions; with only company 01 chosen, the values are start, end, 01.
    f.params = {q.start.toString(Qt::ISODate), q.end.toString(Qt::ISODate)};
    f.add(empresa, q.empresa);
    f.add(grupo, q.grupo);
    f.add(opcion, q.opcion);
    return f;
}

} // namespace

QList<QVariantList> AttendanceListingStore::days(const ListingQuery &q, bool withCompanyOnly, DayOrder order)
{
    const Filter f = periodFilter(q, "b.empresa", "b.grupo", "p.gpopcional");
    // The inner join drops days whose code has no employee; the left joins keep a day without a
    // company, group, option or schedule row and leave nulls in those columns. Company and group
    // are filtered by what the day carries, the option by the employee's record.
    const QString sql =
        QStringLiteral("SELECT %1 FROM bpdata b INNER JOIN personal p ON p.codperson = b.codigo"
                       " LEFT JOIN gpempres e ON e.gpempresa = p.gpempresa"
                       " LEFT JOIN gpgrupo g ON g.gpgrupo = p.gpgrupo"
                       " LEFT JOIN gpopcion o ON o.gpopcion = p.gpopcional"
                       " LEFT JOIN horario h ON h.codhorario = b.ho"
                       " WHERE b.fecha BETWEEN ? AND ?%2%3 ORDER BY %4")
            .arg(QLatin1String(kDayColumns), withCompanyOnly ? QStringLiteral(" AND b.empresa <> ''") : QString(),
                 f.sql,
                 order == DayOrder::ByName ? QStringLiteral("b.nombre, b.codigo, b.fecha") : QStringLiteral("b.codigo, b.fecha"));
    return m_db.QuerySELECT(sql, f.params);
}

QList<QVariantList> AttendanceListingStore::attendanceDays(const ListingQuery &q)
{
    return days(q, true, DayOrder::ByName);
}

QList<QVariantList> AttendanceListingStore::condensedDays(const ListingQuery &q)
{
    return days(q, false, DayOrder::ByCode);
}

int AttendanceListingStore::activeEmployees(const ListingQuery &q)
{
    // Starts without the period's two values, because this statement has no date placeholders.
    Filter f;
    f.add("gpempresa", q.empresa);
    f.add("gpgrupo", q.grupo);
    f.add("gpopcional", q.opcion);
    return m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM personal WHERE activo = 'S'") + f.sql, f.params).toInt();
}

QList<QVariantList> AttendanceListingStore::latenessDays(const ListingQuery &q)
{
    // Company and group are tested on the employee, so choosing either drops the days without an
    // employee that the left join would otherwise keep.
    const Filter f = periodFilter(q, "p.gpempresa", "p.gpgrupo", "p.gpopcional");
    return m_db.QuerySELECT(
        QStringLiteral("SELECT b.entrada, b.marca1, b.dia, b.fecha, b.codigo, b.dni, b.nombre, p.codperson,"
                       " h.toleranci1, b.tar1 FROM bpdata b LEFT JOIN personal p ON b.codigo = p.codperson"
                       " LEFT JOIN horario h ON h.codhorario = b.ho"
                       " WHERE b.fecha BETWEEN ? AND ? AND b.empresa <> ''%1 ORDER BY b.codigo, b.fecha")
            .arg(f.sql),
        f.params);
}

QList<QVariantList> AttendanceListingStore::incompleteDays(const ListingQuery &q)
{
    // Company and group come from the day itself, so only a chosen option drops the days without
    // an employee.
    const Filter f = periodFilter(q, "b.empresa", "b.grupo", "p.gpopcional");
    return m_db.QuerySELECT(
        QStringLiteral("SELECT b.dia, b.fecha, b.codigo, b.nombre, b.entrada, b.marca1, b.marca2, b.marca3, b.marca4,"
                       " b.marca5, b.marca6, b.horas, p.codperson FROM bpdata b"
                       " LEFT JOIN personal p ON p.codperson = b.codigo"
                       " WHERE b.fecha BETWEEN ? AND ? AND b.horas = '**:**'%1 ORDER BY b.codigo, b.fecha")
            .arg(f.sql),
        f.params);
}

QList<QVariantList> AttendanceListingStore::observedDays(const ListingQuery &q)
{
    const Filter f = periodFilter(q, "p.gpempresa", "p.gpgrupo", "p.gpopcional");
    return m_db.QuerySELECT(
        QStringLiteral("SELECT b.codigo, b.dni, b.nombre, b.fecha, b.entrada, b.salida, b.tardanza, b.tet, b.tft,"
                       " b.horas, b.antes, b.observaci, b.empresa, b.grupo FROM bpdata b"
                       " LEFT JOIN personal p ON b.codigo = p.codperson"
                       " WHERE b.fecha BETWEEN ? AND ?%1 ORDER BY b.codigo, b.fecha")
            .arg(f.sql),
        f.params);
}

bool AttendanceListingStore::failed() const
{
    // The answer comes from the shared m_db, so ask before another statement runs on it.
    return m_db.lastFailed();
}

} // namespace velmor::reports::attendance
