// Attendance and management logs from the emulator and from USB-stick files.

#include "../../transport/tests/LinkTestSupport.h"
#include "ApiTestSupport.h"
#include "HandleTable.h"
#include "LogRecords.h"
#include "OleDate.h"

#include <ctime>
#include <sys/resource.h>
#include <fstream>
#include <string>

using apitest::TerminalFixture;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each field is derived from the index, so a test can recompute what a record must hold: i = 99999
// gives enrol number 100000, year 2020 + 4 and minute 39. Days stay within 1 to 28 and so exist in
// every month. Seconds are set for format 2 alone.
Bytes attendanceRecords(int format, int count, int firstEnrol = 1)
{
    // The record size depends on the format, and the records lie back to back, so record i starts
    // at size * i.
    const std::size_t size = ondrasil::attendanceRecordSize(format);
    Bytes log(size * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ondrasil::encodeAttendance(static_cast<std::uint32_t>(firstEnrol + i), i % 3, i % 4, 2020 + i % 5,
                                   1 + i % 12, 1 + i % 28, i % 24, i % 60, format == 2 ? i % 60 : 0, format,
                                   log.data() + size * static_cast<std::size_t>(i));
    return log;
}

int nextYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, hence the offset; the last 1 steps to the coming year.
    return local.tm_year + 1900 + 1;
}

} // namespace

// Loads a large log in one call, then walks it record by record to the end, which the getter must
// report again on every further call.
TEST_F(TerminalFixture, HundredThousandRecordsReadWholeAndIterated)
{
    Bytes log = attendanceRecords(1, 100000);
    model([&](qwterm::TerminalModel &m) { m.attendanceLog = log; });
    emulator.setRecording(false);
    connectOrFail();
    ASSERT_EQ(QW_LoadGeneralLogData(handle, 0), QW_OK);
    int32_t enrol = 0, verify = 0, inOut = 0;
    double date = 0;
    int records = 0;
    long long enrolSum = 0;
    // The call that ends this loop must leave its out-parameters alone, because enrol and date are
    // checked below as those of the last record.
    while (QW_GetGeneralLogData(handle, &enrol, &verify, &inOut, &date) == QW_OK) {
        ++records;
        enrolSum += enrol;
    }
    EXPECT_EQ(records, 100000);
    // The sum of 1 to 100000 is 5000050000, which would show a record dropped and another repeated
    // even if the count were right. It exceeds 32 bits, hence the LL.
    EXPECT_EQ(enrolSum, 100000LL * 100001 / 2);
    EXPECT_EQ(enrol, 100000);
    ondrasil::DateParts last;
    ASSERT_TRUE(ondrasil::oleDateToParts(date, last));
    // For the last record 99999 % 5 is 4 and 99999 % 60 is 39, so the date must fall in 2024 at
    // minute 39.
    EXPECT_EQ(last.year, 2020 + 99999 % 5);
    EXPECT_EQ(last.minute, 99999 % 60);
    EXPECT_EQ(QW_GetGeneralLogData(handle, &enrol, &verify, &inOut, &date), QW_ERR_NO_MORE) << "still the end";
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.attendanceRead; }), 0u) << "not marked read";
}

