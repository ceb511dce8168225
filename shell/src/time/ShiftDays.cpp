/*
 * Cuts one employee's run of punches into shift days and numbers the punches within each. The
 * first punch not yet numbered opens a shift day, and the roster or the schedule settles whether
 * that day runs past midnight and where its cut lies. Following punches join it until one belongs
 * to a later day. The table version loads its data, calls the in-memory version and writes back
 * just the punches that came out different.
 */
#include "time/ShiftDays.h"

#include "dbase/DbfTable.h"
#include "worktables/RowFields.h"
#include "worktables/WorkTables.h"

namespace velmor {

namespace {

struct ShiftDay {
    QString schedule;
    bool rostered = false;
    bool night = false;
    QString cut;
    QDate start;
    QDate end;
};

// A roster row has the first say; without one the day follows the code the opening punch carries,
// and an unknown code makes a day shift. An empty cut sorts before any time, so a night shift then
// takes no timed punch from the next day.
ShiftDay shiftDayOf(const ShiftPunch &first, const RosterSet &roster, const ScheduleSet &schedules)
{
    ShiftDay day;
    day.start = first.date;
    if (const RosterDay *r = roster.find(first.person, first.date)) {
        day.schedule = r->horario;
        day.rostered = true;
        day.night = r->crossesMidnight();
    } else {
        day.schedule = first.schedule;
        const Schedule *s = schedules.find(day.schedule);
        day.night = s && s->crossesMidnight(first.date);
    }
    if (const Schedule *s = schedules.find(day.schedule))
        day.cut = s->corteds;
    day.end = day.night ? day.start.addDays(1) : day.start;
    return day;
}

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

void FPROCASISTE(QList<ShiftPunch> &punches, const RosterSet &roster, const ScheduleSet &schedules,
                 const QDate &first, const QDate &last, const QString &person)
{
    const QString who = codeKey(person);
    auto isHis = [&](qsizetype i) { return codeKey(punches[i].person) == who; };
    qsizetype i = 0;
    while (i < punches.size() && !isHis(i))
        ++i;
    while (i < punches.size() && isHis(i) && punches[i].date < first)
        ++i;

    while (i < punches.size() && isHis(i)) {
        const ShiftDay day = shiftDayOf(punches[i], roster, schedules);
        int ordinal = 0;
        bool numberedAny = false;
        auto number = [&](int n) {
            ShiftPunch &p = punches[i];
            p.schedule = day.schedule;
            p.rosterFlag = day.rostered ? QStringLiteral("S") : QStringLiteral(" ");
            p.ordinal = n;
            numberedAny = true;
            ++i;
        };
        while (i < punches.size() && isHis(i)) {
            const ShiftPunch &p = punches[i];
            // Times are compared as text, to the minute, which needs zero-padded hours. The "xx"
            // of a leave day sorts after a cut written in digits.
            const QString hhmm = p.time.left(5);
            const bool beforeCut = hhmm < day.cut;
            const bool afterCut = hhmm > day.cut;
            // These punches share one ordinal: with a cut of 12:00, 05:58 and 06:03 both get 1,
            // and 21:55 that evening gets 2. Tested after the day.start case, they would be
            // counted up one by one.
            if (p.date == first && day.night && beforeCut) {
                // Punches of the first day before the cut close the night before the period.
                number(numberedAny ? ordinal : ++ordinal);
            } else if (p.date == day.start) {
                number(++ordinal);
            } else if (p.date > day.start && !day.night) {
                break;
            } else if (p.date == day.end && day.night && beforeCut) {
                number(++ordinal);
            } else if ((p.date == day.end && day.night && afterCut) || p.date > day.end) {
                break;
            } else {
                // A next-day punch in the very minute of the cut is neither before nor after it:
                // it stays in this shift day and repeats the last ordinal.
                number(ordinal);
            }
        }
        if (i >= punches.size() || !isHis(i))
            return;
        const ShiftPunch &next = punches[i];
        // The cut is that of the shift day just closed. A punch on the day after `last`, not later
        // than this cut, can still open one more shift day.
        if ((next.date > last && next.time.left(5) > day.cut) || next.date > last.addDays(1))
            return;
    }
}

bool FPROCASISTE(const QDate &first, const QDate &last, const QString &person, const ShiftTables &tables,
                 QString *error)
{
    const auto rosterData = readWorkTable(tables.roster, error);
    if (!rosterData)
        return false;
    const auto scheduleData = readWorkTable(tables.schedules, error);
    if (!scheduleData)
        return false;
    const RosterSet roster = RosterSet::fromRows(rosterData->names, rosterData->rows);
    const ScheduleSet schedules = ScheduleSet::fromRows(scheduleData->names, scheduleData->rows);

    const QString path = workTablePath(tables.punches);
    DbfTable table;
    QString why;
    if (!table.open(path, DbfTable::OpenMode::Exclusive, &why))
        return failWith(error, QStringLiteral("%1: %2").arg(path, why));
    const int cPerson = table.fieldIndex(QStringLiteral("codpersona"));
    const int cDate = table.fieldIndex(QStringLiteral("fecha"));
    const int cTime = table.fieldIndex(QStringLiteral("hora"));
    const int cType = table.fieldIndex(QStringLiteral("tipo"));
    const int cRoster = table.fieldIndex(QStringLiteral("tareo"));
    const int cOrdinal = table.fieldIndex(QStringLiteral("tordenac"));
    if (cPerson < 0 || cDate < 0 || cTime < 0 || cType < 0 || cRoster < 0 || cOrdinal < 0)
        return failWith(error, QStringLiteral("%1 is not a punch work table").arg(path));

    QList<ShiftPunch> punches;
    // Runs parallel to `punches`, because deleted rows are skipped and an index in the list is not
    // a record number. Nothing here sorts, so the table must already hold its rows by employee,
    // date and time.
    QList<quint32> records;
    for (quint32 r = 0; r < table.recordCount(); ++r) {
        if (table.isDeleted(r))
            continue;
        const QVariantList v = table.readRecord(r);
        if (v.isEmpty())
            return failWith(error, QStringLiteral("%1: %2").arg(path, table.errorString()));
        punches.append({valueText(v[cPerson]), valueDate(v[cDate]), valueText(v[cTime]), valueText(v[cType]),
                        valueText(v[cRoster]), v[cOrdinal].toInt()});
        records.append(r);
    }
    // Numbering changes fields but never adds, drops or moves a punch, so `before`, `punches` and
    // `records` keep matching indexes for the comparison below.
    const QList<ShiftPunch> before = punches;
    FPROCASISTE(punches, roster, schedules, first, last, person);

    for (qsizetype k = 0; k < punches.size(); ++k) {
        const ShiftPunch &now = punches[k];
        const ShiftPunch &was = before[k];
        if (now.schedule == was.schedule && now.rosterFlag == was.rosterFlag && now.ordinal == was.ordinal)
            continue;
        if (!table.writeField(records[k], cType, now.schedule) || !table.writeField(records[k], cRoster, now.rosterFlag)
            || !table.writeField(records[k], cOrdinal, now.ordinal))
            return failWith(error, QStringLiteral("%1: %2").arg(path, table.errorString()));
    }
    return true;
}

} // namespace velmor
