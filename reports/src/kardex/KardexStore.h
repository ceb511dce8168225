#pragma once
// Data access of the employee kardex: the processed days of one employee and period, and
// the schedule code the operator chose for a day.

#include "KardexCalendar.h"

namespace velmor {
class TModulo;
}

namespace velmor::reports {

class KardexStore {
public:
    explicit KardexStore(TModulo &db) : m_db(db) {}

    // The employee's processed days from start to end, in date order; `ok` false when the
    // statement failed.
    QList<KardexDay> days(const QString &code, const QDate &start, const QDate &end, bool *ok = nullptr);
    // Stores the day's schedule: its code, and the schedule's entry and exit as the day's
    // schedule times; every punch, hour and note of the day is kept. False when the
    // statement failed.
    bool saveSchedule(const QString &code, const QDate &date, const QString &schedule);

private:
    TModulo &m_db;
};

} // namespace velmor::reports
