#pragma once
// OLE dates: days since 30 December 1899 as a double, the time of day as the fraction
// (for days before that date the fraction still counts forward from midnight).

#include <cstdint>

namespace ondrasil {

struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int dayOfWeek = 0; // 0 = Sunday
};

// False when the parts do not form a date between the years 100 and 9999.
bool oleDateFromParts(const DateParts &parts, double &date);
// False when the date is not a number or lies outside the years 100 to 9999. Times are
// rounded to the nearest second.
bool oleDateToParts(double date, DateParts &parts);

int daysInMonth(int year, int month);

} // namespace ondrasil
