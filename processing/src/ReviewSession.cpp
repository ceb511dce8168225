/*
 * Keeps one employee's punch rows and notes in memory and applies the operator's edits to them:
 * new, annulled and restored punches, concepts, schedules, notes, leave days and generated times.
 * An edit changes m_punches or m_notes, sorts the rows again where some were added, and ends in
 * rebuild(), which derives m_days anew from the rows; saveNote() skips that, since notes play no
 * part in the days. New and generated punches pass fvalidamarca() first, which logs its verdict in
 * cMemo. The marks set on the way (cmodif, control and a note's changed) tell the store what to
 * write.
 */
#include "ReviewSession.h"

#include "time/Calendar.h"
#include "worktables/RowFields.h"

#include <algorithm>
#include <cmath>

namespace velmor {

namespace {

const QString kOperatorBlank = QString(8, QLatin1Char(' '));

// Reads "hh:mm" or "hh:mm:ss" as seconds: "08:30" gives 8 x 3600 + 30 x 60 = 30600. Text without a
// colon, such as the "xx" of a leave day, or with a part that is not a number gives -1.
int secondsOf(const QString &time)
{
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2)
        return -1;
    int total = 0;
    const int factors[3] = {3600, 60, 1};
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok)
            return -1;
        total += v * factors[i];
    }
    return total;
}

QString clock(qint64 total)
{
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

bool isActiveRow(const AsisteRow &r)
{
    return codeKey(r.control) != kAnnulled;
}

// Date and time identify a punch here, because its row number shifts whenever rows are added and
// sorted.
QString rowKey(const AsisteRow &r)
{
    return r.fecha.toString(Qt::ISODate) + r.hora.trimmed();
}

} // namespace

// A negative offset stops at midnight: "00:00:10" with -30 seconds gives "00:00:00". Where the
// date has to move, addSeconds() is used instead.
QString FAGREGASEGUNDOS(const QString &time, double seconds)
{
    const qint64 total = std::max<qint64>(0, secondsOf(time) + std::llround(seconds));
    return clock(total);
}

// Going back over midnight, "00:01:00" with -120 seconds is -60; one day added makes 86340, which
// is "23:59:00" of the previous date. The loop has to run before the division, because / and %
// round toward zero and would leave a negative clock.
std::pair<QDate, QString> addSeconds(const QDate &date, const QString &time, int seconds)
{
    qint64 total = secondsOf(time) + seconds;
    QDate day = date;
    while (total < 0) {
        total += 86400;
        day = day.addDays(-1);
    }
    day = day.addDays(total / 86400);
    return {day, clock(total % 86400)};
}

ReviewSession::ReviewSession(const ReviewPreset &preset, ReviewTables tables, QList<AsisteRow> punches,
                             QList<ReviewNote> notes)
    : m_preset(preset), m_tables(std::move(tables)), m_punches(std::move(punches)), m_notes(std::move(notes))
{
    // Loaded rows start unmarked, so that only later edits get them written. The archivo key is
    // computed again because fvalidamarca() measures distances on it, and the loaded control is
    // remembered for toggle() to put back.
    for (AsisteRow &r : m_punches) {
        r.cmodif = QStringLiteral(" ");
        r.archivo = QString::number(punchKey(r.fecha, r.hora));
        m_loadedControl.insert(rowKey(r), r.control);
    }
    sortPunches();
    rebuild();
}

// Two times of one date differ by their true seconds. A time that cannot be read, as on a leave
// day, counts as 00:00:00.
qint64 ReviewSession::punchKey(const QDate &date, const QString &time)
{
    const qint64 day = date.toString(QStringLiteral("yyyyMMdd")).toLongLong();
    return day * 86400 + std::max(0, secondsOf(time));
}

// An annulled row counts even while cmodif is blank, because toggle() annuls through control
// alone. Toggled back, a loaded row without other changes is no longer written.
bool ReviewSession::markedForWriting(int row) const
{
    const AsisteRow &r = m_punches.at(row);
    return codeKey(r.cmodif) == QLatin1String("S") || codeKey(r.control) == kAnnulled;
}

// Times are compared as text, which gives clock order only while they are zero padded. The "xx" of
// a leave day sorts behind the times of its date.
void ReviewSession::sortPunches()
{
    std::stable_sort(m_punches.begin(), m_punches.end(), [](const AsisteRow &a, const AsisteRow &b) {
        return a.fecha != b.fecha ? a.fecha < b.fecha : a.hora < b.hora;
    });
}

