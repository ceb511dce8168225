/*
 * Reads the tables behind the absence and presence listings and shapes them into rows of ten
 * columns. For absences, inputs and employees are read first and absenceRows then labels every
 * employee and day in memory through VERFALTA. Presence takes a path of its own, with one joined
 * query reduced to a row per person and day. All statements go through read, which remembers a
 * failure; callers have to ask failed() before trusting the rows.
 */
#include "AbsenceStore.h"

#include "ListingFilters.h"
#include "db/TModulo.h"
#include "time/Calendar.h"
#include "worktables/CodeKey.h"

namespace velmor::reports {

namespace {

QString text(const QVariant &v)
{
    return v.toString().trimmed();
}

QVariantList dayRow(const QDate &day, const QString &code, const QString &name, const QString &dni, const QString &label,
                    const QString &schedule, const QString &empresa, const QString &grupo, const QString &opcion)
{
    // The order is shared with the column captions in Tfaltas and the letter fields A to J of the
    // print. Tfaltas also picks the code by its position, index 2.
    return {FDIASEM(day).left(3), day.toString(QStringLiteral("dd/MM/yyyy")), code, name, dni, label, schedule, empresa,
            grupo, opcion};
}

} // namespace

QList<QVariantList> AbsenceStore::read(const QString &sql, const QVariantList &params)
{
    QList<QVariantList> rows = m_db.QuerySELECT(sql, params);
    // Keeps the text of the first failure only. The flag is not cleared again, so a store serves
    // one load and the next load needs a new one.
    if (m_db.lastFailed() && !m_failed) {
        m_failed = true;
        m_failure = m_db.lastErrorText();
    }
    return rows;
}

AbsenceInputs AbsenceStore::inputs(const QDate &start, const QDate &end)
{
    AbsenceInputs in;
    // Bound to the two placeholders of each period query; BETWEEN includes both end dates.
    const QVariantList period{start, end};
    for (const QVariantList &r : read(QStringLiteral("SELECT fecha FROM feriado WHERE fecha BETWEEN ? AND ?"), period))
        in.holidays.insert(r.value(0).toDate());
    for (const QVariantList &r : read(
             QStringLiteral("SELECT fecha, codpersona, estado, control FROM asiste WHERE fecha BETWEEN ? AND ?"), period))
        in.addDayRow(codeText(r.value(1).toString()), r.value(0).toDate(), DayRow{text(r.value(2)), text(r.value(3))});
    for (const QVariantList &r : read(
             QStringLiteral("SELECT codperson, fecha FROM tareos WHERE fecha BETWEEN ? AND ?"), period))
        in.roster.insert(AbsenceInputs::rosterKey(codeText(r.value(0).toString()), r.value(1).toDate()));
    // Schedules and concepts do not depend on the period. When two codes give the same key, the
    // row read later replaces the earlier one.
    for (const QVariantList &r : read(QStringLiteral("SELECT codhorario, descanso FROM horario")))
        in.restDays.insert(codeKey(r.value(0).toString()), r.value(1).toString());
    for (const QVariantList &r : read(QStringLiteral("SELECT codconcepto, desconcepto FROM gconceptos")))
        in.concepts.insert(codeKey(r.value(0).toString()), text(r.value(1)));
    return in;
}

QList<AbsenceEmployee> AbsenceStore::employees(const ListingQuery &q)
{
    QString sql = QStringLiteral("SELECT p.codperson, p.nomperson, p.dniperson, p.horario, p.gpempresa, p.gpgrupo, p.gpopcional"
                                 " FROM personal p WHERE p.activo = 'S'");
    QVariantList params;
    // Works on both the statement and its parameters, so the WHERE clause must already be open and
    // ORDER BY can only follow afterwards.
    addOrganisationFilters(q, sql, params);
    sql += QStringLiteral(" ORDER BY p.codperson");
    QList<AbsenceEmployee> out;
    for (const QVariantList &r : read(sql, params))
        out.append({codeText(r.value(0).toString()), text(r.value(1)), text(r.value(2)), codeText(r.value(3).toString()),
                    codeText(r.value(4).toString()), codeText(r.value(5).toString()), codeText(r.value(6).toString())});
    return out;
}

QList<QVariantList> AbsenceStore::presenceRows(const ListingQuery &q)
{
    QString sql = QStringLiteral(
        "SELECT a.codpersona, a.fecha, a.hora, p.nomperson, p.dniperson, p.horario, p.gpempresa, p.gpgrupo, p.gpopcional"
        " FROM asiste a JOIN personal p ON p.codperson = a.codpersona"
        " WHERE a.fecha BETWEEN ? AND ? AND p.activo = 'S' AND TRIM(COALESCE(p.gpempresa, '')) <> ''");
    // The two dates come first because their placeholders stand before those of the filters.
    QVariantList params{q.start, q.end};
    addOrganisationFilters(q, sql, params);
    // The merging below compares a row only with the one before it, so rows of the same person and
    // day must arrive together.
    sql += QStringLiteral(" ORDER BY a.codpersona, a.fecha, a.hora DESC");
    QList<QVariantList> out;
    QString lastCode;
    QDate lastDay;
    for (const QVariantList &r : read(sql, params)) {
        const QString code = codeText(r.value(0).toString());
        const QDate day = r.value(1).toDate();
        // The sixth column, which holds the label in an absence load, carries the punch time here.
        const QVariantList row = dayRow(day, code, text(r.value(3)), text(r.value(4)), text(r.value(2)), text(r.value(5)),
                                        text(r.value(6)), text(r.value(7)), text(r.value(8)));
        // Times descend within a day: the day's last row holds its first punch.
        if (!out.isEmpty() && sameCode(code, lastCode) && day == lastDay)
            out.last() = row;
        else
            out.append(row);
        lastCode = code;
        lastDay = day;
    }
    return out;
}

QList<QVariantList> absenceRows(const QList<AbsenceEmployee> &employees, const AbsenceInputs &inputs,
                                const QDate &start, const QDate &end, bool detail, Progress &progress)
{
    QList<QVariantList> out;
    progress.begin(QStringLiteral("Faltas "), static_cast<int>(employees.size()));
    int done = 0;
    for (const AbsenceEmployee &e : employees) {
        // Both ends are included, so 01/03 to 03/03 asks for three labels per employee; a start
        // after the end gives none.
        for (QDate d = start; d <= end; d = d.addDays(1)) {
            const QString label = VERFALTA(e.code, d, e.schedule, inputs);
            // Detail therefore also lists rest days, holidays and leave concepts, while the plain
            // load drops them.
            if (detail ? !label.isEmpty() : isAbsenceLabel(label))
                out.append(dayRow(d, e.code, e.name, e.dni, label, e.schedule, e.empresa, e.grupo, e.opcion));
        }
        // Counted per employee and not per day, to match the total given to begin.
        progress.advance(++done);
    }
    return out;
}

} // namespace velmor::reports