// Four records are loaded and one comes out: the getter passes over a bad record before the valid
// one, and over the two after it before it reports the end.
TEST_F(TerminalFixture, RecordsWithImpossibleDatesAreSkipped)
{
    Bytes log(4 * 12);
    ondrasil::encodeAttendance(1, 0, 0, 1944, 5, 5, 5, 5, 5, 2, log.data());
    ondrasil::encodeAttendance(2, 0, 0, 2009, 8, 12, 14, 5, 7, 2, log.data() + 12);
    // This is two years past the current one, so the record stays in the future whenever the test
    // runs.
    ondrasil::encodeAttendance(3, 0, 0, nextYear() + 1, 1, 1, 0, 0, 0, 2, log.data() + 24);
    // 2023 is not a leap year, so 29 February is a date that passes simple range checks on month
    // and day but does not exist.
    ondrasil::encodeAttendance(4, 0, 0, 2023, 2, 29, 0, 0, 0, 2, log.data() + 36);
    // The first value is the attendance format and must match the format 2 used for encoding;
    // otherwise the 12-byte records would be cut at the wrong places.
    setHeader({2, 1, 1, 300, 0});
    model([&](qwterm::TerminalModel &m) { m.attendanceLog = log; });
    connectOrFail();
    ASSERT_EQ(QW_LoadGeneralLogData(handle, 0), QW_OK);
    int32_t enrol = 0, verify = 0, inOut = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    EXPECT_EQ(QW_GetGeneralLogData_1(handle, &enrol, &verify, &inOut, &y, &mo, &d, &h, &mi, &s), QW_OK);
    EXPECT_EQ(enrol, 2);
    EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, s}), std::vector<int32_t>({2009, 8, 12, 14, 5, 7}));
    EXPECT_EQ(QW_GetGeneralLogData_1(handle, &enrol, &verify, &inOut, &y, &mo, &d, &h, &mi, &s), QW_ERR_NO_MORE);
}

// With 1 as the second argument the load fetches what lies past the read mark and then moves the
// mark to the end of the log.
TEST_F(TerminalFixture, NewRecordsOnlyAreMarkedRead)
{
    model([](qwterm::TerminalModel &m) {
        m.attendanceLog = attendanceRecords(1, 8);
        // The mark counts bytes, not records: three records of 8 bytes put it at 24, which leaves
        // records 4 to 8 as new.
        m.attendanceRead = 3 * 8;
    });
    connectOrFail();
    ASSERT_EQ(QW_LoadGeneralLogData(handle, 1), QW_OK);
    // The headers are taken before the first record is read, so the closing command 162 belongs to
    // the load itself and not to the getters.
    const auto h = headers();
    ASSERT_GE(h.size(), 3u);
    EXPECT_EQ(h[0].parameter, 6u) << "count of new records";
    EXPECT_EQ(h[1].command, 161);
    EXPECT_EQ(h.back().command, 162);
    EXPECT_EQ(h.back().parameter, 2u);
    int32_t enrol = 0;
    std::vector<int32_t> seen;
    // Out-parameters a caller does not want may be null; the record is still consumed.
    while (QW_GetGeneralLogData(handle, &enrol, nullptr, nullptr, nullptr) == QW_OK)
        seen.push_back(enrol);
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 5, 6, 7, 8}));
    // Eight records of 8 bytes make 64, so the mark now stands at the end and the next load finds
    // nothing.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.attendanceRead; }), 64u);
    EXPECT_EQ(QW_LoadGeneralLogData(handle, 1), QW_ERR_NOTHING) << "nothing new any more";
}

// Both getters advance the same position: the first record is read as a date number and the second
// as separate parts, after which the log is at its end.
TEST_F(TerminalFixture, ManagementLog)
{
    Bytes log(2 * 16);
    ondrasil::encodeManagement(11, 22, 3, 4, 2022, 7, 8, 9, 10, log.data());
    ondrasil::encodeManagement(55, 66, 7, 8, 2022, 7, 9, 10, 11, log.data() + 16);
    model([&](qwterm::TerminalModel &m) { m.managementLog = log; });
    connectOrFail();
    ASSERT_EQ(QW_LoadSuperLogData(handle, 0), QW_OK);
    int32_t a = 0, b = 0, c = 0, d = 0;
    double date = 0;
    EXPECT_EQ(QW_GetSuperLogData(handle, &a, &b, &c, &d, &date), QW_OK);
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({11, 22, 3, 4}));
    double expected = 0;
    // Management records carry no seconds, so the expected date is built with 0. The tolerance of
    // 1e-9 days is less than a tenth of a millisecond.
    ASSERT_TRUE(ondrasil::oleDateFromParts({2022, 7, 8, 9, 10, 0}, expected));
    EXPECT_NEAR(date, expected, 1e-9);
    // The seconds start at 9, so the 0 checked below must have been written by the getter.
    int32_t y = 0, mo = 0, dd = 0, h = 0, mi = 0, s = 9;
    EXPECT_EQ(QW_GetSuperLogData_1(handle, &a, &b, &c, &d, &y, &mo, &dd, &h, &mi, &s), QW_OK);
    EXPECT_EQ(a, 55);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(QW_GetSuperLogData(handle, &a, &b, &c, &d, &date), QW_ERR_NO_MORE);
    EXPECT_EQ(headers()[0].parameter, 7u) << "count of all management records";
}

