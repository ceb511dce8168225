/*
 * Checks the byte layouts of the terminal's records and the packed time by building values,
 * looking at fixed offsets and parsing the bytes back. Sets start with a four-byte size of the
 * data behind it, and the tests bend that size or the data to see parsers refuse them. The
 * attendance set is also read in pieces, where a caller has to check both take and complete.
 * Builders and parsers are tested as pairs, so a layout change must be made on both sides.
 */
#include "zkwire/ZkRecords.h"
#include "zkwire/ZkTime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmor::zk;

TEST(ZkTime, EncodesAndDecodesTheTerminalCalendar)
{
    struct Case {
        DateTime when;
        std::uint32_t value;
    };
    // The first value is worked out as 18 * 372 + 5 * 31 + 24 = 6875 days, times 86400, plus 64235
    // seconds, which is 594,064,235 or 0x2368B36B. The two December rows take their value from
    // encodeTime itself, so they prove the round trip, not the number.
    const Case cases[] = {
        {{2018, 6, 25, 17, 50, 35}, 0x2368B36B},
        {{2000, 1, 1, 0, 0, 0}, 0},
        // The last day of a year must stay in that year (a decoder dividing days by 365
        // puts it in the next one).
        {{2019, 12, 31, 23, 59, 59}, *encodeTime({2019, 12, 31, 23, 59, 59})},
        {{2099, 12, 31, 23, 59, 59}, *encodeTime({2099, 12, 31, 23, 59, 59})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encodeTime(c.when), c.value);
        EXPECT_EQ(decodeTime(c.value), c.when);
    }
    // 31 December 2019 is day 7439; divided by 372 that is year 19, while 365 would give 20.
    EXPECT_EQ(decodeTime(*encodeTime({2019, 12, 31, 23, 59, 59})).year, 2019);
}

TEST(ZkTime, RefusesWhatTheTerminalCannotHold)
{
    // Each value breaks the bound of one field and keeps the others in range, so a check that is
    // lost shows up on its own.
    for (const DateTime &bad : {DateTime{1999, 12, 31, 0, 0, 0}, DateTime{2100, 1, 1, 0, 0, 0},
                                DateTime{2020, 13, 1, 0, 0, 0}, DateTime{2020, 1, 32, 0, 0, 0},
                                DateTime{2020, 1, 1, 24, 0, 0}})
        EXPECT_FALSE(encodeTime(bad));
}

// The 31-day months of the terminal's calendar decode to days no clock shows; a reply that
// holds one is no time.
TEST(ZkTime, OnlyRealMomentsAreValidTimes)
{
    // The days that do not exist still pass encodeTime, since none is above 31, so the optional
    // can be dereferenced below and the refusal has to come from isValidTime.
    const struct {
        DateTime when;
        bool valid;
    } cases[] = {{{2024, 2, 29, 23, 59, 59}, true}, {{2023, 2, 29, 0, 0, 0}, false}, {{2024, 2, 30, 0, 0, 0}, false},
                 {{2024, 4, 31, 0, 0, 0}, false},  {{2000, 1, 1, 0, 0, 0}, true},  {{2099, 12, 31, 23, 59, 59}, true}};
    for (const auto &c : cases)
        EXPECT_EQ(isValidTime(*encodeTime(c.when)), c.valid) << c.when.year << '-' << c.when.month << '-' << c.when.day;
    // One second more carries through every field into year 100 of the count.
    EXPECT_FALSE(isValidTime(*encodeTime({2099, 12, 31, 23, 59, 59}) + 1)) << "2100";
    // The largest number divides to year 133, so it would decode to 2133.
    EXPECT_FALSE(isValidTime(0xFFFFFFFFu));
}

