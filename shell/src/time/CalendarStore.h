#pragma once
// Loads the tables the time and calendar helpers look up (holidays, concepts, schedules,
// shift programme) through a form's database object, once per run. A failed query has
// been logged and shown by the database object and gives no value.

#include "time/Concepts.h"
#include "time/Holidays.h"
#include "time/ShiftData.h"

#include <QDate>
#include <QString>

#include <optional>

namespace velmor {

class TModulo;

class CalendarStore {
public:
    explicit CalendarStore(TModulo &db) : m_db(db) {}

    // Holidays dated from `first` to `last`, both included.
    std::optional<HolidayCalendar> holidays(const QDate &first, const QDate &last);
    // Every concept, in code order.
    std::optional<ConceptList> concepts();
    // Every schedule.
    std::optional<ScheduleSet> schedules();
    // Roster rows dated from `first` to `last`, of one employee or (empty code) of all,
    // ordered by employee and date.
    std::optional<RosterSet> roster(const QDate &first, const QDate &last, const QString &person = {});
    // The same for the employees with a code from `firstCode` to `lastCode` (the key of
    // `tareos` begins with the code: a range of employees reads its own rows only).
    std::optional<RosterSet> roster(const QDate &first, const QDate &last, const QString &firstCode,
                                    const QString &lastCode);

private:
    // `persons`: a condition on codperson and its values, or none.
    std::optional<RosterSet> rosterOf(const QDate &first, const QDate &last, const QString &persons,
                                      const QVariantList &codes);

    TModulo &m_db;
};

} // namespace velmor
