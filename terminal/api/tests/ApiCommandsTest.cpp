// Each family of the command set against the emulator: terminal control, settings and
// their ranges, product data, clock, bells, per-user values, adjustment record and
// real-time settings.

#include "../../api/src/HandleTable.h"
#include "../../api/src/OleDate.h"
#include "ApiTestSupport.h"
#include "ondrasil/OndrasilText.h"

#include <cmath>
#include <cstring>
#include <string>

using apitest::TerminalFixture;
using Bytes = std::vector<std::uint8_t>;

TEST_F(TerminalFixture, EnableAndDisable)
{
    connectOrFail();
    // 0x100 has a low byte of 0, so the call disables the terminal, and the first header sent
    // carries 0 instead of 0x100.
    EXPECT_EQ(QW_EnableDevice(handle, 0x100), QW_OK) << "only the low byte counts";
    EXPECT_FALSE(model([](qwterm::TerminalModel &m) { return m.enabled; }));
    EXPECT_EQ(QW_EnableDevice(handle, 1), QW_OK);
    EXPECT_TRUE(model([](qwterm::TerminalModel &m) { return m.enabled; }));
    EXPECT_EQ(headers().front().parameter, 0u);
}

// Pins when enabling is skipped: only with flag 1, and only while the last result is a missing
// link, a missing answer or a failed transfer. The call then gives QW_OK without sending. After a
// refusal, an argument error or a success the command goes out, and so does a disable after a
// missing answer.
TEST_F(TerminalFixture, EnableAfterALinkFailureIsTakenAsDone)
{
    struct Case {
        const char *name;
        int32_t lastResult;
        int32_t flag;
        bool sent;
    };
    const Case cases[] = {
        {"no link", QW_ERR_LINK, 1, false},         {"no answer", QW_ERR_NO_ANSWER, 1, false},
        {"transfer failed", QW_ERR_TRANSFER, 1, false}, {"refused", QW_ERR_REFUSED, 1, true},
        {"argument", QW_ERR_ARGUMENT, 1, true},     {"disable after no answer", QW_ERR_NO_ANSWER, 0, true},
        {"success", QW_OK, 1, true},
    };
    connectOrFail();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ondrasil::handles().connected(handle)->lastResult = c.lastResult;
        emulator.clearLog();
        EXPECT_EQ(QW_EnableDevice(handle, c.flag), QW_OK);
        EXPECT_EQ(headers().size(), c.sent ? 1u : 0u);
    }
}

TEST_F(TerminalFixture, EnableAfterADeadLinkSendsNothing)
{
    connectOrFail();
    qwterm::Faults drop;
    // The same rule reached through a real failure: the dropped connection makes the status read
    // fail, which leaves QW_ERR_NO_ANSWER as the last result.
    drop.dropConnection = 1;
    emulator.setFaults(drop);
    int32_t value = 0;
    EXPECT_EQ(QW_GetDeviceStatus(handle, 2, &value), QW_ERR_NO_ANSWER);
    emulator.clearLog();
    EXPECT_EQ(QW_EnableDevice(handle, 1), QW_OK);
    EXPECT_TRUE(headers().empty());
}

TEST_F(TerminalFixture, StatusAndInformationKinds)
{
    connectOrFail();
    model([](qwterm::TerminalModel &m) {
        m.statusValues[2] = 222;
        m.deviceInfo[24] = 3;
    });
    int32_t value = 0;
    EXPECT_EQ(QW_GetDeviceStatus(handle, 2, &value), QW_OK);
    EXPECT_EQ(value, 222);
    EXPECT_EQ(QW_GetDeviceStatus(handle, 0, &value), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetDeviceStatus(handle, 10, &value), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetDeviceStatus(handle, 2, nullptr), QW_OK) << "the out-parameter may be left out";
    EXPECT_EQ(QW_GetDeviceInfo(handle, 24, &value), QW_OK);
    EXPECT_EQ(value, 3);
    for (int32_t kind : {0, 2, 11, 14, 16, 23, 25, 76, 78})
        EXPECT_EQ(QW_GetDeviceInfo(handle, kind, &value), QW_ERR_ARGUMENT) << kind;
    EXPECT_EQ(headers().size(), 3u) << "rejected kinds send nothing";
}

