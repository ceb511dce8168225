/*
 * Groups the LeaveStore statements of one change of leave into one transaction. Each method passes
 * its steps to inTransaction; the first step that answers false ends the chain and rolls
 * everything back. Old rows and notes are deleted before new ones are inserted, because both may
 * fall on the same dates. The methods answer only true or false and do not check whether the leave
 * is allowed.
 */
#include "LeaveWriter.h"

#include "LeaveChecks.h"

namespace velmor {

// Begin, steps and commit sit together inside the store's transaction(), so a repeated run starts
// from a fresh begin. Steps can thus run several times and must keep their working lists local. A
// failed begin needs no rollback; a failed step or commit gets one.
template <typename Steps>
bool LeaveWriter::inTransaction(Steps steps)
{
    return m_store.transaction([&] {
        if (!m_store.begin())
            return false;
        if (!steps() || !m_store.commit()) {
            m_store.rollback();
            return false;
        }
        return true;
    });
}

// Collects all dates first, then deletes, then inserts. With old days 3 to 5 May and a new
// vacation from 4 to 6 May, leave days go from 3, 4 and 5 May and notes from 3, 4, 5 and 6 May.
// The new range must hold at least one day, as its first and last are read.
bool LeaveWriter::writeVacation(const LeaveEmployee &e, const QList<QDate> &oldDays, const QList<AsisteRow> &replaced,
                                const QDate &start, int n, const QString &authoriser)
{
    return inTransaction([&] {
        QList<QDate> permissionDays, notes;
        if (!oldDays.isEmpty())
            notes.append(oldDays.first());
        for (const AsisteRow &r : replaced) {
            if (!notes.contains(r.fecha))
                notes.append(r.fecha);
            // Whole-day permissions are gathered for the one delete below; an hour permission goes
            // at once, by its own start time.
            if (isLeaveDay(r.hora))
                permissionDays.append(r.fecha);
            else if (!m_store.deleteHourPermission(e.code, r.fecha, r.hora))
                return false;
        }
        const QList<QDate> days = daysFrom(start, n);
        // Notes of the new range belong to the leave it replaces; the vacation's own goes on its first day.
        for (const QDate &d : days)
            if (!notes.contains(d))
                notes.append(d);
        return m_store.deleteLeaveDays(e.code, oldDays + permissionDays) && m_store.deleteNotes(e.code, notes)
            && m_store.insertRows(vacationRows(e, days.first(), days.last()))
            && m_store.insertNote(vacationNote(e, start, authoriser));
    });
}

bool LeaveWriter::removeLeaveBlock(const LeaveEmployee &e, const QList<QDate> &days)
{
    if (days.isEmpty())
        return true;
    return inTransaction([&] {
        // Only the first day carries the block's note, so `days` must be in date order.
        return m_store.deleteLeaveDays(e.code, days) && m_store.deleteNotes(e.code, {days.first()});
    });
}

bool LeaveWriter::writeDayPermission(const LeaveEmployee &e, const QList<QDate> &oldDays, const QString &conceptCode,
                                     const QDate &start, const QDate &end, const QString &authoriserCode,
                                     const QString &operatorCode, bool withNote)
{
    return inTransaction([&] {
        if (!m_store.deleteLeaveDays(e.code, oldDays))
            return false;
        // An entirely new permission has no old days, and first() may not be called on an empty
        // list.
        if (!oldDays.isEmpty() && !m_store.deleteNotes(e.code, {oldDays.first()}))
            return false;
        if (!m_store.insertRows(dayPermissionRows(e, conceptCode, start, end)))
            return false;
        return !withNote || m_store.insertNote(dayPermissionNote(e, start, authoriserCode, operatorCode));
    });
}

bool LeaveWriter::writeHourPermission(const LeaveEmployee &e, const AsisteRow &row,
                                      const std::optional<QString> &oldStart, const QString &authoriser,
                                      const QString &operatorCode)
{
    return inTransaction([&] {
        if (oldStart) {
            if (!m_store.updateHourPermission(e.code, row.fecha, *oldStart, row, operatorCode))
                return false;
        } else if (!m_store.insertRows({row})) {
            return false;
        }
        // A day has one leave note however many hour permissions it holds, so a second permission
        // on that day replaces the note's text instead of adding another note.
        const auto hasNote = m_store.hasNote(e.code, row.fecha);
        if (!hasNote)
            return false;
        if (*hasNote)
            return m_store.replaceNoteText(e.code, row.fecha, authoriser);
        if (oldStart)
            return true; // a change keeps the day as it was: it had no note
        return m_store.insertNote(hourPermissionNote(e, row.fecha, row.estado, authoriser, operatorCode));
    });
}

} // namespace velmor
