#pragma once
// The statements of the older period processing: terminals for its selection, the punches
// and teaching schedules of the selected staff, and the upsert of the evaluated days into
// bpdata.

#include "DayRecords.h"
#include "DayRow.h"
#include "ReviewDays.h"
#include "db/TModulo.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

class OlderPeriodStore {
public:
    explicit OlderPeriodStore(TModulo &db) : m_db(db) {}

    // Items of the terminal list: name (25 characters), three blanks, number.
    std::optional<QStringList> terminalItems();
    // The punch rows of the employees from `first` to the day after `last`, by employee,
    // in date and time order, keyed by codeKey of the code; only those taken on `terminal`
    // when it is given.
    std::optional<QHash<QString, QList<ReviewPunch>>> punches(const QStringList &employees, const QDate &first,
                                                              const QDate &last, const QString &terminal);
    // The lessons of the employees whose teaching schedule covers the period, as roster
    // days: on the lesson's weekday its three pairs and their hours, on the other days of
    // the period a day without times.
    std::optional<QList<RosterDay>> lessons(const QStringList &employees, const QDate &first, const QDate &last);
    // Inserts the days or, on the same employee and date, updates the review's columns;
    // in one transaction. False, with nothing written, when a statement failed.
    bool upsertDays(const QList<DayRow> &rows);

    // The employees of a company, group, DNI and option (each empty for all), by code.
    std::optional<QList<RecordEmployee>> recordEmployees(const QString &company, const QString &group,
                                                         const QString &dni, const QString &option);
    // The active punches (no leave rows) of the employees from `first` to the day after
    // `last`, by codeKey of the employee's code, in date and time order.
    std::optional<QHash<QString, QList<RecordPunch>>> recordPunches(const QStringList &employees,
                                                                   const QDate &first, const QDate &last);

private:
    TModulo &m_db;
};

// The columns a review or an older processing run writes to bpdata.
const QList<bp::Column> &reviewDayColumns();

} // namespace velmor