TEST_F(TerminalFixture, SettingRangesAndTheParameterSent)
{
    connectOrFail();
    struct Case {
        int32_t kind, value, result;
    };
    // The cases probe the edges of the ranges: kind 1 takes 1 to 10, kind 6 goes up to 1500, kind
    // 9 takes 7 but neither 2 nor 8, and kind 24 stops at 3. Kind 15 takes even -1, while kinds 2
    // and 11 refuse a plain 0.
    const Case cases[] = {
        {1, 0, -5},   {1, 1, 1},     {1, 10, 1},    {1, 11, -5},  {3, 4, 1},    {3, 5, -5},   {4, 255, 1},
        {5, 256, -5}, {6, 1500, 1},  {6, 1501, -5}, {7, 0, 1},    {8, -1, -5},  {9, 2, -5},   {9, 7, 1},
        {9, 8, -5},   {10, 1, 1},    {10, 2, -5},   {15, -1, 1},  {24, 3, 1},   {24, 4, -5},  {77, 10, 1},
        {77, 11, -5}, {2, 0, -5},    {11, 0, -5},
    };
    for (const auto &c : cases) {
        emulator.clearLog();
        EXPECT_EQ(QW_SetDeviceInfo(handle, c.kind, c.value), c.result) << c.kind << " " << c.value;
        const auto h = headers();
        if (c.result == QW_OK) {
            ASSERT_EQ(h.size(), 1u);
            EXPECT_EQ(h[0].command, 177);
            // Kind and value are added, so a negative value borrows from the kind: kind 15 with -1
            // gives 0xF0000 - 1 = 0xEFFFF. The casts keep the sum in unsigned arithmetic, where
            // wrapping is defined.
            EXPECT_EQ(h[0].parameter, static_cast<std::uint32_t>(c.value) + static_cast<std::uint32_t>(c.kind) * 65536u);
        } else {
            EXPECT_TRUE(h.empty()) << c.kind << " " << c.value;
        }
    }
    emulator.clearLog();
    EXPECT_EQ(QW_SetDeviceInfo(handle, 9, 7), QW_OK);
    EXPECT_EQ(headers()[0].parameter, 0x90007u);
}

TEST_F(TerminalFixture, VersionOfZeroLeavesTheVariable)
{
    connectOrFail();
    // 77 is a marker: a version of 0 counts as success yet leaves the variable as it was, so a
    // caller has to preset it.
    int32_t version = 77;
    EXPECT_EQ(QW_GetDeviceVersion(handle, &version), QW_OK);
    EXPECT_EQ(version, 77);
    // Only the low 16 bits come back, so the 1 above them is dropped.
    model([](qwterm::TerminalModel &m) { m.version = 0x10123; });
    EXPECT_EQ(QW_GetDeviceVersion(handle, &version), QW_OK);
    EXPECT_EQ(version, 0x0123);
}

TEST_F(TerminalFixture, ProductTexts)
{
    connectOrFail();
    // The texts sit at fixed places of one record: kind 1 at 96, kind 3 at 0 and kind 7 at 160;
    // kind 2 is the 32-bit number at 224. Outer spaces are cut and the byte 0x85 reads as a space,
    // which leaves two spaces before "plus".
    model([](qwterm::TerminalModel &m) {
        auto put = [&](int offset, const char *text) { std::memcpy(m.productRecord.data() + offset, text, std::strlen(text)); };
        put(96, "  QW-3000 \x85plus  ");
        put(0, "SN 12345");
        put(160, "fw 2.1");
        vemlink::putU32(m.productRecord.data() + 224, 0xFFFFFFFF);
    });
    char text[256];
    EXPECT_EQ(QW_GetProductData(handle, 1, text), QW_OK);
    EXPECT_STREQ(text, "QW-3000  plus");
    EXPECT_EQ(QW_GetProductData(handle, 2, text), QW_OK);
    EXPECT_STREQ(text, "0") << "-1 shows as 0";
    EXPECT_EQ(QW_GetProductData(handle, 3, text), QW_OK);
    EXPECT_STREQ(text, "SN 12345");
    EXPECT_EQ(QW_GetProductData(handle, 7, text), QW_OK);
    EXPECT_STREQ(text, "fw 2.1");
    EXPECT_EQ(QW_GetProductData(handle, 8, text), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetProductData(handle, 1, nullptr), QW_ERR_ARGUMENT);
    EXPECT_EQ(headers().front().parameter, 256u);
    EXPECT_EQ(headers().front().length, 256);

    // The name needs 13 characters and a zero, so 5 bytes cannot hold it and the buffer ends up as
    // an empty text; "0" needs only 2 bytes.
    char small[5];
    EXPECT_EQ(ondrasil::getProductData(handle, 1, small, sizeof small), QW_ERR_ARGUMENT) << "too long for the buffer";
    EXPECT_STREQ(small, "");
    EXPECT_EQ(ondrasil::getProductData(handle, 2, small, sizeof small), QW_OK);
    EXPECT_STREQ(small, "0");
}