TEST(ZkRecords, UserEntryLayout)
{
    // The two bytes of sn differ, so a swapped byte order would be seen at offsets 0 and 1.
    UserEntry u;
    u.sn = 0x0102;
    u.privilege = 2;
    u.password = "4321";
    u.name = "MARIA PEREZ";
    u.card = 1234567;
    u.group = 1;
    u.timeZones = {1, 0, 0};
    u.id = "123456789";
    Bytes b;
    putUserEntry(b, u);
    ASSERT_EQ(b.size(), kUserEntrySize);
    EXPECT_EQ(b[0], 0x02);
    EXPECT_EQ(b[1], 0x01);
    EXPECT_EQ(b[2], 0x06); // enabled admin
    EXPECT_EQ(getText(b.data() + 3, 8), "4321");
    EXPECT_EQ(getText(b.data() + 11, 24), "MARIA PEREZ");
    EXPECT_EQ(getU32(b.data() + 35), 1234567u);
    EXPECT_EQ(b[39], 1);
    EXPECT_EQ(getU16(b.data() + 42), 1);
    EXPECT_EQ(getText(b.data() + 48, 9), "123456789"); // the id may fill all nine bytes
    // The bytes from the end of the id to the end of the 72-byte entry are written as zeros, not
    // left out.
    for (std::size_t i = 57; i < 72; ++i)
        EXPECT_EQ(b[i], 0);
    EXPECT_EQ(getUserEntry(b.data()), u);
}

TEST(ZkRecords, PrivilegeLevels)
{
    struct Case {
        int privilege;
        bool disabled;
        std::uint8_t byte;
    };
    // Bit 0 is the disabled flag. The level sets that many bits above it: level 2 gives 0x02 +
    // 0x04 = 0x06, and level 3 adds 0x08 for 0x0E.
    const Case cases[] = {{0, false, 0x00}, {1, false, 0x02}, {2, false, 0x06}, {3, false, 0x0E}, {0, true, 0x01},
                          {3, true, 0x0F}};
    for (const Case &c : cases) {
        EXPECT_EQ(privilegeByte(c.privilege, c.disabled), c.byte);
        // The disabled bit must not leak into the level: 0x01 reads back as 0 and 0x0F as 3.
        EXPECT_EQ(privilegeFromByte(c.byte), c.privilege);
    }
}

TEST(ZkRecords, UserNamesAreCutToTwentyThreeCharacters)
{
    UserEntry u;
    // The name field has 24 bytes, from 11 up to the card at 35. Cutting at 23 keeps a closing
    // NUL, unlike the id, which may fill its field.
    u.name = std::string(30, 'N');
    Bytes b;
    putUserEntry(b, u);
    EXPECT_EQ(getUserEntry(b.data()).name, std::string(23, 'N'));
}

TEST(ZkRecords, AttendanceEntryLayout)
{
    AttEntry e{7, "42", 2, 0x2368B36B, 1};
    Bytes b;
    putAttEntry(b, e);
    ASSERT_EQ(b.size(), kAttEntrySize);
    EXPECT_EQ(getText(b.data() + 2, 9), "42");
    EXPECT_EQ(b[26], 2);
    EXPECT_EQ(getU32(b.data() + 27), 0x2368B36Bu);
    EXPECT_EQ(b[31], 1);
    // No field of the entry supplies this byte; putAttEntry writes it by itself.
    EXPECT_EQ(b[36], 0xFF);
    EXPECT_EQ(getAttEntry(b.data()), e);
}

TEST(ZkRecords, SetsRoundTripAndMalformedSetsFail)
{
    std::vector<UserEntry> users(3);
    for (int i = 0; i < 3; ++i) {
        users[static_cast<std::size_t>(i)].sn = static_cast<std::uint16_t>(i + 1);
        users[static_cast<std::size_t>(i)].id = std::to_string(i + 10);
    }
    const Bytes userSet = buildUserSet(users);
    // The size counts the entries alone, 3 * 72 = 216, without its own four bytes.
    EXPECT_EQ(getU32(userSet.data()), 3 * kUserEntrySize);
    EXPECT_EQ(parseUserSet(userSet), users);

    std::vector<AttEntry> punches{{1, "10", 1, 100, 0}, {2, "11", 0, 200, 1}};
    EXPECT_EQ(parseAttSet(buildAttSet(punches)), punches);

    // Data of 10 and 300 bytes shows that the length of each entry is honoured, as these entries
    // have no common size.
    std::vector<TemplateEntry> templates{{1, 0, 1, Bytes(10, 1)}, {1, 5, 3, Bytes(300, 2)}};
    EXPECT_EQ(parseTemplateSet(buildTemplateSet(templates)), templates);

    // An empty set is a valid set with no entries, which callers can tell from a refused one.
    EXPECT_EQ(parseUserSet(buildUserSet({}))->size(), 0u);
    // A size that is not a whole number of entries, and one that disagrees with the data.
    Bytes odd = buildAttSet(punches);
    odd.pop_back();
    // The size now agrees with the 79 bytes that follow, so only the check for whole 40-byte
    // entries can refuse it.
    odd[0] = static_cast<std::uint8_t>(odd.size() - 4);
    EXPECT_FALSE(parseAttSet(odd));
    Bytes longer = buildUserSet(users);
    longer.push_back(0);
    EXPECT_FALSE(parseUserSet(longer));
    // Two bytes cannot even hold the size.
    EXPECT_FALSE(parseUserSet(Bytes{1, 2}));
    Bytes badTemplate = buildTemplateSet(templates);
    badTemplate[4] = 200; // an entry length past the end
    EXPECT_FALSE(parseTemplateSet(badTemplate));
}

