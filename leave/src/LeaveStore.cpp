/*
 * Turns the leave forms' reads and writes into SQL on m_db, with values bound to question marks
 * and dates passed through sqlDate. Permission and vacation rows live in `asiste`, their notes in
 * `incidencia`, where lookups, changes and deletes pick a leave note by employee, day and
 * kLeaveHour. Right after a statement the method asks m_db.lastFailed(): writes then answer false,
 * and reads give no value, which is distinct from an empty list. No statement here opens a
 * transaction by itself; a caller that needs several to hold together wraps them with
 * transaction(), begin(), commit() and rollback().
 */
#include "LeaveStore.h"

#include "db/TModulo.h"
#include "operators/StaffVisibility.h"
#include "time/Calendar.h"
#include "time/ShiftData.h"
#include "worktables/CodeKey.h"
#include "worktables/RowFields.h"

#include <QSet>

namespace velmor {

namespace {
// Builds the bracketed marks of one row: a count of 3 gives "(?,?,?)". The count must match the
// number of values bound for that row.
QString placeholders(int count)
{
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Works on its own copy of the list, turning QDate values into the form sqlDate gives and leaving
// other types as they are. The order stays, as it has to match the column list.
QVariantList sqlValues(QVariantList values)
{
    for (QVariant &v : values) {
        if (v.typeId() == QMetaType::QDate)
            v = sqlDate(v.toDate());
    }
    return values;
}
} // namespace

bool LeaveStore::insertRows(const QList<AsisteRow> &rows)
{
    // With no rows the statement would end after VALUES, which is not valid SQL, so nothing to
    // insert counts as success.
    if (rows.isEmpty())
        return true;
    const QStringList columns = AsisteRow::columns();
    QStringList groups;
    QVariantList params;
    // Marks and values grow together, row by row: two rows give "VALUES (?,...), (?,...)" and a
    // parameter list with the first row's values followed by the second's. columns() and values()
    // must therefore agree in number and order.
    for (const AsisteRow &r : rows) {
        groups.append(placeholders(int(columns.size())));
        params.append(sqlValues(r.values()));
    }
    m_db.QueryDATA(QStringLiteral("INSERT INTO asiste (%1) VALUES %2")
                       .arg(columns.join(QStringLiteral(", ")), groups.join(QStringLiteral(", "))),
                   params);
    return !m_db.lastFailed();
}

bool LeaveStore::insertNote(const IncidenciaRow &note)
{
    const QStringList columns = IncidenciaRow::columns();
    m_db.QueryDATA(QStringLiteral("INSERT INTO incidencia (%1) VALUES %2")
                       .arg(columns.join(QStringLiteral(", ")), placeholders(int(columns.size()))),
                   sqlValues(note.values()));
    return !m_db.lastFailed();
}

// An UPDATE that matches no row is no SQL error, so true does not prove that the day had a note;
// LeaveWriter::writeHourPermission asks hasNote first.
bool LeaveStore::replaceNoteText(const QString &employee, const QDate &day, const QString &text)
{
    m_db.QueryDATA(QStringLiteral("UPDATE incidencia SET descripcio = ? WHERE codpersona = ? AND fecha = ? AND hora = ?"),
                   {text.left(60), employee, sqlDate(day), kLeaveHour});
    return !m_db.lastFailed();
}

std::optional<bool> LeaveStore::hasNote(const QString &employee, const QDate &day)
{
    const QVariant n = m_db.QueryVALUE(
        QStringLiteral("SELECT COUNT(*) FROM incidencia WHERE codpersona = ? AND fecha = ? AND hora = ?"),
        {employee, sqlDate(day), kLeaveHour});
    // Checked before the count is read, so that a failed query is not taken for a day without a
    // note.
    if (m_db.lastFailed())
        return std::nullopt;
    return n.toInt() > 0;
}

std::optional<QList<AsisteRow>> LeaveStore::rowsOf(const QString &employee, const QDate &first, const QDate &last)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT %1 FROM asiste WHERE codpersona = ? AND fecha >= ? AND fecha <= ? AND control <> ?"
                       " ORDER BY fecha, hora")
            .arg(AsisteRow::columns().join(QStringLiteral(", "))),
        {employee, sqlDate(first), sqlDate(last), kAnnulled});
    if (m_db.lastFailed())
        return std::nullopt;
    QList<AsisteRow> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append(AsisteRow::fromValues(r));
    return out;
}

} // namespace velmor