// Replaces m_days as a whole, so a change made directly in a day is lost here; permutedRest() has
// to work around that.
void ReviewSession::rebuild()
{
    QList<ReviewPunch> rows;
    rows.reserve(m_punches.size());
    for (const AsisteRow &r : m_punches)
        rows.append({r.fecha, r.hora, r.tipo, r.estado, r.control, r.tipomarca, r.aempresa, r.agrupo});
    const ReviewEmployee e{m_preset.cCodperson, m_preset.cDniperson, m_preset.cNombreper,
                           m_preset.cEmpresa,   m_preset.cGrupo,     m_preset.cHorario};
    m_days = rebuildReviewDays(rows, e, m_tables, m_preset.dfechai, m_preset.dfechaf);
}

// Only checks and logs; the caller adds the row. Leave days are looked for before the distances,
// so a date with one refuses any time.
bool ReviewSession::fvalidamarca(const QDate &date, const QString &time, int minimumMinutes)
{
    const QString line = QStringLiteral("Marca de Fecha : ") + dateText(date) + QStringLiteral(" Hora : ") + time;
    for (const AsisteRow &r : m_punches) {
        if (r.fecha == date && isLeaveDay(r.hora)) {
            cMemo += line + QStringLiteral(" no se registro por ser Dia con Evento \n");
            return false;
        }
    }
    const qint64 key = punchKey(date, time), interval = qint64(minimumMinutes) * 60;
    for (const AsisteRow &r : m_punches) {
        if (isLeaveDay(r.hora))
            continue;
        // The limit itself is refused: with 1 minute, a punch 60 seconds away is too near and one
        // 61 seconds away passes. With 0 only the same second is refused.
        if (std::llabs(r.archivo.toLongLong() - key) <= interval) {
            cMemo += line + QStringLiteral(" por estar dentro del periodo de ")
                     + QStringLiteral("%1").arg(minimumMinutes, 3) + QStringLiteral(" Minutos \n");
            return false;
        }
    }
    cMemo += line + QStringLiteral(" registrada con exito  \n");
    return true;
}

// The "S" in cmodif gets the row written at consolidation. The archivo key must be filled at once,
// since the next fvalidamarca() compares against it.
AsisteRow ReviewSession::newRow(const QDate &date, const QString &time, const QString &scheduleCode) const
{
    AsisteRow r;
    r.codsoc = m_preset.cDniperson;
    r.fecha = date;
    r.nombre = m_preset.cNombreper.left(30);
    r.hora = time;
    r.acceso = QStringLiteral(" ");
    r.tipo = scheduleCode;
    r.codpersona = m_preset.cCodperson;
    r.apellidos = kOperatorBlank;
    r.aempresa = m_preset.cEmpresa;
    r.agrupo = m_preset.cGrupo;
    r.control = QStringLiteral("OK");
    r.cmodif = QStringLiteral("S");
    r.estado = QStringLiteral(" ");
    r.incidencia = QStringLiteral(" ");
    r.archivo = QString::number(punchKey(date, time));
    return r;
}

bool ReviewSession::insertPunch(const QDate &date, const QString &time, int minimumMinutes, const QString &conceptCode,
                                const QString &note, const QString &operatorCode)
{
    if (!fvalidamarca(date, time, minimumMinutes))
        return false;
    AsisteRow r = newRow(date, time, m_preset.cHorario);
    if (!conceptCode.trimmed().isEmpty())
        r.estado = conceptCode;
    if (!note.trimmed().isEmpty()) {
        r.incidencia = QStringLiteral("X");
        // The note takes the punch's own date and time, the only link between the two, so that
        // findNote() can reach it later.
        ReviewNote n;
        n.codsoc = m_preset.cDniperson;
        n.fecha = date;
        n.hora = time;
        n.horaf = time;
        n.descripcio = note.trimmed();
        n.operador = operatorCode;
        n.tipo = QStringLiteral("X");
        n.changed = true;
        const int at = findNote(date, time);
        if (at >= 0)
            m_notes[at] = n;
        else
            m_notes.append(n);
    }
    m_punches.append(r);
    sortPunches();
    rebuild();
    return true;
}

