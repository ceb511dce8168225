// Access control against the emulator: the door, time zones of records, users and groups,
// the unlock-combination table, and terminals without the access-control flag.

#include "ApiTestSupport.h"
#include "ondrasil/OndrasilText.h"

#include <array>
#include <string>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Sets the access-control flag in the emulator's header before connecting, because
// hasAccessControl looks at byte 13 of the header copy that the device object keeps.
class AccessFixture : public apitest::TerminalFixture {
protected:
    void connectWithAccess(bool flag)
    {
        model([&](qwterm::TerminalModel &m) { m.deviceHeader[13] = flag ? 1 : 0; });
        connectOrFail();
    }
};

// The pointer aims into this object's own buffer, so a copied TextOut would still point at the
// buffer of the one it came from. The 200 bytes exceed the longest text read in these tests, 83
// characters and the terminating zero.
struct TextOut {
    std::vector<char> buffer = std::vector<char>(200, 0);
    char *pointer = buffer.data();
    std::string text() const { return buffer.data(); }
};

} // namespace

TEST_F(AccessFixture, WithoutTheFlagNothingIsSent)
{
    connectWithAccess(false);
    std::uint8_t buffer[28] = {};
    int32_t value = 9;
    TextOut text;
    // Some of these arguments are refused when the flag is set, such as door value 4 and time zone
    // 51. Getting 0 for them too shows that the flag is tested before the arguments.
    const int32_t results[] = {
        QW_GetDoorStatus(handle, &value),
        QW_SetDoorStatus(handle, 4),
        QW_GetPassTime(handle, 51, buffer, 28),
        QW_SetPassTime(handle, 1, nullptr, 28),
        QW_GetUserPassTime(handle, 1, nullptr, buffer, 3),
        QW_SetUserPassTime(handle, 1, 9, buffer, 3),
        QW_GetGroupPassTime(handle, 0, buffer, 3),
        QW_SetGroupPassTime(handle, 1, buffer, 3),
        QW_GetGroupMatch(handle, buffer, 20),
        QW_SetGroupMatch(handle, buffer, 2),
        QW_GetPassTimeWithString(handle, 51, &text.pointer),
        QW_SetPassTimeWithString(handle, 1, "01"),
        QW_GetUserPassTimeWithString(handle, 1, nullptr, &text.pointer),
        QW_SetUserPassTimeWithString(handle, 1, 1, ""),
        QW_GetGroupPassTimeWithString(handle, 1, &text.pointer),
        QW_SetGroupPassTimeWithString(handle, 1, "01 02 03"),
        QW_GetGroupMatchWithString(handle, &text.pointer),
        QW_SetGroupMatchWithString(handle, ""),
    };
    for (std::size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(results[i], 0) << i;
    // The 9 put in beforehand shows that the out-variable is not even overwritten with a zero.
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(headers().empty());
    // Only the text forms look at their text first.
    EXPECT_EQ(QW_SetGroupMatchWithString(handle, nullptr), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetGroupMatchWithString(handle, nullptr), QW_ERR_ARGUMENT);
    char *none = nullptr;
    EXPECT_EQ(QW_GetPassTimeWithString(handle, 1, &none), QW_ERR_ARGUMENT);
}

TEST_F(AccessFixture, DoorState)
{
    connectWithAccess(true);
    EXPECT_EQ(QW_SetDoorStatus(handle, 2), QW_OK);
    EXPECT_EQ(headers().back().parameter, 2u);
    int32_t state = -1;
    EXPECT_EQ(QW_GetDoorStatus(handle, &state), QW_OK);
    EXPECT_EQ(state, 2);
    // A null out-pointer still counts as success here, unlike in the time-zone readers below.
    EXPECT_EQ(QW_GetDoorStatus(handle, nullptr), QW_OK);
    emulator.clearLog();
    EXPECT_EQ(QW_SetDoorStatus(handle, 4), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_SetDoorStatus(handle, -1), QW_ERR_ARGUMENT);
    EXPECT_TRUE(headers().empty());
}

TEST_F(AccessFixture, TimeZoneRecords)
{
    connectWithAccess(true);
    std::uint8_t record[28];
    // Steps of 9 give 28 different bytes without wrapping, the last being 27 * 9 = 243, so a
    // shifted or swapped byte would show. Bytes 1 and 2 are 9 and 18, which the text form shows as
    // 09 and 12.
    for (int i = 0; i < 28; ++i)
        record[i] = static_cast<std::uint8_t>(i * 9);
    EXPECT_EQ(QW_SetPassTime(handle, 50, record, 28), QW_OK);
    EXPECT_EQ(headers().back().parameter, 50u);
    std::uint8_t back[40] = {};
    // A buffer longer than the 28-byte record is accepted; one of 27 bytes is refused below.
    EXPECT_EQ(QW_GetPassTime(handle, 50, back, 40), QW_OK);
    EXPECT_TRUE(std::equal(record, record + 28, back));
    TextOut text;
    EXPECT_EQ(QW_GetPassTimeWithString(handle, 50, &text.pointer), QW_OK);
    // 28 bytes of two digits each and 27 spaces between them: 56 + 27 = 83 characters.
    EXPECT_EQ(text.text().size(), 83u);
    EXPECT_EQ(text.text().substr(0, 8), "00 09 12");
    EXPECT_EQ(QW_SetPassTimeWithString(handle, 7, text.pointer), QW_OK);
    // Text read from zone 50 and written to zone 7 must give the same bytes, so what the reader
    // prints is valid input for the setter.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.passTimes.at(7); }),
              model([](qwterm::TerminalModel &m) { return m.passTimes.at(50); }));

    emulator.clearLog();
    EXPECT_EQ(QW_GetPassTime(handle, 51, back, 28), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetPassTime(handle, -1, back, 28), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetPassTime(handle, 1, back, 27), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetPassTime(handle, 1, nullptr, 28), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_SetPassTime(handle, 1, record, 27), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_SetPassTimeWithString(handle, 1, "01 02 03"), QW_ERR_ARGUMENT) << "fewer than 28 bytes";
    EXPECT_TRUE(headers().empty());
}

