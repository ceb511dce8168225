#pragma once
// The statements of the attendance listings over the processed days (`bpdata`): each
// returns its rows in the column order AttendanceRows.h names. The filters and the period
// are bound parameters.

#include "listing/ListingCore.h"

#include <QList>
#include <QVariantList>

namespace velmor {
class TModulo;
}

namespace velmor::reports::attendance {

class AttendanceListingStore {
public:
    explicit AttendanceListingStore(TModulo &db) : m_db(db) {}

    // Days of the attendance listing: with a company, each with its own employee (by the
    // code the day carries, never by the DNI several employees may share or lack), ordered
    // by name, employee and date, so that each employee's days stand together.
    QList<QVariantList> attendanceDays(const ListingQuery &q);
    // Days of the condensed summaries: each with its own employee (by code), ordered by code
    // and date.
    QList<QVariantList> condensedDays(const ListingQuery &q);
    // Active employees (`activo` = 'S') of the chosen company, group and option.
    int activeEmployees(const ListingQuery &q);
    // Days with a company, each with its employee (by code) and schedule, when they exist.
    QList<QVariantList> latenessDays(const ListingQuery &q);
    // Days whose worked hours are "**:**", each with its employee (by code) when found.
    QList<QVariantList> incompleteDays(const ListingQuery &q);
    // Every day of the period with its employee (by code) when found.
    QList<QVariantList> observedDays(const ListingQuery &q);

    // Whether the last statement failed.
    bool failed() const;

private:
    enum class DayOrder { ByName, ByCode };
    QList<QVariantList> days(const ListingQuery &q, bool withCompanyOnly, DayOrder order);

    TModulo &m_db;
};

} // namespace velmor::reports::attendance