// A set read in pieces of any size gives the entries of the whole set, in order, each once;
// a malformed one (as parseAttSet refuses it) gives no entry and is not complete.
TEST(ZkRecords, AnAttendanceSetInPiecesGivesTheEntriesOfTheWholeSet)
{
    std::vector<AttEntry> punches;
    for (int i = 0; i < 25; ++i)
        punches.push_back({std::uint16_t(i), std::to_string(1000 + i), std::uint8_t(i % 3), std::uint32_t(7 * i),
                           std::uint8_t(i % 6)});
    const Bytes set = buildAttSet(punches);
    const auto inPieces = [](const Bytes &whole, std::size_t pieceSize, std::vector<AttEntry> &got) {
        // The reader is told the length of the whole set, its four size bytes included.
        AttSetPieces pieces(static_cast<std::uint32_t>(whole.size()));
        for (std::size_t at = 0; at < whole.size(); at += pieceSize) {
            const Bytes piece(whole.begin() + std::ptrdiff_t(at),
                              whole.begin() + std::ptrdiff_t(std::min(whole.size(), at + pieceSize)));
            if (!pieces.take(piece, [&got](const AttEntry &e) { got.push_back(e); }))
                return false;
        }
        return pieces.complete();
    };
    // Pieces of 1 and 3 cut the size field, 4 ends right after it, and 44 ends after the first
    // entry. 39, 40 and 41 drift across the entry borders, so entries have to be joined from
    // several pieces.
    for (std::size_t pieceSize : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(5), std::size_t(39),
                                  std::size_t(40), std::size_t(41), std::size_t(44), std::size_t(97), set.size()}) {
        std::vector<AttEntry> got;
        EXPECT_TRUE(inPieces(set, pieceSize, got)) << "pieces of " << pieceSize;
        EXPECT_EQ(got, punches) << "pieces of " << pieceSize;
    }
    std::vector<AttEntry> none;
    EXPECT_TRUE(inPieces(buildAttSet({}), 64, none));
    EXPECT_TRUE(none.empty());

    Bytes odd = set;
    odd.pop_back();
    // Changing the low byte is enough: 25 entries make 1000 bytes, 0x03E8, and 999 is 0x03E7.
    odd[0] = static_cast<std::uint8_t>(odd.size() - 4); // not a whole number of entries
    Bytes disagrees = set;
    // The low byte goes from 0xE8 to 0xC0 with no borrow, so the size says 960.
    disagrees[0] = static_cast<std::uint8_t>(disagrees[0] - 40); // one entry fewer than the data
    for (const Bytes &bad : {odd, disagrees}) {
        std::vector<AttEntry> got;
        EXPECT_FALSE(inPieces(bad, 64, got));
        // The first piece of 64 bytes already holds a full entry, so the size has to be checked
        // before anything is handed out.
        EXPECT_TRUE(got.empty());
    }
    // More bytes than the set's size, or fewer, is no set either.
    AttSetPieces shortSet(static_cast<std::uint32_t>(set.size() - 40));
    EXPECT_FALSE(shortSet.take(set, [](const AttEntry &) {}));
    AttSetPieces cut(static_cast<std::uint32_t>(set.size()));
    // What came so far is well formed, so take accepts it; only complete tells that the last entry
    // is absent.
    EXPECT_TRUE(cut.take(Bytes(set.begin(), set.end() - 40), [](const AttEntry &) {}));
    EXPECT_FALSE(cut.complete());
}