TEST_F(AccessFixture, UserAndGroupTimeZones)
{
    connectWithAccess(true);
    const std::uint8_t zones[3] = {4, 5, 6};
    EXPECT_EQ(QW_SetUserPassTime(handle, 1234, 3, zones, 3), QW_OK);
    EXPECT_EQ(headers().back().parameter, 1234u);
    // The group number is stored in front of the zones, so group 3 with zones 4, 5, 6 becomes 3,
    // 4, 5, 6. The read call hands the two parts back separately.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.userPassTimes.at(1234); }),
              (std::array<std::uint8_t, 4>{3, 4, 5, 6}));
    int32_t group = 0;
    std::uint8_t back[3] = {};
    EXPECT_EQ(QW_GetUserPassTime(handle, 1234, &group, back, 3), QW_OK);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(Bytes(back, back + 3), (Bytes{4, 5, 6}));
    TextOut text;
    EXPECT_EQ(QW_GetUserPassTimeWithString(handle, 1234, &group, &text.pointer), QW_OK);
    EXPECT_EQ(text.text(), "04 05 06");
    EXPECT_EQ(QW_SetUserPassTimeWithString(handle, 99, 5, "0a 0b 0c"), QW_OK);
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.userPassTimes.at(99); }),
              (std::array<std::uint8_t, 4>{5, 10, 11, 12}));

    emulator.clearLog();
    EXPECT_EQ(QW_SetGroupPassTimeWithString(handle, 3, "01 02"), QW_ERR_ARGUMENT);
    EXPECT_TRUE(headers().empty());
    EXPECT_EQ(QW_SetGroupPassTimeWithString(handle, 3, "01 02 03"), QW_OK);
    EXPECT_EQ(headers().back().parameter, 2u) << "groups 1 to 5 travel as 0 to 4";
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.groupPassTimes[2]; }),
              (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(QW_GetGroupPassTime(handle, 3, back, 3), QW_OK);
    EXPECT_EQ(Bytes(back, back + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(QW_GetGroupPassTimeWithString(handle, 3, &text.pointer), QW_OK);
    EXPECT_EQ(text.text(), "01 02 03");

    emulator.clearLog();
    for (int32_t bad : {0, 6})
        EXPECT_EQ(QW_SetGroupPassTime(handle, bad, zones, 3), QW_ERR_ARGUMENT) << bad;
    // A user's group is held to the same upper limit of 5, and the reader insists on a place to
    // put the group.
    EXPECT_EQ(QW_SetUserPassTime(handle, 1, 6, zones, 3), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetUserPassTime(handle, 1, nullptr, back, 3), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetUserPassTime(handle, 1, &group, back, 2), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetUserPassTimeWithString(handle, 1, nullptr, &text.pointer), QW_ERR_ARGUMENT);
    EXPECT_TRUE(headers().empty());
}

TEST_F(AccessFixture, UnlockCombinations)
{
    connectWithAccess(true);
    // Ten 16-bit values, low byte first, become ten one-byte codes. Here 1235 becomes code 23 and
    // 12 becomes 3, while 4 has no code and is stored as 0, just like an empty place.
    std::uint8_t values[20] = {};
    vemlink::putU16(values, 1235);
    vemlink::putU16(values + 2, 4);
    vemlink::putU16(values + 4, 12);
    EXPECT_EQ(QW_SetGroupMatch(handle, values, 20), QW_OK);
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.groupMatch; }),
              (std::array<std::uint8_t, 10>{23, 0, 3, 0, 0, 0, 0, 0, 0, 0}));

    // Decoding goes the other way: 7 gives 123, 17 gives 15, 22 gives 235 and 1 gives 1.
    model([](qwterm::TerminalModel &m) { m.groupMatch = {7, 17, 22, 8, 0, 0, 0, 0, 0, 1}; });
    std::uint8_t back[20] = {};
    EXPECT_EQ(QW_GetGroupMatch(handle, back, 20), QW_OK);
    EXPECT_EQ(vemlink::getU16(back), 123);
    EXPECT_EQ(vemlink::getU16(back + 2), 15);
    EXPECT_EQ(vemlink::getU16(back + 4), 235);
    EXPECT_EQ(vemlink::getU16(back + 6), 0) << "an unknown code";
    EXPECT_EQ(vemlink::getU16(back + 18), 1);
    TextOut text;
    EXPECT_EQ(QW_GetGroupMatchWithString(handle, &text.pointer), QW_OK);
    // 20 bytes make 40 digits and 19 spaces, 59 characters. The first value, 123, is 0x007b and
    // shows low byte first as 7b 00.
    EXPECT_EQ(text.text().size(), 59u);
    EXPECT_EQ(text.text().substr(0, 5), "7b 00");
    EXPECT_EQ(QW_SetGroupMatchWithString(handle, text.pointer), QW_OK);
    // Reading and writing back can lose a code: the 8 in the fourth place was read as 0 and is now
    // stored as 0.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.groupMatch; }),
              (std::array<std::uint8_t, 10>{7, 17, 22, 0, 0, 0, 0, 0, 0, 1}));

    emulator.clearLog();
    EXPECT_EQ(QW_GetGroupMatch(handle, back, 19), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_SetGroupMatch(handle, nullptr, 20), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_SetGroupMatchWithString(handle, "01 02 03"), QW_ERR_ARGUMENT) << "fewer than 20 bytes";
    EXPECT_TRUE(headers().empty());
    // This form is told the buffer size, so it can refuse to put 59 characters and a terminating
    // zero into 10 bytes.
    char small[10];
    EXPECT_EQ(ondrasil::getGroupMatchWithString(handle, small, sizeof small), QW_ERR_ARGUMENT);
}