TEST_F(TerminalFixture, ClockSetAndRead)
{
    connectOrFail();
    double date = 0;
    ASSERT_TRUE(ondrasil::oleDateFromParts({2024, 3, 5, 10, 20, 30}, date));
    EXPECT_EQ(QW_SetDeviceTime(handle, date), QW_OK);
    const auto clock = model([](qwterm::TerminalModel &m) { return m.clock; });
    // The record holds the year low byte first (0x07E8 = 2024), then month, day, weekday, hour,
    // minute and second. The weekday is worked out from the date; the split read below hands it
    // out last.
    EXPECT_EQ(Bytes(clock.begin(), clock.end()), (Bytes{0xE8, 0x07, 3, 5, 2, 10, 20, 30})) << "a Tuesday";
    double read = 0;
    EXPECT_EQ(QW_GetDeviceTime(handle, &read), QW_OK);
    EXPECT_NEAR(read, date, 1e-9);

    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, w = 0;
    EXPECT_EQ(QW_GetDeviceTime_1(handle, &y, &mo, &d, &h, &mi, &s, &w), QW_OK);
    EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, s, w}), std::vector<int32_t>({2024, 3, 5, 10, 20, 30, 2}));
    EXPECT_EQ(QW_SetDeviceTime_1(handle, 2025, 13, 40, 25, 61, 61, 9), QW_OK) << "numbers go out unchecked";
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.clock[2]; }), 13);
}

TEST_F(TerminalFixture, ClockWithoutADateReadsAsDateZeroAndIsSetAsNoDate)
{
    connectOrFail();
    // 30 February is no date, so the read succeeds with 0, and a caller has to look at the value
    // as well as the result.
    model([](qwterm::TerminalModel &m) { m.setClock(2024, 2, 30, 0, 10, 0, 0); });
    double read = 123;
    EXPECT_EQ(QW_GetDeviceTime(handle, &read), QW_OK) << "a corrupt clock can be read";
    EXPECT_EQ(read, 0);
    // None of these can be split into a date, yet the command still goes out, with 255 in each
    // byte except the weekday, which is 254. Setting a valid clock before each call proves that
    // the bytes come from that call.
    for (double date : {std::nan(""), 1e12, -1e12}) {
        SCOPED_TRACE(date);
        model([](qwterm::TerminalModel &m) { m.setClock(2024, 1, 1, 1, 0, 0, 0); });
        EXPECT_EQ(QW_SetDeviceTime(handle, date), QW_OK);
        const auto clock = model([](qwterm::TerminalModel &m) { return m.clock; });
        EXPECT_EQ(Bytes(clock.begin(), clock.end()), (Bytes{0xFF, 0xFF, 255, 255, 254, 255, 255, 255}));
    }
}

