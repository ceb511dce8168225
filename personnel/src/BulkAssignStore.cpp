/*
 * Reads the staff, schedules, options, groups and memberships for the bulk assignment forms and
 * writes their changes back. Values reach the statements as bound parameters, with codes passed
 * through codeText, and lastFailed is checked after each query. The readers return nullopt on
 * failure, so an empty list means that the query worked and gave no rows to show. assignSchedule
 * and move wrap their work in the transaction helper, which takes a callback that reports success;
 * move calls moveOne for each employee and undoes the whole batch when one fails.
 */
#include "BulkAssignStore.h"

#include "db/TModulo.h"
#include "worktables/CodeKey.h"

namespace velmor {

namespace {
// Returns exactly n texts: a missing or NULL value becomes an empty one, so callers may index the
// result up to n - 1 without a check.
QStringList texts(const QVariantList &row, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << row.value(i).toString();
    return out;
}

// Stems of the column names in horario. Their order sets the index of each day in
// ScheduleOutline::days.
const char *const kDays[7] = {"lunes", "martes", "miercoles", "jueves", "viernes", "sabado", "domingo"};
} // namespace

std::optional<QList<AssignStaffRow>> BulkAssignStore::staff(const StaffVisibility &visibility)
{
    // The columns stand in the member order of AssignStaffRow; positions 3 to 5 are the company,
    // group and option that the visibility rule is asked about.
    const Rows rows = m_db.QuerySELECT(QStringLiteral(
        "SELECT codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional, horario FROM personal"));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<AssignStaffRow> out;
    for (const QVariantList &r : rows) {
        const QStringList v = texts(r, 7);
        if (visibility.isVisible(v[3], v[4], v[5]))
            out.append({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    return out;
}

std::optional<QList<QStringList>> BulkAssignStore::textRows(const QString &sql, int columns)
{
    const Rows rows = m_db.QuerySELECT(sql);
    if (m_db.lastFailed())
        return std::nullopt;
    QList<QStringList> out;
    for (const QVariantList &r : rows)
        out << texts(r, columns);
    return out;
}

std::optional<QList<QStringList>> BulkAssignStore::schedules()
{
    return textRows(QStringLiteral("SELECT codhorario, ingreso1, salida1, ingreso3, salida3, thorario FROM horario"), 6);
}

std::optional<ScheduleOutline> BulkAssignStore::schedule(const QString &code)
{
    // Two single columns come first, then four for each day: lunes, lunes1, lunes2, lunes3, martes
    // and so on, 30 in all.
    QStringList columns = {QStringLiteral("descanso"), QStringLiteral("thorario")};
    for (const char *d : kDays)
        for (const char *suffix : {"", "1", "2", "3"})
            columns << QString::fromLatin1(d) + QString::fromLatin1(suffix);
    // The column names come from the constants above and can be put into the text; the code is
    // bound as a parameter.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT %1 FROM horario WHERE codhorario = ?").arg(columns.join(QStringLiteral(", "))),
        {codeText(code)});
    // An unknown code gives the same empty answer as a failed query.
    if (m_db.lastFailed() || rows.isEmpty())
        return std::nullopt;
    const QStringList v = texts(rows.first(), columns.size());
    ScheduleOutline s;
    s.descanso = v[0];
    s.varied = v[1].trimmed() == QLatin1String("V");
    // Skips the two leading columns and takes the day's four: for miercoles, d = 2, these are
    // positions 10 to 13.
    for (int d = 0; d < 7; ++d)
        s.days[d] = v.mid(2 + 4 * d, 4);
    return s;
}

std::optional<QList<QStringList>> BulkAssignStore::options()
{
    return textRows(QStringLiteral("SELECT gpopcion, gpdesopc1 FROM gpopcion"), 2);
}

std::optional<QList<QStringList>> BulkAssignStore::groups()
{
    return textRows(QStringLiteral("SELECT gpgrupo, gpdesgrup FROM gpgrupo"), 2);
}

std::optional<QList<Membership>> BulkAssignStore::memberships(const QString &codperson)
{
    // Membership holds the option before the group, the reverse of AssignStaffRow, so the select
    // list must keep this order.
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT gpempresa, gpopcion, gpgrupo FROM nivelpersonal WHERE codperson = ?"), {codeText(codperson)});
    if (m_db.lastFailed())
        return std::nullopt;
    QList<Membership> out;
    for (const QVariantList &r : rows) {
        const QStringList v = texts(r, 3);
        out.append({v[0], v[1], v[2]});
    }
    return out;
}

bool BulkAssignStore::assignSchedule(const QStringList &codpersons, const QString &horario)
{
    // An empty list would produce "IN ()", which the server rejects as a syntax error; with nobody
    // to change the call succeeds.
    if (codpersons.isEmpty())
        return true;
    QStringList marks;
    // The schedule goes first because its placeholder comes first in the statement. Three
    // employees give "?,?,?" and four parameters.
    QVariantList params{codeText(horario)};
    for (const QString &c : codpersons) {
        marks << QStringLiteral("?");
        params << codeText(c);
    }
    const QString sql = QStringLiteral("UPDATE personal SET horario = ? WHERE codperson IN (%1)").arg(marks.join(','));
    // One statement, all or none; tried again whole where another station held the rows.
    return m_db.transaction([&] {
        m_db.QueryDATA(sql, params);
        return !m_db.lastFailed();
    });
}

QString unchangedEmployees(const QStringList &codpersons)
{
    constexpr int kNamed = 50;
    QStringList named;
    // mid stops at the end of a shorter list. With 53 codes, 50 are named and the text ends in " y
    // 3 mas".
    for (const QString &c : codpersons.mid(0, kNamed))
        named << c.trimmed();
    QString text = codpersons.size() == 1
                       ? QStringLiteral("No se cambio al empleado: ") + named.join(QString())
                       : QStringLiteral("No se cambio ninguno de los %1 empleados: ").arg(codpersons.size())
                             + named.join(QStringLiteral(", "));
    if (codpersons.size() > kNamed)
        text += QStringLiteral(" y %1 mas").arg(codpersons.size() - kNamed);
    return text;
}

// Runs inside the transaction opened by move, so it may return false halfway and leave the undoing
// to the rollback there. Example: an employee with membership rows for G1 and G2 is moved from G1
// to G2 under the same option. The UPDATE IGNORE cannot turn the G1 row into a second G2 row and
// leaves it, the DELETE removes it, and the G2 row remains.
bool BulkAssignStore::moveOne(const AssignStaffRow &e, const QString &opcion, const QString &grupo)
{
    // Codes go to the server as read: it ignores their trailing blanks but not the leading
    // ones, so a code cut at both ends would name another row.
    const QString code = codeText(e.codperson);
    const QString o = codeText(e.gpopcional), g = codeText(e.gpgrupo);
    // An empty choice falls back to the employee's own code, so a form can change the option alone
    // or the group alone.
    const QString o2 = opcion.isEmpty() ? o : codeText(opcion);
    const QString g2 = grupo.isEmpty() ? g : codeText(grupo);
    // Looked up under the old codes before anything is written; the answer decides between adding
    // a membership and changing the one he has.
    const Rows held = m_db.QuerySELECT(
        QStringLiteral("SELECT gpempresa FROM nivelpersonal WHERE codperson = ? AND gpopcion = ? AND gpgrupo = ?"),
        {code, o, g});
    if (m_db.lastFailed())
        return false;
    m_db.QueryDATA(QStringLiteral("UPDATE personal SET gpopcional = ?, gpgrupo = ? WHERE codperson = ?"), {o2, g2, code});
    if (m_db.lastFailed())
        return false;
    if (held.isEmpty()) {
        // IGNORE lets a membership that already exists under the new codes stand instead of
        // failing the whole batch on a duplicate key.
        m_db.QueryDATA(QStringLiteral("INSERT IGNORE INTO nivelpersonal (codperson, gpgrupo, gpempresa, gpopcion)"
                                      " VALUES (?, ?, ?, ?)"),
                       {code, g2, codeText(e.gpempresa), o2});
        return !m_db.lastFailed();
    }
    if (o2 == o && g2 == g)
        return true; // nothing to write; another spelling of the same code is written below
    // A row the employee already holds under the new option and group stays; the old one
    // is then merged into it rather than refused by the key.
    m_db.QueryDATA(QStringLiteral("UPDATE IGNORE nivelpersonal SET gpopcion = ?, gpgrupo = ?"
                                  " WHERE codperson = ? AND gpopcion = ? AND gpgrupo = ?"),
                   {o2, g2, code, o, g});
    if (m_db.lastFailed())
        return false;
    // What stayed behind under the old codes goes. The server compares codes without letter
    // case, so a row it takes for the new codes is the one just written ("g1" to "G1") and stays.
    m_db.QueryDATA(QStringLiteral("DELETE FROM nivelpersonal WHERE codperson = ? AND gpopcion = ? AND gpgrupo = ?"
                                  " AND NOT (gpopcion = ? AND gpgrupo = ?)"),
                   {code, o, g, o2, g2});
    return !m_db.lastFailed();
}

bool BulkAssignStore::move(const QList<AssignStaffRow> &staff, const QString &opcion, const QString &grupo)
{
    // Tried again whole where another station held the rows.
    return m_db.transaction([&] {
        // A move takes several statements per employee, unlike assignSchedule, so each attempt
        // opens its own transaction. The rollback below also takes back the employees already
        // moved in this attempt.
        if (!m_db.begin())
            return false;
        for (const AssignStaffRow &e : staff)
            if (!moveOne(e, opcion, grupo)) {
                m_db.rollback();
                return false;
            }
        return m_db.commit();
    });
}

bool BulkAssignStore::removeMembership(const QString &codperson, const Membership &m)
{
    // All four codes are matched, so the employee's other memberships stay. It does not touch the
    // company, group and option kept in personal.
    m_db.QueryDATA(QStringLiteral("DELETE FROM nivelpersonal WHERE codperson = ? AND gpempresa = ? AND gpopcion = ?"
                                  " AND gpgrupo = ?"),
                   {codeText(codperson), codeText(m.gpempresa), codeText(m.gpopcion), codeText(m.gpgrupo)});
    return !m_db.lastFailed();
}

} // namespace velmor