int ReviewSession::findNote(const QDate &date, const QString &hora) const
{
    for (int i = 0; i < m_notes.size(); ++i)
        if (m_notes[i].fecha == date && m_notes[i].hora.trimmed() == hora.trimmed())
            return i;
    return -1;
}

// Goes further than toggle(): it also sets acceso and turns the punch's note to "A", which makes
// the store delete that note. The row itself stays in the list and is written as annulled.
void ReviewSession::annul(int row)
{
    if (row < 0 || row >= m_punches.size())
        return;
    AsisteRow &r = m_punches[row];
    r.control = kAnnulled;
    r.acceso = QStringLiteral("A");
    r.cmodif = QStringLiteral("S");
    const int note = findNote(r.fecha, r.hora);
    if (note >= 0) {
        m_notes[note].tipo = QStringLiteral("A");
        m_notes[note].changed = true;
    }
    rebuild();
}

// Annulling here leaves acceso and the note alone. A row added in this session has no loaded
// control, so restoring it falls back to the "OK" that newRow() gives.
void ReviewSession::toggle(int row)
{
    if (row < 0 || row >= m_punches.size())
        return;
    AsisteRow &r = m_punches[row];
    if (isActiveRow(r)) {
        r.control = kAnnulled;
    } else {
        // Active again everywhere: the generators' consolidation deletes a row whose
        // `acceso` still says annulled, and the note it had is kept.
        r.control = m_loadedControl.value(rowKey(r), QStringLiteral("OK"));
        if (codeKey(r.acceso) == QLatin1String("A"))
            r.acceso = QStringLiteral(" ");
        const int note = findNote(r.fecha, r.hora);
        if (note >= 0 && m_notes[note].tipo == QLatin1String("A")) {
            m_notes[note].tipo = QStringLiteral("X");
            m_notes[note].changed = true;
        }
    }
    rebuild();
}

void ReviewSession::setConcept(int row, const QString &conceptCode)
{
    if (row < 0 || row >= m_punches.size())
        return;
    m_punches[row].estado = conceptCode;
    m_punches[row].cmodif = QStringLiteral("S");
    rebuild();
}

// Blank text changes nothing, so a note cannot be emptied this way. A note marked "A" becomes
// active again, because the whole note is replaced.
void ReviewSession::saveNote(int row, const QString &text, const QString &operatorCode)
{
    if (row < 0 || row >= m_punches.size() || text.trimmed().isEmpty())
        return;
    AsisteRow &r = m_punches[row];
    ReviewNote n;
    n.codsoc = m_preset.cDniperson;
    n.fecha = r.fecha;
    n.hora = r.hora;
    n.horaf = r.hora;
    n.descripcio = text.trimmed();
    n.operador = operatorCode;
    n.tipo = QStringLiteral("X");
    n.changed = true;
    const int at = findNote(r.fecha, r.hora);
    if (at >= 0)
        m_notes[at] = n;
    else
        m_notes.append(n);
    r.incidencia = QStringLiteral("X");
    r.cmodif = QStringLiteral("S");
}

QString ReviewSession::noteOf(int row) const
{
    if (row < 0 || row >= m_punches.size())
        return QString();
    const int at = findNote(m_punches[row].fecha, m_punches[row].hora);
    return at >= 0 && m_notes[at].tipo != QLatin1String("A") ? m_notes[at].descripcio : QString();
}

void ReviewSession::setSchedule(const QList<int> &rows, const QString &scheduleCode)
{
    for (int row : rows) {
        if (row < 0 || row >= m_punches.size())
            continue;
        m_punches[row].tipo = scheduleCode;
        m_punches[row].cmodif = QStringLiteral("S");
    }
    rebuild();
}

void ReviewSession::leaveDays(const QDate &first, const QDate &last, const QString &conceptCode)
{
    const LeaveEmployee e{m_preset.cCodperson, m_preset.cNombreper, m_preset.cDniperson,
                          m_preset.cEmpresa,   m_preset.cGrupo,     QString()};
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        auto existing = std::find_if(m_punches.begin(), m_punches.end(),
                                     [&](const AsisteRow &r) { return r.fecha == d && isLeaveDay(r.hora); });
        // A date that already has a leave row gets the new concept in that row, so overlapping
        // ranges do not pile up leave rows.
        if (existing != m_punches.end()) {
            existing->estado = conceptCode;
            existing->cmodif = QStringLiteral("S");
            continue;
        }
        AsisteRow r = reviewLeaveRow(e, d, conceptCode);
        r.tipo = QStringLiteral("  ");
        r.archivo = QString::number(punchKey(d, r.hora));
        m_punches.append(r);
    }
    sortPunches();
    rebuild();
}