TEST_F(TerminalFixture, BellTableFollowsTheHeaderFormat)
{
    connectOrFail();
    // Three bytes of text are enough here, while a time-zone record refuses a short text. The
    // count 3 travels in the low half of the parameter.
    EXPECT_EQ(QW_SetBellTimeWithString(handle, 3, "01 02 ff"), QW_OK);
    const auto table = model([](qwterm::TerminalModel &m) { return m.bellTable; });
    ASSERT_EQ(table.size(), 72u);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + 4), (Bytes{1, 2, 0xFF, 0}));
    EXPECT_EQ(headers()[0].parameter, 0xF0003u);
    int32_t count = 0;
    // 72 bytes print as 72 * 3 - 1 = 215 characters, so 216 leaves room for just the terminating
    // zero.
    std::vector<char> text(216);
    char *buffer = text.data();
    EXPECT_EQ(QW_GetBellTimeWithString(handle, &count, &buffer), QW_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::strlen(text.data()), 215u);
    EXPECT_EQ(std::string(text.data(), 8), "01 02 ff");

    std::uint8_t bytes[72];
    EXPECT_EQ(QW_GetBellTime(handle, nullptr, bytes), QW_OK);
    EXPECT_EQ(bytes[2], 0xFF);
    bytes[0] = 9;
    EXPECT_EQ(QW_SetBellTime(handle, 1, bytes), QW_OK);
    EXPECT_EQ(QW_SetBellTime(handle, 1, nullptr), QW_ERR_ARGUMENT);
}

TEST_F(TerminalFixture, NoBellTableMeansNothingIsSent)
{
    setHeader({1, 1, 0, 300, 0});
    connectOrFail();
    int32_t value = 0;
    // Without a bell table the bell functions give back the last result, so a refused status kind
    // first puts a known one there. That kind is refused before sending, which keeps the log
    // empty.
    EXPECT_EQ(QW_GetDeviceStatus(handle, 0, &value), QW_ERR_ARGUMENT);
    std::uint8_t bytes[72];
    int32_t count = 0;
    EXPECT_EQ(QW_GetBellTime(handle, &count, bytes), QW_ERR_ARGUMENT) << "the previous result, unchanged";
    EXPECT_EQ(QW_SetBellTimeWithString(handle, 1, "01"), QW_ERR_ARGUMENT);
    EXPECT_TRUE(headers().empty());
}

TEST_F(TerminalFixture, LargeBellTable)
{
    setHeader({1, 1, 2, 300, 0});
    connectOrFail();
    // This table has 704 bytes, which print as 704 * 3 - 1 = 2111 characters, or 2112 with the
    // zero. Lower-case digits and single spaces match what the reader prints, so the texts can be
    // compared whole.
    std::string hex;
    for (int i = 0; i < 704; ++i)
        hex += (i ? " " : "") + std::string(i % 2 ? "ab" : "0c");
    EXPECT_EQ(QW_SetBellTimeWithString(handle, 5, hex.c_str()), QW_OK);
    std::vector<char> text(2112);
    EXPECT_EQ(ondrasil::getBellTimeWithString(handle, nullptr, text.data(), text.size()), QW_OK);
    EXPECT_EQ(std::string(text.data()), hex);
    char small[100];
    EXPECT_EQ(ondrasil::getBellTimeWithString(handle, nullptr, small, sizeof small), QW_ERR_ARGUMENT);
}

TEST_F(TerminalFixture, PerUserValues)
{
    connectOrFail();
    EXPECT_EQ(QW_SetUserNewsID(handle, 123, 7), QW_OK);
    EXPECT_EQ(QW_SetVerifyMode(handle, 123, 4), QW_OK);
    EXPECT_EQ(QW_SetAccessTime(handle, 123, 30), QW_OK);
    const auto h = headers();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].parameter, 123u);
    EXPECT_EQ(h[0].value, 7) << "the request value travels in the value field";
    int32_t value = 0;
    EXPECT_EQ(QW_GetUserNewsID(handle, 123, &value), QW_OK);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(QW_GetVerifyMode(handle, 123, &value), QW_OK);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(QW_GetAccessTime(handle, 123, &value), QW_OK);
    EXPECT_EQ(value, 30);
    EXPECT_EQ(QW_GetVerifyMode(handle, 999, &value), QW_ERR_REFUSED);
    EXPECT_EQ(QW_GetUserNewsID(handle, 123, nullptr), QW_ERR_ARGUMENT);
}

