#pragma once
// The writes of the leave forms, each one transaction: the old rows of a changed leave,
// the permissions a vacation replaces with their notes, the new rows and the note go
// together or not at all, so a refused or failed write leaves what was stored.

#include "LeaveRows.h"
#include "LeaveStore.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

class LeaveWriter {
public:
    explicit LeaveWriter(LeaveStore &store) : m_store(store) {}

    // A vacation of `n` days from `start`; `oldDays` the days of the vacation it replaces
    // (with its note on the first of them), `replaced` the permissions inside it, whose
    // rows and notes go.
    bool writeVacation(const LeaveEmployee &e, const QList<QDate> &oldDays, const QList<AsisteRow> &replaced,
                       const QDate &start, int n, const QString &authoriser);
    // Removes a vacation: its days and the note on its first day.
    bool removeLeaveBlock(const LeaveEmployee &e, const QList<QDate> &days);
    // Day permissions from `start` to `end`; `oldDays` the block it replaces (and its note on
    // its first day); a note on `start` unless `withNote` is false (an extension).
    bool writeDayPermission(const LeaveEmployee &e, const QList<QDate> &oldDays, const QString &conceptCode,
                            const QDate &start, const QDate &end, const QString &authoriserCode,
                            const QString &operatorCode, bool withNote = true);
    // An hour permission and the day's note (inserted, or its text replaced); `oldStart`
    // the start of the permission it changes.
    bool writeHourPermission(const LeaveEmployee &e, const AsisteRow &row, const std::optional<QString> &oldStart,
                             const QString &authoriser, const QString &operatorCode);

private:
    template <typename Steps>
    bool inTransaction(Steps steps);
    LeaveStore &m_store;
};

} // namespace velmor
