/*
 * Moves a punch review between the database and memory. The load gathers the punches, roster,
 * schedules, holidays, concepts and notes of one employee's period, with lessons taking the place
 * of roster rows, and gives no result at all when a query fails. Consolidation writes the edited
 * session back in one transaction: marked punches, then changed notes, then the rebuilt days in
 * batches, with the first failure rolling everything back. Punches, notes and days are written
 * with ON DUPLICATE KEY UPDATE, so this relies on unique keys in the tables to tell a new row from
 * a known one.
 */
#include "ReviewStore.h"

#include <algorithm>

#include "PeriodStore.h"

#include "db/TModulo.h"
#include "time/Calendar.h"
#include "time/TimeText.h"
#include "worktables/RowFields.h"

namespace velmor {

namespace {

// One row's group of placeholders for a VALUES list: 3 gives "(?,?,?)".
QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m.append(QStringLiteral("?"));
    return QLatin1Char('(') + m.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The columns of `bpdata` the review writes: its own columns and the families it leaves
// empty, so that a reviewed day keeps nothing of an earlier evaluation.
QStringList reviewColumns()
{
    // The order here becomes the order of the columns and of their bound values. Each name must
    // also be in bpdataColumns(), where writeDayRows() looks up its value.
    QStringList c = {"codigo", "dni", "nombre", "dia", "fecha", "ho", "entrada"};
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("marca%1").arg(i);
    for (const char *family : {"ing", "sal", "tar", "sala"})
        for (int i = 1; i <= 8; ++i)
            c << QString::fromLatin1(family) + QString::number(i);
    c << "marcae" << "salida" << "tardanza" << "demora" << "antes" << "horas" << "estado" << "diasextra"
      << "horasextra" << "horalab" << "hed25" << "hed35" << "hed100" << "hend25" << "hend35";
    for (const char *family : {"codesc", "codsec", "codmat"})
        for (int i = 1; i <= 3; ++i)
            c << QString::fromLatin1(family) + QString::number(i);
    c << "descanso" << "feriado" << "descmedi" << "vacacion" << "falta" << "permiso" << "natalidad" << "suspension"
      << "persingoc" << "remunerab" << "comision" << "laborado" << "observaci" << "empresa" << "grupo" << "bploficial"
      << "tft" << "tet" << "gestionesp" << "trefrigerio" << "zfnumero";
    return c;
}

// Only a null string turns into a blank; an empty one that is not null passes unchanged.
QString text(const QString &v)
{
    return v.isNull() ? QStringLiteral(" ") : v;
}

} // namespace

// Spreads weekly lessons over the dates from first to last, giving one roster day per date. When
// two lessons fall on the same weekday, the later one in the list replaces the times of the
// earlier.
QList<RosterDay> lessonRoster(const QString &employee, const QList<QVariantList> &lessons, const QDate &first,
                              const QDate &last)
{
    // Sunday comes first because the position is compared with weekdayIndex().
    static const QStringList kDays = {"DOM", "LUN", "MAR", "MIE", "JUE", "VIE", "SAB"};
    QList<RosterDay> out;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        RosterDay day;
        day.person = employee;
        day.date = d;
        for (const QVariantList &l : lessons) {
            int weekday = int(kDays.indexOf(valueText(l.value(0)).trimmed().toUpper()));
            if (weekday <= 0)
                weekday = 0; // any other value is Sunday
            if (weekday != weekdayIndex(d))
                continue;
            QStringList times;
            // A lesson row holds the weekday at 0 and then three pairs, so the entries are at 1, 3
            // and 5 and the exits at 2, 4 and 6.
            for (int i = 0; i < 3; ++i) {
                day.ing[i] = valueText(l.value(1 + 2 * i)).trimmed();
                day.sal[i] = valueText(l.value(2 + 2 * i)).trimmed();
                times << day.ing[i] << day.sal[i];
            }
            day.horas = FCALCULAHORAS(times);
        }
        // A date without a lesson is added as well, with no times. In load() it still displaces
        // the roster row of that date.
        out.append(day);
    }
    return out;
}

