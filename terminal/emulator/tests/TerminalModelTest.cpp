// The emulated terminal's own record encoder and clock.

#include "qwterm/TerminalModel.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

TEST(TerminalModel, RecordsInTheHeaderFormats)
{
    qwterm::TerminalModel m;
    m.deviceHeader[15] = 1;
    m.addAttendance(123, 1, 1, 2009, 8, 12, 14, 5, 0);
    // The first two bytes are 0x07B5 = 1973 = 123 x 16 + 5, so the number 123 sits above the low
    // four bits.
    EXPECT_EQ(m.attendanceLog, (Bytes{0xB5, 0x07, 0x00, 0x00, 0x21, 0x81, 0xCC, 0x15}));
    m.deviceHeader[15] = 2;
    m.attendanceLog.clear();
    m.addAttendance(123, 1, 1, 2009, 8, 12, 14, 5, 7);
    // The time is the little-endian 0x15CC87D9: 0x7D9 = 2009 in the low 12 bits, then month 8, day
    // 12, hour 14 and minute 5. The second, 7, has a byte of its own.
    EXPECT_EQ(m.attendanceLog, (Bytes{1, 0x41, 0, 7, 123, 0, 0, 0, 0xD9, 0x87, 0xCC, 0x15}));
    m.deviceHeader[15] = 0;
    m.addAttendance(1, 1, 1, 2009, 8, 12, 14, 5, 7);
    EXPECT_EQ(m.attendanceLog.size(), 12u) << "unknown format: nothing added";
    // Header value 0 still selects no attendance layout here, yet the management entry is stored.
    m.addManagement(1, 2, 3, 4, 2009, 8, 12, 14, 5);
    EXPECT_EQ(m.managementLog.size(), 16u);
    EXPECT_EQ(m.statusValues.size(), 0u);
}

TEST(TerminalModel, TickingClockKeepsTheOffsetItWasSetTo)
{
    qwterm::TerminalModel m;
    m.tickingClock = true;
    vemlink::Header set;
    set.machine = 1;
    set.command = qwterm::kCmdSetClock;
    set.index = 0;
    set.length = 8;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Last year's date cannot come from the host clock unchanged, and noon leaves twelve hours
    // before the day could roll over between setting and reading.
    const int year = local.tm_year + 1900 - 1;
    const std::uint8_t record[8] = {static_cast<std::uint8_t>(year & 0xFF), static_cast<std::uint8_t>(year >> 8), 6,
                                    15, 0, 12, 0, 0};
    qwterm::SessionState session;
    EXPECT_EQ(m.writeBlock(set, record, 8, session, false).status, 1);
    vemlink::Header get = set;
    get.command = qwterm::kCmdGetClock;
    std::vector<std::uint8_t> data;
    EXPECT_EQ(m.readBlock(get, session, false, data).status, 1);
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(vemlink::getU16(data.data()), year);
    EXPECT_EQ(data[2], 6);
    EXPECT_EQ(data[3], 15);
}