// A caller has to tell a failed load from an empty log, so each case expects its own result code.
TEST_F(TerminalFixture, LoadFailuresAreNotEmptyLogs)
{
    model([](qwterm::TerminalModel &m) { m.attendanceLog = attendanceRecords(1, 10); });
    connectOrFail();
    qwterm::Faults refuse;
    // Blocks are counted from 0, so this refuses the first one, and the getter must then have no
    // records to give.
    refuse.refuseBlock = 0;
    emulator.setFaults(refuse);
    EXPECT_EQ(QW_LoadGeneralLogData(handle, 0), QW_ERR_REFUSED);
    EXPECT_EQ(QW_GetGeneralLogData(handle, nullptr, nullptr, nullptr, nullptr), QW_ERR_NO_MORE);
    // The fault has to be lifted first, or the empty log would be reported as refused as well.
    emulator.setFaults({});
    model([](qwterm::TerminalModel &m) { m.attendanceLog.clear(); });
    EXPECT_EQ(QW_LoadGeneralLogData(handle, 0), QW_ERR_NOTHING) << "a terminal without records";
    QW_DisConnect(handle);

    // With the first two values at 0, neither the attendance nor the management format is known
    // after the next connect.
    setHeader({0, 0, 1, 300, 0});
    // The log was cleared above, yet the terminal claims five records, so the load meets the
    // unknown format and not an empty log.
    model([](qwterm::TerminalModel &m) { m.statusValues[8] = 5; });
    connectOrFail();
    EXPECT_EQ(QW_LoadGeneralLogData(handle, 0), QW_NOT_CONNECTED) << "unknown attendance format";
    // The returned code alone looks like a missing connection; the cause is kept in the last
    // result of the handle.
    EXPECT_EQ(ondrasil::handles().connected(handle)->lastResult, QW_ERR_MEMORY) << "no record buffer for it";
    EXPECT_EQ(QW_LoadSuperLogData(handle, 0), QW_ERR_LINK) << "unknown management format";
}

// The loaded log has 40 records of 8 bytes, 320 in all. Cut by the new terminal's 12 bytes they
// would give 26 wrong records, so the record size must stay with the log.
TEST_F(TerminalFixture, ALogLoadedBeforeAReconnectIsReadWithItsOwnRecordSize)
{
    model([](qwterm::TerminalModel &m) { m.attendanceLog = attendanceRecords(1, 40); });
    connectOrFail();
    ASSERT_EQ(QW_LoadGeneralLogData(handle, 0), QW_OK);
    const int32_t first = handle;
    QW_DisConnect(handle);
    setHeader({2, 1, 1, 300, 0}); // the same slot now talks to a terminal of 12-byte records
    connectOrFail();
    // The case exists only if the second connection gets the same handle, and with it the log
    // loaded before.
    ASSERT_EQ(handle, first);
    int32_t enrol = 0, count = 0;
    while (QW_GetGeneralLogData(handle, &enrol, nullptr, nullptr, nullptr) == QW_OK)
        EXPECT_EQ(enrol, ++count);
    EXPECT_EQ(count, 40) << "every record of the loaded log, none beyond it";
}