std::optional<ReviewLoad> ReviewStore::load(const ReviewPreset &p)
{
    const QString who = p.cCodperson;
    // The range reaches one day past the period, so that a shift begun on the last evening finds
    // its punches after midnight: a period ending on 31 January reads through 1 February.
    const QString from = sqlDate(p.dfechai), until = sqlDate(p.dfechaf.addDays(1));
    ReviewLoad out;
    const Rows punches = m_db.QuerySELECT(
        QStringLiteral("SELECT %1 FROM asiste WHERE codpersona = ? AND fecha >= ? AND fecha <= ? AND control <> 'XX'"
                       " AND tipomarca <> 'M' ORDER BY fecha, hora")
            .arg(AsisteRow::columns().join(QLatin1Char(','))),
        {who, from, until});
    // An empty result is valid, so failure has to be asked for after each query, before the next
    // one replaces the answer.
    if (m_db.lastFailed())
        return std::nullopt;
    for (const QVariantList &r : punches)
        out.punches.append(AsisteRow::fromValues(r));

    const QStringList rosterColumns = RosterDay::columns();
    const Rows roster = m_db.QuerySELECT(
        QStringLiteral("SELECT %1 FROM tareos WHERE codperson = ? AND fecha >= ? AND fecha <= ?")
            .arg(rosterColumns.join(QLatin1Char(','))),
        {who, from, until});
    if (m_db.lastFailed())
        return std::nullopt;
    QList<RosterDay> days = RosterSet::fromRows(rosterColumns, roster).all();
    const Rows lessons = m_db.QuerySELECT(
        QStringLiteral("SELECT cdia, ing1, sal1, ing2, sal2, ing3, sal3 FROM hspperson WHERE codperson = ?"
                       " AND finicio <= ? AND ffinal >= ?"),
        {who, sqlDate(p.dfechai), until});
    if (m_db.lastFailed())
        return std::nullopt;
    if (!lessons.isEmpty()) {
        // The lessons stand for the roster of their days.
        for (const RosterDay &lesson : lessonRoster(who, lessons, p.dfechai, p.dfechaf)) {
            // The roster row of the date goes before the lesson is added, so a date does not end
            // up with both. Roster rows of the extra day after the period stay, as lessons stop at
            // dfechaf.
            days.erase(std::remove_if(days.begin(), days.end(),
                                      [&](const RosterDay &d) { return d.date == lesson.date; }),
                       days.end());
            days.append(lesson);
        }
    }
    out.tables.roster = RosterSet(days);

    // The local variable hides the method of the same name, hence the explicit this.
    const auto schedules = this->schedules();
    if (!schedules)
        return std::nullopt;
    out.tables.schedules = ScheduleSet(*schedules);
    const Rows holidays = m_db.QuerySELECT(QStringLiteral("SELECT fecha, tipo FROM feriado ORDER BY fecha"));
    if (m_db.lastFailed())
        return std::nullopt;
    out.tables.holidays = HolidayCalendar::fromRows(holidays);
    const Rows concepts = m_db.QuerySELECT(QStringLiteral(
        "SELECT codconcepto, desconcepto, abrconcepto, tconcepto, moticoncepto FROM gconceptos ORDER BY codconcepto"));
    if (m_db.lastFailed())
        return std::nullopt;
    out.tables.concepts = ConceptList::fromRows(concepts);
    const Rows notes = m_db.QuerySELECT(
        QStringLiteral("SELECT codsoc, fecha, operador, hora, horaf, tipo, descripcio, estado FROM incidencia"
                       " WHERE codpersona = ? AND fecha >= ? AND fecha <= ? ORDER BY fecha, hora"),
        {who, from, until});
    if (m_db.lastFailed())
        return std::nullopt;
    // Filled by position: the SELECT list must keep the order of the fields in ReviewNote. The
    // closing false leaves changed off, so a note is written back only after an edit.
    for (const QVariantList &r : notes)
        out.notes.append({valueText(r.value(0)), valueDate(r.value(1)), valueText(r.value(2)), valueText(r.value(3)),
                          valueText(r.value(4)), valueText(r.value(5)), valueText(r.value(6)), valueText(r.value(7)),
                          false});
    return out;
}

// No value means the query failed, while an empty list means there are no schedules.
std::optional<QList<Schedule>> ReviewStore::schedules()
{
    const QStringList columns = Schedule::columns();
    const Rows rows =
        m_db.QuerySELECT(QStringLiteral("SELECT %1 FROM horario ORDER BY codhorario").arg(columns.join(QLatin1Char(','))));
    if (m_db.lastFailed())
        return std::nullopt;
    return ScheduleSet::fromRows(columns, rows).all();
}

// Person, date and time are missing from the update list because they identify the row. An
// annulled punch is not deleted but stored with its control, which the query in load() then
// filters out.
bool ReviewStore::writePunch(const AsisteRow &r)
{
    // The punch keeps the terminal it came from: `equipo` is written only for a new row.
    m_db.QueryDATA(QStringLiteral("INSERT INTO asiste (codpersona, nombre, tipo, estado, codsoc, aempresa, agrupo,"
                                  " control, hora, archivo, cmodif, acceso, fecha, equipo, incidencia)"
                                  " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE"
                                  " nombre = VALUES(nombre), tipo = VALUES(tipo), estado = VALUES(estado),"
                                  " codsoc = VALUES(codsoc), aempresa = VALUES(aempresa), agrupo = VALUES(agrupo),"
                                  " control = VALUES(control), archivo = VALUES(archivo), cmodif = VALUES(cmodif),"
                                  " acceso = VALUES(acceso), incidencia = VALUES(incidencia)"),
                   {r.codpersona, r.nombre.left(30), text(r.tipo), text(r.estado), text(r.codsoc), text(r.aempresa),
                    text(r.agrupo), text(r.control), r.hora, text(r.archivo), text(r.cmodif), text(r.acceso),
                    sqlDate(r.fecha), r.equipo.isEmpty() ? QStringLiteral(" ") : r.equipo, text(r.incidencia)});
    return !m_db.lastFailed();
}

