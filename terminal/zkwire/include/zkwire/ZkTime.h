#pragma once
// The terminal's clock values: a 4-byte count of seconds on a calendar of 12 months of
// 31 days from 2000, and the 6-byte form (YY MM DD hh mm ss) of the events.

#include <cstdint>
#include <optional>

#include "zkwire/ZkFrame.h"

namespace velmor::zk {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const DateTime &) const = default;
};

// Nothing for a date outside 2000-2099 or a field out of range.
std::optional<std::uint32_t> encodeTime(const DateTime &t);
// The exact inverse of encodeTime.
DateTime decodeTime(std::uint32_t value);
// True when the value names a real moment of 2000-2099: the calendar of 31-day months
// also decodes days such as 30 February, which no clock shows.
bool isValidTime(std::uint32_t value);

// Six bytes YY MM DD hh mm ss, the year counted from 2000.
DateTime decodeEventTime(const std::uint8_t *p);
void putEventTime(Bytes &out, const DateTime &t);

// The local time of the machine.
DateTime localNow();

} // namespace velmor::zk