// Settles for each date whether it is chosen and which four times apply, then puts each time
// through fvalidamarca(). A missing schedule stops only a request by schedule; otherwise the given
// times are used.
ReviewSession::Generation ReviewSession::generate(const GenerationRequest &q, const std::function<int(int)> &random)
{
    const Schedule *schedule = m_tables.schedules.find(m_preset.cHorario);
    if (!schedule && q.bySchedule)
        return Generation::ScheduleMissing;
    for (QDate d = q.first; d.isValid() && d <= q.last; d = d.addDays(1)) {
        bool chosen = q.weekdays[d.dayOfWeek() - 1];
        QString times[4] = {q.times[0], q.times[1], q.times[2], q.times[3]};
        if (q.bySchedule && schedule && !schedule->isNormal())
            for (int i = 0; i < 4; ++i)
                times[i] = schedule->week[weekdayIndex(d)][i];
        // With absences off, this replaces the weekday choice: the date is taken when it already
        // has a row.
        if (!q.absences)
            chosen = std::any_of(m_punches.begin(), m_punches.end(), [&](const AsisteRow &r) { return r.fecha == d; });
        if (chosen && !q.holidaysAndRest
            && ((schedule && FIDESCANSO(d, schedule->descanso)) || FFERIADO(m_tables.holidays, d).found))
            chosen = false;
        if (!chosen)
            continue;
        for (int i = 0; i < 4; ++i) {
            const QString t = times[i].trimmed().left(5);
            if (t.isEmpty() || t == QLatin1String("00:00"))
                continue;
            // A time earlier than the first belongs to the next date: with 22:00, 02:00, 03:00 and
            // 06:00, the last three move on a day. An empty first time moves nothing.
            const QDate day = i > 0 && t < times[0].trimmed().left(5) ? d.addDays(1) : d;
            const int limit = q.adjustMinutes * 60;
            // The offset can cross midnight, 23:59 plus 60 seconds being 00:00:00 of the next
            // date, so the shifted date and time are the ones checked and stored.
            const auto [date, time] = addSeconds(day, t + QStringLiteral(":00"), random ? random(limit) : 0);
            if (!fvalidamarca(date, time, q.minimumMinutes))
                continue;
            // Added at once, so that later times of the same run must keep their distance from it
            // too.
            m_punches.append(newRow(date, time, m_preset.cHorario));
            sortPunches();
        }
    }
    rebuild();
    return schedule ? Generation::Done : Generation::GivenTimes;
}

// Leaving out the first letter lets the search match both "Falta" and "falta".
bool ReviewSession::offersPermutedRest(const DayRow &day)
{
    return day[bp::ho].trimmed().isEmpty() && day[bp::observaci].contains(QLatin1String("alta"));
}

bool ReviewSession::permutedRest(const QDate &day)
{
    auto row = std::find_if(m_days.begin(), m_days.end(), [&](const DayRow &r) { return r.day == day; });
    if (row == m_days.end() || !offersPermutedRest(*row))
        return false;
    (*row)[bp::observaci] = QStringLiteral(" Desc. Perm. ");
    // The copy is taken after the observation is set and before leaveDays(), whose rebuild would
    // overwrite it. The leave row stays among the punches while the days go back to the copy.
    const QList<DayRow> keep = m_days;
    leaveDays(day, day, QStringLiteral("A"));
    m_days = keep; // the day keeps its new observation until the next rebuild
    return true;
}

bool ReviewSession::severalCompanies() const
{
    QStringList seen;
    for (const AsisteRow &r : m_punches)
        if (isActiveRow(r) && !seen.contains(codeKey(r.aempresa)))
            seen.append(codeKey(r.aempresa));
    return seen.size() > 1;
}

bool ReviewSession::severalGroups() const
{
    QStringList seen;
    for (const AsisteRow &r : m_punches)
        if (isActiveRow(r) && !seen.contains(codeKey(r.agrupo)))
            seen.append(codeKey(r.agrupo));
    return seen.size() > 1;
}

} // namespace velmor
