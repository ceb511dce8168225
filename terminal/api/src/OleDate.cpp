/*
 * Converts between calendar parts and OLE dates by way of a whole day count. Both directions go
 * through days relative to 1970-01-01 and shift by kOleEpoch, so the calendar arithmetic is kept
 * apart from the OLE rule for the time fraction.
 */
#include "OleDate.h"

#include <cmath>

namespace ondrasil {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month lengths before it regular.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0 to February = 11. For 1 April the term is (153 * 1 + 2) / 5 = 31,
    // the days of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int &y, int &m, int &d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

const long long kOleEpoch = daysFromCivil(1899, 12, 30);
constexpr double kMinDate = -657434.0;           // 100-01-01
constexpr double kMaxDate = 2958465.99999999999; // 9999-12-31 23:59:59

} // namespace

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool oleDateFromParts(const DateParts &p, double &date)
{
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > daysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59)
        return false;
    const long long days = daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
                           kOleEpoch;
    const double time = (p.hour * 3600.0 + p.minute * 60.0 + p.second) / 86400.0;
    // The fraction is taken away from a negative day so that its size still tells the time: 29
    // December 1899, 18:00 is -1 - 0.75 = -1.75.
    date = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    return true;
}

bool oleDateToParts(double date, DateParts &p)
{
    if (!std::isfinite(date) || date < kMinDate || date > kMaxDate)
        return false;
    long long days = static_cast<long long>(std::trunc(date));
    // The sign belongs to the day alone: -1.75 gives day -1 and 0.75 * 86400 = 64800 seconds,
    // 18:00. On day 0, -0.5 and 0.5 both mean noon.
    long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date >= 0 ? 1 : -1;
    }
    civilFromDays(days + kOleEpoch, p.year, p.month, p.day);
    // The last half second of the year 9999 rounds up into 10000-01-01. The date fields of p are
    // already overwritten when this returns false.
    if (p.year > 9999)
        return false;
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    // 30 December 1899 was a Saturday.
    p.dayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7);
    return true;
}

} // namespace ondrasil