TEST_F(TerminalFixture, AdjustmentRecord)
{
    connectOrFail();
    EXPECT_EQ(QW_SetAdjustInfo(handle, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1FF), QW_OK);
    const auto record = model([](qwterm::TerminalModel &m) { return m.adjustRecord; });
    // The first and sixth values take four bytes each, low byte first; the other eight take one
    // byte each, in the order of the arguments. The last one, 0x1FF, is therefore cut to 0xFF and
    // reads back as 255.
    EXPECT_EQ(Bytes(record.begin(), record.end()), (Bytes{1, 0, 0, 0, 2, 3, 4, 5, 6, 0, 0, 0, 7, 8, 9, 0xFF}));
    int32_t v[10] = {};
    EXPECT_EQ(QW_GetAdjustInfo(handle, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]), QW_OK);
    EXPECT_EQ(std::vector<int32_t>(v, v + 10), std::vector<int32_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 255}));
    // A single null out-pointer gives QW_NOT_CONNECTED, not QW_ERR_ARGUMENT, although the handle
    // is connected.
    EXPECT_EQ(QW_GetAdjustInfo(handle, &v[0], nullptr, &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]),
              QW_NOT_CONNECTED);
}

TEST_F(TerminalFixture, RealTimeSettingsKeepTheTerminalsSecondWord)
{
    connectOrFail();
    model([](qwterm::TerminalModel &m) { vemlink::putU32(m.realTimeRecord.data() + 4, 0xCAFE); });
    // The caller's second word, 2, does not last: the read gives the 0xCAFE that was already at
    // byte 4 of the record, while the other three words are replaced.
    const uint32_t words[4] = {1, 2, 3, 4};
    EXPECT_EQ(QW_SetRealTimeInfo(handle, words), QW_OK);
    uint32_t read[4] = {};
    EXPECT_EQ(QW_GetRealTimeInfo(handle, read), QW_OK);
    EXPECT_EQ(std::vector<uint32_t>(read, read + 4), std::vector<uint32_t>({1, 0xCAFE, 3, 4}));
}

TEST_F(TerminalFixture, ManagersAreBenumbedOnlyOnNewerFirmware)
{
    // The limit lies between firmware 273 and 274. The test reconnects after changing the header
    // because the device object keeps the one it read while connecting.
    setHeader({1, 1, 1, 273, 0});
    connectOrFail();
    EXPECT_EQ(QW_BenumbAllManager(handle), QW_NOT_CONNECTED);
    EXPECT_TRUE(headers().empty());
    QW_DisConnect(handle);
    setHeader({1, 1, 1, 274, 0});
    connectOrFail();
    EXPECT_EQ(QW_BenumbAllManager(handle), QW_OK);
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.managerRemovals; }), 1);
}

TEST_F(TerminalFixture, ErasingSavingAndPower)
{
    connectOrFail();
    EXPECT_EQ(QW_SaveEnrollData(handle), QW_OK);
    EXPECT_EQ(QW_EmptyEnrollData(handle), QW_OK);
    EXPECT_EQ(QW_ClearKeeperData(handle), QW_OK);
    EXPECT_EQ(QW_EmptyGeneralLogData(handle), QW_OK);
    EXPECT_EQ(QW_EmptySuperLogData(handle), QW_OK);
    const auto h = headers();
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[0].parameter, 1u);
    EXPECT_EQ(h[1].command, 193);
    EXPECT_EQ(h[1].parameter, 1u);
    EXPECT_EQ(h[2].parameter, 0u);
    EXPECT_EQ(h[3].command, 168);
    EXPECT_EQ(h[4].command, 167);
    // The sum covers saves, enrolment erasures and full erasures, so the two calls that empty logs
    // add nothing to it.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.saves + m.enrolmentErasures + m.fullErasures; }), 3);
    QW_PowerOnAllDevice(handle); // nothing on a network link
    QW_SetFontName(handle, "DejaVu Sans");
    EXPECT_EQ(QW_PowerOffDevice(handle), QW_OK);
    // The power-off header may be logged only after the call has returned, so the test polls for
    // the sixth header, for about 100 * 5 ms = half a second at most, before looking at the last
    // one.
    for (int i = 0; i < 100 && headers().size() < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(headers().back().command, 130);
}