namespace {

// On Linux ru_maxrss is in KiB. It is a high-water mark that does not fall when memory is freed,
// so a buffer that was filled and released in between still shows.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST_F(TerminalFixture, CountsATerminalClaimsCostNoMemoryBeforeTheirData)
{
    // An empty terminal claiming 178 million records of each kind: its first block is all
    // it sends.
    model([](qwterm::TerminalModel &m) {
        // At 8 bytes a record this count would need about 1.3 GiB, far above the 200 MiB of growth
        // allowed below.
        m.statusValues[8] = 178000000;
        m.statusValues[3] = 178000000;
    });
    connectOrFail();
    qwterm::Faults refuse;
    // Block 0 is answered and block 1 refused, so the load gets past its start before it fails.
    refuse.refuseBlock = 1;
    emulator.setFaults(refuse);
    // Taken after connecting, so that the growth measured is that of the two loads.
    const long before = peakResidentKiB();
    EXPECT_EQ(QW_LoadGeneralLogData(handle, 0), QW_ERR_REFUSED);
    EXPECT_EQ(QW_ReadAllUserID(handle), QW_ERR_MEMORY) << "the user-ID list could not be read";
    EXPECT_LT(peakResidentKiB() - before, 200 * 1024) << "no buffer sized from the counts";
    EXPECT_EQ(QW_GetGeneralLogData(handle, nullptr, nullptr, nullptr, nullptr), QW_ERR_NO_MORE);
}

// A connection dropped during the load has its own result code, different from a refusal, and none
// of the ten records may reach the caller.
TEST_F(TerminalFixture, LostConnectionDuringTheLoad)
{
    model([](qwterm::TerminalModel &m) { m.attendanceLog = attendanceRecords(1, 10); });
    connectOrFail();
    qwterm::Faults drop;
    drop.dropConnection = 1;
    emulator.setFaults(drop);
    EXPECT_EQ(QW_LoadGeneralLogData(handle, 0), QW_ERR_NO_ANSWER);
    EXPECT_EQ(QW_GetGeneralLogData(handle, nullptr, nullptr, nullptr, nullptr), QW_ERR_NO_MORE);
}

namespace {

// The enrol number is the third field of a row, and its leading zeros do not count: 00000123 is
// read as 123.
const char *kAttendanceFile = "No\tMchn\tEnNo\tGMNo\tMode\tIn/Out\tVM\tDateTime\r\n"
                              "1\t1\t00000123\t1\t1\t2009/08/12  14:05:07\r\n"
                              "2\t1\t00000456\t2\t0\t2010/01/02  03:04:05\r\n";

// Writes the text as it is or with every byte, line ends included, XORed with the key. XOR undoes
// itself, so a reader gets the text back with the same key. The text is taken by value because it
// is changed in place.
std::string writeLogFile(const linktest::TempFolder &folder, const std::string &name, std::string text,
                         bool scrambled)
{
    if (scrambled)
        for (auto &c : text)
            c = static_cast<char>(c ^ ondrasil::kUsbLogFileKey);
    const std::string path = folder.file(name);
    linktest::writeFile(path, text);
    return path;
}

} // namespace

// Handle 0 serves file loads without a connection. With no terminal to name a format the rows are
// read as format 2, so the seconds of 14:05:07 survive.
TEST(UsbLogFiles, AttendanceFileWithoutATerminal)
{
    linktest::TempFolder folder;
    const std::string path = writeLogFile(folder, "GLog.txt", kAttendanceFile, true);
    ASSERT_EQ(QW_USBLoadGeneralLogDataFromFile(0, path.c_str()), QW_OK);
    int32_t enrol = 0, verify = 0, inOut = 0;
    double date = 0;
    ASSERT_EQ(QW_GetGeneralLogData(0, &enrol, &verify, &inOut, &date), QW_OK);
    EXPECT_EQ(enrol, 123);
    ondrasil::DateParts when;
    ASSERT_TRUE(ondrasil::oleDateToParts(date, when));
    EXPECT_EQ(when.second, 7) << "read as format 2, with seconds";
    ASSERT_EQ(QW_GetGeneralLogData(0, &enrol, &verify, &inOut, &date), QW_OK);
    EXPECT_EQ(enrol, 456);
    EXPECT_EQ(QW_GetGeneralLogData(0, &enrol, &verify, &inOut, &date), QW_ERR_NO_MORE);
    EXPECT_EQ(QW_GetGeneralLogData(0, &enrol, &verify, &inOut, &date), QW_ERR_NO_MORE);
    EXPECT_EQ(QW_GetGeneralLogData_1(0, &enrol, &verify, &inOut, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr),
              QW_NOT_CONNECTED)
        << "the numeric readers need a terminal";
}

// A file that is missing or empty counts as a bad argument, while one with content but no usable
// records gives a different code.
TEST(UsbLogFiles, FilesThatCannotBeRead)
{
    linktest::TempFolder folder;
    EXPECT_EQ(QW_USBLoadGeneralLogDataFromFile(0, folder.file("missing.txt").c_str()), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_USBLoadGeneralLogDataFromFile(0, writeLogFile(folder, "empty.txt", "", false).c_str()),
              QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_USBLoadGeneralLogDataFromFile(
                  0, writeLogFile(folder, "other.txt", "No\tMachine\tEnNo\r\n1\t1\t2\r\n", false).c_str()),
              QW_ERR_MEMORY)
        << "no marker: no records";
    EXPECT_EQ(QW_USBLoadGeneralLogDataFromFile(0, nullptr), QW_ERR_ARGUMENT);
    const std::string management =
        writeLogFile(folder, "SLog.txt", "No\tSEnNo\r\n1\t2\t3\t4\t5\t2020/01/02 03:04\r\n", false);
    EXPECT_EQ(QW_USBLoadSuperLogDataFromFile(0, management.c_str()), QW_ERR_LINK)
        << "a management file needs a terminal's header";
}

// On a connected handle the terminal's formats decide how a file is stored: the same 14:05:07 that
// keeps its seconds on handle 0 loses them here.
TEST_F(TerminalFixture, UsbFilesOnAConnectedTerminalUseItsFormats)
{
    connectOrFail();
    linktest::TempFolder folder;
    const std::string attendance = writeLogFile(folder, "GLog.txt", kAttendanceFile, false);
    ASSERT_EQ(QW_USBLoadGeneralLogDataFromFile(handle, attendance.c_str()), QW_OK);
    int32_t enrol = 0, verify = 0, inOut = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 9;
    ASSERT_EQ(QW_GetGeneralLogData_1(handle, &enrol, &verify, &inOut, &y, &mo, &d, &h, &mi, &s), QW_OK);
    EXPECT_EQ(y, 2009) << "format 1 of the terminal";
    EXPECT_EQ(s, 0);

    const std::string management =
        writeLogFile(folder, "SLog.txt", "No\tSEnNo\r\n1\t2\t3\t4\t5\t2020/01/02 03:04\r\n", true);
    ASSERT_EQ(QW_USBLoadSuperLogDataFromFile(handle, management.c_str()), QW_OK);
    // The second attendance row was still unread, so the end reported here comes from the
    // management load and not from the log running out.
    EXPECT_EQ(QW_GetGeneralLogData(handle, &enrol, nullptr, nullptr, nullptr), QW_ERR_NO_MORE)
        << "the new load took the record buffer";
    int32_t a = 0, b = 0, c = 0, dd = 0;
    ASSERT_EQ(QW_GetSuperLogData(handle, &a, &b, &c, &dd, nullptr), QW_OK);
    // The first column is the row number and is left out; columns two to five become the four
    // values.
    EXPECT_EQ(std::vector<int32_t>({a, b, c, dd}), std::vector<int32_t>({2, 3, 4, 5}));
    // Connecting cleared the recorded headers, so an empty list covers both file loads and all
    // reads.
    EXPECT_TRUE(headers().empty()) << "files never reach the terminal";
}