// The operator stored is the one who consolidates, not the one kept in the note, and horaf
// receives the same time as hora. The description is cut to 60 characters.
bool ReviewStore::writeNote(const ReviewPreset &p, const ReviewNote &n, const QString &operatorCode)
{
    // A note created and annulled within the same session was never stored; the DELETE then
    // matches no row, which is not a failure.
    if (n.tipo == QLatin1String("A")) {
        m_db.QueryDATA(QStringLiteral("DELETE FROM incidencia WHERE codpersona = ? AND fecha = ? AND hora = ?"),
                       {p.cCodperson, sqlDate(n.fecha), n.hora});
        return !m_db.lastFailed();
    }
    m_db.QueryDATA(QStringLiteral("INSERT INTO incidencia (codpersona, descripcio, codsoc, fecha, hora, tipo, operador,"
                                  " horaf) VALUES (?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE descripcio ="
                                  " VALUES(descripcio), codsoc = VALUES(codsoc), tipo = VALUES(tipo),"
                                  " operador = VALUES(operador), horaf = VALUES(horaf)"),
                   {p.cCodperson, n.descripcio.left(60), text(n.codsoc), sqlDate(n.fecha), n.hora, text(n.tipo),
                    operatorCode, n.hora});
    return !m_db.lastFailed();
}

bool ReviewStore::writeDays(const QList<DayRow> &days, const QList<AsisteRow> &punches)
{
    const QStringList columns = reviewColumns();
    // A statement carries at most as many rows as the data source's placeholders allow.
    const qsizetype rowsPerStatement = std::max<qsizetype>(1, m_db.valuesPerStatement() / columns.size());
    // With 104 columns and room for 1000 values, 1000 / 104 gives 9 rows, so 31 days go out in
    // statements of 9, 9, 9 and 4. The lower bound of 1 keeps the loop advancing when the limit is
    // below one row.
    for (qsizetype at = 0; at < days.size(); at += rowsPerStatement)
        if (!writeDayRows(columns, days.mid(at, rowsPerStatement), punches))
            return false;
    return true;
}

// Builds one INSERT for the whole batch, with a placeholder group per day and the values appended
// in the same order. The punches must come in date and time order, since the first match gives the
// terminal; without a match the day keeps its own zfnumero.
bool ReviewStore::writeDayRows(const QStringList &columns, const QList<DayRow> &days, const QList<AsisteRow> &punches)
{
    QStringList updates, groups;
    for (const QString &c : columns)
        if (c != QLatin1String("codigo") && c != QLatin1String("fecha"))
            updates.append(c + QStringLiteral(" = VALUES(") + c + QLatin1Char(')'));
    QVariantList params;
    const QStringList &all = bpdataColumns();
    for (const DayRow &d : days) {
        DayRow row = d;
        // The day's terminal: that of its first active punch.
        for (const AsisteRow &p : punches)
            if (p.fecha == d.day && codeKey(p.control) != kAnnulled && isRealPunch(p.hora, p.atiempo)) {
                row[bp::zfnumero] = p.equipo;
                break;
            }
        row[bp::bploficial] = QString(QLatin1String(""));
        const QVariantList values = dayRowParams({row});
        // The values arrive in the order of bpdataColumns(), so each one is picked by column name.
        // An unknown name would give an invalid value instead of an error.
        for (const QString &c : columns)
            params.append(values.value(all.indexOf(c)));
        groups.append(marks(int(columns.size())));
    }
    // Without days there would be no group after VALUES, and the statement would not be valid SQL.
    if (days.isEmpty())
        return true;
    m_db.QueryDATA(QStringLiteral("INSERT INTO bpdata (%1) VALUES %2 ON DUPLICATE KEY UPDATE %3")
                       .arg(columns.join(QLatin1Char(',')), groups.join(QLatin1Char(',')), updates.join(QLatin1Char(','))),
                   params);
    return !m_db.lastFailed();
}

// The session is only read and its marks stay set, so consolidating it a second time writes the
// same rows again.
bool ReviewStore::consolidate(const ReviewSession &session, const QString &operatorCode)
{
    m_reportFailed = false;
    if (!m_db.begin())
        return false;
    bool ok = true;
    // The flag in the condition stops at the first failed write, and the later steps are then
    // skipped as well.
    for (int i = 0; ok && i < session.punches().size(); ++i)
        if (session.markedForWriting(i))
            ok = writePunch(session.punches()[i]);
    for (const ReviewNote &n : session.notes())
        if (ok && n.changed)
            ok = writeNote(session.preset(), n, operatorCode);
    if (ok) {
        ok = writeDays(session.days(), session.punches());
        // Set only when the days could not be written, which lets the caller tell that from a
        // failed punch, note or commit.
        m_reportFailed = !ok;
    }
    // The commit is tried only if everything was written; a failed commit is rolled back like a
    // failed write.
    if (!ok || !m_db.commit()) {
        m_db.rollback();
        return false;
    }
    return true;
}

} // namespace velmor
