/*
 * Builds and decodes enrolment records in buffers the caller provides, which must hold the full
 * record size, and translates terminal codes through a switch and a small table. Nothing is kept
 * between calls.
 */
#include "EnrolRecords.h"

#include "ondrasil/ondrasil.h"
#include "vemlink/LinkFrames.h"

#include <cstring>

namespace ondrasil {

namespace {

struct GroupMatch {
    std::uint8_t code;
    std::uint16_t value;
};

// The digits name the bits set: code 21 is 16 + 4 + 1, groups 1, 3 and 5, so 135. Codes outside
// the table, such as 16, give 0.
constexpr GroupMatch kGroupMatches[] = {
    {1, 1},    {2, 2},    {3, 12},   {4, 3},    {5, 13},    {6, 23},    {7, 123},
    {17, 15},  {18, 25},  {19, 125}, {20, 35},  {21, 135},  {22, 235},  {23, 1235},
};

} // namespace

void scrambleTemplate(std::uint8_t *bytes, std::size_t n)
{
    // The index wraps at 256, so byte 256 is treated like byte 0. A 1 at index 1 becomes 1 ^ 1 ^
    // 0x5A = 0x5A, and a second pass restores it.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ static_cast<std::uint8_t>(i) ^ kTemplateKey);
}

void buildTemplateRecord(const std::uint8_t *caller, std::uint8_t privilege, std::uint8_t backup,
                         std::uint32_t enrolNumber, std::uint8_t *record)
{
    std::memcpy(record, caller, kTemplateSize);
    scrambleTemplate(record);
    // Written after the scrambling so that the head stays plain; the other order would scramble
    // it.
    record[0] = 1;
    record[1] = privilege;
    record[2] = 40;
    record[3] = backup;
    vemlink::putU32(record + 4, enrolNumber);
}

void buildValueRecord(std::uint8_t first, std::uint8_t privilege, std::uint8_t third, std::uint32_t enrolNumber,
                      std::uint32_t value, std::uint8_t *record)
{
    std::memset(record, 0, kValueRecordSize);
    record[0] = first;
    record[1] = privilege;
    record[3] = third;
    vemlink::putU32(record + 4, enrolNumber);
    vemlink::putU32(record + 8, value);
}

UserIdRecord decodeUserIdRecord(const std::uint8_t *record)
{
    UserIdRecord r;
    // Read as signed: 0xFF becomes -1. The backup number is unsigned, and byte 2 is not used.
    r.enabled = static_cast<std::int8_t>(record[0]);
    r.privilege = static_cast<std::int8_t>(record[1]);
    r.backupNumber = record[3];
    r.enrolNumber = static_cast<std::int32_t>(vemlink::getU32(record + 4));
    return r;
}

std::int32_t enrollRefusalResult(std::uint32_t reason)
{
    switch (reason) {
    case 1: return QW_ERR_ENROLL_REASON1;
    case 2: return QW_ERR_ENROLL_REASON2;
    // This reason shares the result of a bad argument; reasons not listed share the default.
    case 3: return QW_ERR_ARGUMENT;
    case 6: return QW_ERR_ENROLL_REASON6;
    case 9: return QW_ERR_ENROLL_REASON9;
    default: return QW_ERR_ENROLL_REFUSED;
    }
}

std::uint16_t groupMatchValue(std::uint8_t code)
{
    for (const auto &m : kGroupMatches)
        if (m.code == code)
            return m.value;
    return 0;
}

// Matches the exact number, so the digits must be in ascending order: 12 gives code 3, but 21
// gives 0.
std::uint8_t groupMatchCode(std::uint16_t value)
{
    for (const auto &m : kGroupMatches)
        if (m.value == value)
            return m.code;
    return 0;
}

} // namespace ondrasil