TEST(ZkRecords, DataSetRequestsAreTheKnownBlocks)
{
    EXPECT_EQ(dataSetRequest(DataSet::Users), (Bytes{1, 9, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dataSetRequest(DataSet::Templates), (Bytes{1, 7, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dataSetRequest(DataSet::Attendance), (Bytes{1, 0x0d, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The request block maps back to the set it was built for.
    EXPECT_EQ(dataSetFromRequest(dataSetRequest(DataSet::Templates)), DataSet::Templates);
    EXPECT_FALSE(dataSetFromRequest(Bytes{1, 2, 3}));
}

TEST(ZkRecords, StatusBlockOffsets)
{
    StatusCounters c;
    c.users = 2;
    c.templates = 3;
    c.attRecords = 6;
    c.templateCapacity = 7;
    c.templatesFree = 10;
    c.attFree = 12;
    c.faces = 21;
    c.faceCapacity = 22;
    const Bytes block = buildStatusBlock(c);
    ASSERT_EQ(block.size(), kStatusBlockSize);
    // Each counter was given its own kind number as value, so two swapped offsets cannot pass.
    for (int kind : {2, 3, 6, 7, 10, 12, 21, 22})
        EXPECT_EQ(getU32(block.data() + *statusOffset(kind)), static_cast<std::uint32_t>(kind));
    for (std::size_t reserved : {0, 4, 8, 12, 20, 28, 36, 44, 84})
        EXPECT_EQ(getU32(block.data() + reserved), 0u);
    // Kinds without a counter give no offset, so a caller must test the result before using it.
    for (int kind : {0, 13, 20, 23})
        EXPECT_FALSE(statusOffset(kind));

    // A block has the shape of one: its size at least, and its reserved slots zero.
    EXPECT_TRUE(isStatusBlock(block));
    Bytes longer = block;
    longer.resize(kStatusBlockSize + 8, 0);
    EXPECT_TRUE(isStatusBlock(longer));
    EXPECT_FALSE(isStatusBlock(Bytes(block.begin(), block.end() - 1)));
    for (std::size_t reserved : {0, 4, 8, 12, 20, 28, 36, 44, 84}) {
        Bytes touched = block;
        // The last byte of a slot is touched, which a check of its first byte alone would pass
        // over.
        touched[reserved + 3] = 1;
        EXPECT_FALSE(isStatusBlock(touched)) << reserved;
    }
    // Length alone does not tell this text from a block; the letters in the reserved slots do.
    EXPECT_FALSE(isStatusBlock(textData("~SerialNumber=" + std::string(110, 'S')))) << "125 bytes of option text";
}

TEST(ZkRecords, EventData)
{
    const Bytes att = buildAttLogEvent({"1234", {2024, 2, 29, 8, 1, 2}, 2, 1});
    ASSERT_EQ(att.size(), kAttLogEventSize);
    EXPECT_EQ(att[24], 2); // verify method
    EXPECT_EQ(att[25], 1); // state
    // The time starts here, with the year counted from 2000.
    EXPECT_EQ(att[26], 24);
    const auto parsed = parseAttLogEvent(att);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id, "1234");
    EXPECT_EQ(parsed->time, (DateTime{2024, 2, 29, 8, 1, 2}));
    EXPECT_EQ(parsed->verify, 2);
    EXPECT_EQ(parsed->state, 1);
    EXPECT_FALSE(parseAttLogEvent(Bytes(10, 0)));

    const auto stored = parseEnrollFingerEvent(buildEnrollFingerEvent({0, 512, "77", 6}));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->templateLength, 512);
    EXPECT_EQ(stored->id, "77");
    EXPECT_EQ(stored->finger, 6);
    // A failed enrolment may send its two-byte result alone, and the parser takes that short form
    // too.
    const auto failed = parseEnrollFingerEvent(Bytes{6, 0});
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->result, 6);
}
