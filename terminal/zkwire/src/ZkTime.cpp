/*
 * Packs a calendar time into one 32-bit count of seconds and back, on a calendar whose months all
 * have 31 days, and also reads and writes a six-byte form. encodeTime checks field ranges only, so
 * 31 April passes; isValidTime decodes the number and asks std::chrono whether that day exists.
 * decodeTime and the six-byte functions check nothing.
 */
#include "zkwire/ZkTime.h"

#include <chrono>
#include <ctime>

namespace velmor::zk {

std::optional<std::uint32_t> encodeTime(const DateTime &t)
{
    if (t.year < 2000 || t.year > 2099 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0
        || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    // A year takes 12 * 31 = 372 days. The last second of 2099 gives 3,214,079,999, which still
    // fits 32 bits.
    const std::uint32_t days = static_cast<std::uint32_t>((t.year % 100) * 372 + (t.month - 1) * 31 + t.day - 1);
    return days * 86400u + static_cast<std::uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
}

DateTime decodeTime(std::uint32_t v)
{
    DateTime t;
    t.second = static_cast<int>(v % 60);
    t.minute = static_cast<int>(v / 60 % 60);
    t.hour = static_cast<int>(v / 3600 % 24);
    t.day = static_cast<int>(v / 86400 % 31) + 1;
    t.month = static_cast<int>(v / 2678400 % 12) + 1;
    t.year = 2000 + static_cast<int>(v / 32140800);
    return t;
}

bool isValidTime(std::uint32_t value)
{
    const DateTime t = decodeTime(value);
    // Numbers from 3,214,080,000 on decode to 2100 or later, which encodeTime cannot produce.
    if (t.year > 2099)
        return false;
    using namespace std::chrono;
    return year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}}.ok();
}

DateTime decodeEventTime(const std::uint8_t *p)
{
    return DateTime{2000 + p[0], p[1], p[2], p[3], p[4], p[5]};
}

void putEventTime(Bytes &out, const DateTime &t)
{
    for (int v : {t.year - 2000, t.month, t.day, t.hour, t.minute, t.second})
        out.push_back(static_cast<std::uint8_t>(v));
}

DateTime localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace velmor::zk
