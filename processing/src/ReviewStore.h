#pragma once
// The statements of the punch review: what one review loads for an employee's period, and
// its consolidation, one transaction that writes the changed punch rows to `asiste`, the
// changed notes to `incidencia` and every day of the period to `bpdata`, or nothing.

#include "ReviewSession.h"

#include <optional>

namespace velmor {

class TModulo;

struct ReviewLoad {
    ReviewTables tables;
    QList<AsisteRow> punches;
    QList<ReviewNote> notes;
};

class ReviewStore {
public:
    explicit ReviewStore(TModulo &db) : m_db(db) {}

    // The employee's rows from the first day to the day after the last (annulled and "M"
    // rows left out), his roster with the lessons of a teaching schedule that covers the
    // period, every schedule, holiday and concept, and his notes of the same days.
    std::optional<ReviewLoad> load(const ReviewPreset &preset);
    // The schedule list: every schedule.
    std::optional<QList<Schedule>> schedules();

    bool consolidate(const ReviewSession &session, const QString &operatorCode);
    // After a consolidation that failed: whether it was the days (the report) that could
    // not be written, rather than the punches, the notes or the commit.
    bool reportFailed() const { return m_reportFailed; }

private:
    bool writePunch(const AsisteRow &row);
    bool writeNote(const ReviewPreset &preset, const ReviewNote &note, const QString &operatorCode);
    bool writeDays(const QList<DayRow> &days, const QList<AsisteRow> &punches);
    bool writeDayRows(const QStringList &columns, const QList<DayRow> &days, const QList<AsisteRow> &punches);

    TModulo &m_db;
    bool m_reportFailed = false;
};

// The lesson rows of a teaching schedule for each day of the period: the lessons of the
// day's weekday ("LUN" .. "SAB", any other value Sunday), empty times on other days.
// `lessons` are rows of cdia, ing1, sal1, ing2, sal2, ing3, sal3.
QList<RosterDay> lessonRoster(const QString &employee, const QList<QVariantList> &lessons, const QDate &first,
                              const QDate &last);

} // namespace velmor