namespace velmor {

namespace {
QList<QDate> firstColumnDates(const Rows &rows)
{
    QList<QDate> out;
    out.reserve(rows.size());
    for (const QVariantList &r : rows)
        out.append(valueDate(r.value(0)));
    return out;
}

// Returns the marks without brackets and appends the dates to `params` in the same order.
// Parameters that stand before the IN list must already be in `params`, and later ones are
// appended after the call. Two dates give "?,?".
QString datePlaceholders(const QList<QDate> &dates, QVariantList &params)
{
    QStringList marks;
    for (const QDate &d : dates) {
        marks.append(QStringLiteral("?"));
        params.append(sqlDate(d));
    }
    return marks.join(QLatin1Char(','));
}
} // namespace

std::optional<QList<StaffRow>> LeaveStore::visibleStaff(bool byName)
{
    // Built before the SELECT because it is handed the same database object: the lastFailed()
    // below has to speak of the staff query.
    const StaffVisibility visibility = StaffVisibility::forSignedInOperator(m_db);
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT p.codperson, p.nomperson, p.dniperson, p.gpempresa, p.gpgrupo, p.gpopcional, p.fechaing,"
                       " p.horario, p.seguro, p.tipotrab, g.gpdesgrup, o.gpdesopc1 FROM personal p"
                       " LEFT JOIN gpgrupo g ON g.gpgrupo = p.gpgrupo LEFT JOIN gpopcion o ON o.gpopcion = p.gpopcional"
                       " ORDER BY %1")
            .arg(byName ? QStringLiteral("p.nomperson, p.codperson") : QStringLiteral("p.codperson")));
    if (m_db.lastFailed())
        return std::nullopt;
    QList<StaffRow> out;
    QSet<QString> seen;
    for (const QVariantList &r : rows) {
        // Codes as stored: a leading blank makes another code.
        StaffRow s{codeText(valueText(r.value(0))), valueText(r.value(1)).trimmed(), valueText(r.value(2)).trimmed(),
                   codeText(valueText(r.value(3))), codeText(valueText(r.value(4))), codeText(valueText(r.value(5))),
                   valueDate(r.value(6)), codeText(valueText(r.value(7))), valueText(r.value(8)).trimmed(),
                   valueText(r.value(9)).trimmed(), valueText(r.value(10)).trimmed(), valueText(r.value(11)).trimmed()};
        // The joins repeat an employee when a group or option code occurs twice in its table; only
        // the first visible row is kept. Codes are compared by codeKey, while the list carries the
        // code as codeText gives it.
        if (seen.contains(codeKey(s.code)) || !visibility.isVisible(s.company, s.group, s.option))
            continue;
        seen.insert(codeKey(s.code));
        out.append(s);
    }
    return out;
}

// A code whose key is empty never counts as existing, even if the table holds a row that matches
// it.
std::optional<bool> LeaveStore::employeeExists(const QString &code)
{
    const QVariant n =
        m_db.QueryVALUE(QStringLiteral("SELECT COUNT(*) FROM personal WHERE codperson = ?"), {code});
    if (m_db.lastFailed())
        return std::nullopt;
    return !codeKey(code).isEmpty() && n.toInt() > 0;
}

std::optional<QList<QVariantList>> LeaveStore::concepts()
{
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT codconcepto, desconcepto FROM gconceptos ORDER BY codconcepto"));
    if (m_db.lastFailed())
        return std::nullopt;
    // Codes go through codeText and only the description is trimmed, so a code can still be
    // matched with the one stored in other tables.
    QList<QVariantList> out;
    for (const QVariantList &r : rows)
        out.append({codeText(valueText(r.value(0))), valueText(r.value(1)).trimmed()});
    return out;
}

std::optional<QList<QDate>> LeaveStore::holidayDates()
{
    const Rows rows = m_db.QuerySELECT(QStringLiteral("SELECT fecha FROM feriado ORDER BY fecha"));
    if (m_db.lastFailed())
        return std::nullopt;
    return firstColumnDates(rows);
}

std::optional<QHash<QString, ScheduleHours>> LeaveStore::schedules()
{
    // The weekday hours as every reader of the schedules takes them (Schedule::fromRow).
    const QStringList columns = Schedule::columns();
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT %1 FROM horario").arg(columns.join(QLatin1Char(','))));
    if (m_db.lastFailed())
        return std::nullopt;
    // Finds the fields by column name, so it must be built from the same list that made the
    // SELECT.
    const RowFields fields(columns);
    QHash<QString, ScheduleHours> out;
    for (const QVariantList &r : rows) {
        const Schedule s = Schedule::fromRow(fields, r);
        ScheduleHours h;
        h.kind = codeKey(s.thorario);
        // Shifts the week by one day: i = 0 takes weekHours[1], Monday, and i = 6 takes
        // weekHours[7 % 7] = weekHours[0], Sunday.
        for (int i = 0; i < 7; ++i)
            h.dayHours[i] = s.weekHours[(i + 1) % 7].trimmed(); // Monday first; weekHours begin on Sunday
        // Keyed by codeKey, so lookups must pass their code through codeKey too. If two schedules
        // share a key, the later row replaces the earlier one.
        out.insert(codeKey(s.code), h);
    }
    return out;
}

std::optional<QString> LeaveStore::noteText(const QString &employee, const QDate &day)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT descripcio FROM incidencia WHERE codpersona = ? AND fecha = ? AND hora = ?"),
        {employee, sqlDate(day), kLeaveHour});
    if (m_db.lastFailed())
        return std::nullopt;
    // A day without a note and a day whose note is blank both read as empty text; hasNote tells
    // them apart.
    return rows.isEmpty() ? QString(QLatin1String("")) : valueText(rows.first().value(0)).trimmed();
}

// No value stands both for a range without vacation notes and for a failed query, and `text` is
// then left untouched.
std::optional<QDate> LeaveStore::firstVacationNote(const QString &employee, const QDate &first, const QDate &last,
                                                   QString *text)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT fecha, descripcio FROM incidencia WHERE codpersona = ? AND fecha >= ? AND fecha <= ?"
                       " AND hora = ? AND tipo = 'X' ORDER BY fecha LIMIT 1"),
        {employee, sqlDate(first), sqlDate(last), kLeaveHour});
    if (m_db.lastFailed() || rows.isEmpty())
        return std::nullopt;
    if (text)
        *text = valueText(rows.first().value(1)).trimmed();
    return valueDate(rows.first().value(0));
}

std::optional<QList<QDate>> LeaveStore::vacationNoteDays(const QString &employee, const QDate &first,
                                                         const QDate &last)
{
    const Rows rows = m_db.QuerySELECT(
        QStringLiteral("SELECT fecha FROM incidencia WHERE codpersona = ? AND fecha >= ? AND fecha <= ?"
                       " AND hora = ? AND tipo = 'X' ORDER BY fecha"),
        {employee, sqlDate(first), sqlDate(last), kLeaveHour});
    if (m_db.lastFailed())
        return std::nullopt;
    return firstColumnDates(rows);
}

// Removes whole-day rows only: the test on `hora`, blind to case and outer blanks, leaves hour
// permissions of the same dates in place.
bool LeaveStore::deleteLeaveDays(const QString &employee, const QList<QDate> &dates)
{
    // An empty list would give "IN ()", which is not valid SQL in common databases, so it returns
    // before building the statement.
    if (dates.isEmpty())
        return true;
    QVariantList params{employee};
    const QString in = datePlaceholders(dates, params);
    m_db.QueryDATA(
        QStringLiteral("DELETE FROM asiste WHERE codpersona = ? AND fecha IN (%1) AND LOWER(TRIM(hora)) = 'xx'").arg(in),
        params);
    return !m_db.lastFailed();
}

// `start` must be the time as stored, since it is compared without the trimming and lower case of
// deleteLeaveDays.
bool LeaveStore::deleteHourPermission(const QString &employee, const QDate &day, const QString &start)
{
    m_db.QueryDATA(QStringLiteral("DELETE FROM asiste WHERE codpersona = ? AND fecha = ? AND hora = ?"),
                   {employee, sqlDate(day), start});
    return !m_db.lastFailed();
}

bool LeaveStore::deleteNotes(const QString &employee, const QList<QDate> &days)
{
    if (days.isEmpty())
        return true;
    QVariantList params{employee};
    const QString in = datePlaceholders(days, params);
    // Appended after the dates because its mark follows the IN list; the parameters are bound by
    // position.
    params.append(kLeaveHour);
    m_db.QueryDATA(
        QStringLiteral("DELETE FROM incidencia WHERE codpersona = ? AND fecha IN (%1) AND hora = ?").arg(in), params);
    return !m_db.lastFailed();
}

// The row is found by its old start, as `hora` is itself one of the columns that change. The date
// cannot be moved here: row.fecha is not used, and `day` only selects. The operator's code is
// written to `apellidos`.
bool LeaveStore::updateHourPermission(const QString &employee, const QDate &day, const QString &oldStart,
                                      const AsisteRow &row, const QString &operatorCode)
{
    m_db.QueryDATA(QStringLiteral("UPDATE asiste SET apellidos = ?, hora = ?, estado = ?, atiempo = ?, tipo = ?"
                                  " WHERE codpersona = ? AND fecha = ? AND hora = ?"),
                   {operatorCode, row.hora, row.estado, row.atiempo, row.tipo, employee, sqlDate(day), oldStart});
    return !m_db.lastFailed();
}

// `work` can run more than once, so it must build its lists afresh on each run and leave nothing
// behind in its captures.
bool LeaveStore::transaction(const std::function<bool()> &work)
{
    return m_db.transaction(work);
}

bool LeaveStore::begin()
{
    return m_db.begin();
}

bool LeaveStore::commit()
{
    return m_db.commit();
}

void LeaveStore::rollback()
{
    m_db.rollback();
}

} // namespace velmor
