// The enrolment records and the USB-stick enrolment image as bytes: templates and their
// scramble, password and card records, refusal reasons, unlock combinations, and the file
// layout with its users, shared glyphs and names.

#include "EnrolImage.h"
#include "EnrolRecords.h"
#include "HexText.h"
#include "ondrasil/ondrasil.h"
#include "vemlink/LinkFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace ondrasil;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Checks the enrolment codecs by building records and images in memory and comparing the resulting
// bytes with offsets and values worked out by hand. Images are filled through their add and set
// calls, turned into bytes by a stream write, and in the later tests loaded again from those
// bytes, sometimes after being cut or patched. Names pass through a lead-byte rule and a glyph
// source defined here, so glyph contents can be predicted without a font or a code page. Each test
// makes its own data, so the tests can run in any order.
Bytes pattern(std::size_t n, unsigned seed)
{
    Bytes bytes(n);
    // The shift term keeps the bytes from repeating after 256: with seed 1, byte 0 is 7 but byte
    // 256 is 7 ^ 32 = 39. A copy misplaced by 256 bytes would therefore show.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + seed * 7) ^ (i >> 3));
    return bytes;
}

// A failed write is reported but does not stop the test; the caller then gets whatever bytes
// reached the stream.
Bytes fileOf(const EnrolImage &image, std::int32_t tailKind = 0)
{
    std::ostringstream out;
    EXPECT_TRUE(image.write(out, tailKind));
    const std::string text = out.str();
    return Bytes(text.begin(), text.end());
}

// There is no bounds check: from + n must not pass the end of the bytes, so the file size should
// be settled before a long range is tested.
bool allFF(const Bytes &bytes, std::size_t from, std::size_t n)
{
    return std::all_of(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + n),
                       [](std::uint8_t b) { return b == 0xFF; });
}

// Lead bytes of a double-byte code page: 0x81 and above.
const EnrolImage::LeadByte kLead = [](std::uint8_t b) { return b >= 0x81; };
// A glyph that tells its character: the code in its first two bytes, then ones.
const EnrolImage::GlyphSource kGlyph = [](std::uint16_t code) {
    // Code 0xB0A1 gives 0xB0, 0xA1 and thirty ones, so a test can tell from a stored glyph which
    // character it was made for.
    Bytes glyph(32, 1);
    glyph[0] = static_cast<std::uint8_t>(code >> 8);
    glyph[1] = static_cast<std::uint8_t>(code);
    return glyph;
};

// The span borrows the characters and ends at the first zero byte. The caller's string must
// outlive the call, and a name containing a zero byte would be cut short.
std::span<const std::uint8_t> text(const char *bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes), std::strlen(bytes)};
}

} // namespace

TEST(TemplateRecord, HeadIsPlainAndTheRestScrambled)
{
    const Bytes caller = pattern(kTemplateSize, 1);
    Bytes record(kTemplateSize);
    buildTemplateRecord(caller.data(), 1, 7, 0x01020304, record.data());
    // The enrolment number is stored low byte first, so 0x01020304 becomes 4, 3, 2, 1 in bytes 4
    // to 7.
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 8), (Bytes{1, 1, 40, 7, 4, 3, 2, 1}));
    // Byte 8 is the first one after the plain head. 255 and 256 straddle the point where the
    // position wraps: at 256 its low byte is 0, so only the key changes the caller's byte.
    for (std::size_t i : {8u, 255u, 256u, 1607u})
        EXPECT_EQ(record[i], caller[i] ^ static_cast<std::uint8_t>(i) ^ kTemplateKey) << i;
    // What a reader gets back: the caller's bytes, except the head, descrambled.
    scrambleTemplate(record.data());
    // Scrambling is an XOR and so undoes itself, but the head was stored plain. The same pass
    // therefore scrambles the head, which is why the comparison starts at 8 and byte 2 turns from
    // 40 into 40 ^ 2 ^ key.
    EXPECT_TRUE(std::equal(record.begin() + 8, record.end(), caller.begin() + 8));
    EXPECT_EQ(record[2], 40 ^ 2 ^ kTemplateKey);
}

TEST(ValueRecord, PasswordAndCardBytes)
{
    Bytes record(kValueRecordSize);
    buildValueRecord(1, 1, kCardBackup, 500, 0x12345678, record.data());
    // 500 is 0x01F4, stored as F4 01 00 00 from byte 4; the card number follows from byte 8, also
    // low byte first, and the last four bytes are zero.
    EXPECT_EQ(record, (Bytes{1, 1, 0, 11, 0xF4, 1, 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}));
    // Byte 2 is 9 here to show that it does not leak into the neighbouring fields; 0xFF in byte 0
    // must come out as -1, not 255.
    const UserIdRecord id = decodeUserIdRecord(Bytes{0xFF, 1, 9, 11, 0xF4, 1, 0, 0}.data());
    EXPECT_EQ(id.enabled, -1) << "the flags are signed bytes";
    EXPECT_EQ(id.privilege, 1);
    EXPECT_EQ(id.backupNumber, 11);
    EXPECT_EQ(id.enrolNumber, 500);
}

TEST(EnrollRefusal, ReasonsGiveTheirCodes)
{
    // Five reasons have a code of their own. 0, 4 and 0xFFFF stand for the rest, which share the
    // general -1.
    const std::pair<std::uint32_t, std::int32_t> cases[] = {
        {1, -11}, {2, -12}, {3, -5}, {6, -14}, {9, -15}, {0, -1}, {4, -1}, {0xFFFF, -1}};
    for (auto [reason, code] : cases)
        EXPECT_EQ(enrollRefusalResult(reason), code) << reason;
}

TEST(GroupMatch, EveryCodeAndItsValue)
{
    // The low three bits of a code select the digits 1, 2 and 3, and 16 adds the digit 5. Code 21
    // = 16 + 4 + 1 thus gives 135, and the table is checked in both directions.
    const std::pair<std::uint8_t, std::uint16_t> table[] = {
        {1, 1},   {2, 2},   {3, 12},  {4, 3},   {5, 13},   {6, 23},   {7, 123},
        {17, 15}, {18, 25}, {19, 125}, {20, 35}, {21, 135}, {22, 235}, {23, 1235}};
    for (auto [code, value] : table) {
        EXPECT_EQ(groupMatchValue(code), value) << int(code);
        EXPECT_EQ(groupMatchCode(value), code) << value;
    }
    // 0 tells that there is no such combination. 16 would be the digit 5 alone, which has no code,
    // and 8 is not a digit bit.
    for (std::uint8_t code : {0, 8, 16, 24, 255})
        EXPECT_EQ(groupMatchValue(code), 0) << int(code);
    for (std::uint16_t value : {0, 4, 5, 1234, 9999})
        EXPECT_EQ(groupMatchCode(value), 0) << value;
}

TEST(HexTextCount, TellsHowManyBytesTheTextHeld)
{
    std::uint8_t out[3];
    EXPECT_EQ(hexTextToBytes("01 02", out, sizeof out), 2u);
    // The result counts the bytes in the text, not those stored, so a caller can see that four did
    // not fit into three. Storing stops at the end of the buffer.
    EXPECT_EQ(hexTextToBytes("01 02 03 04", out, sizeof out), 4u);
    EXPECT_EQ(out[2], 3);
}

TEST(EnrolImageFile, NewPlainImageWithOneCard)
{
    EnrolImage image(ImageLayout::Plain);
    ASSERT_EQ(image.addValue(ImageRecordKind::Card, 1, 1, 500, 0x01020304), QW_OK);
    const Bytes file = fileOf(image);
    // 6 bytes of counts, 16 for the card, 36000 for 3000 users of 12 bytes, 160000 for 5000 glyphs
    // of 32, 60000 for 3000 names of 20, and a tail of 210260.
    ASSERT_EQ(file.size(), 466282u);
    EXPECT_EQ(image.fileSize(0), 466282u);
    // The card count is in bytes 4 and 5, low byte first.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{0, 0, 0, 0, 1, 0}));
    // Same layout as a separate value record, except that byte 3 is 0 here and does not carry the
    // backup number.
    EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 22),
              (Bytes{1, 1, 0, 0, 0xF4, 1, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(allFF(file, 22, 36000 + 160000 + 60000 + 210260)) << "tables and tail of a new image";
}

TEST(EnrolImageFile, ColourLayoutSizes)
{
    EnrolImage image(ImageLayout::Colour);
    ASSERT_EQ(image.addValue(ImageRecordKind::Password, 2, 0, 1, 1234), QW_OK);
    // Colour glyphs take 72 bytes each, so 5000 of them need 360000. The tail kind is chosen at
    // each write and changes only the tail's length, so one image can be written both ways.
    EXPECT_EQ(fileOf(image, 0).size(), 6u + 16 + 36000 + 360000 + 60000 + 457620);
    EXPECT_EQ(fileOf(image, 2).size(), 6u + 16 + 36000 + 360000 + 60000 + 1136940);
    EXPECT_EQ(image.fileSize(2), 6u + 16 + 36000 + 360000 + 60000 + 1136940);
}

TEST(EnrolImageFile, TemplatesCarryTheirHeadInTheScrambledForm)
{
    EnrolImage image(ImageLayout::Plain);
    const Bytes caller = pattern(kTemplateSize, 3);
    ASSERT_EQ(image.addTemplate(caller.data(), 2, 1, 4, 77), QW_OK);
    const auto record = image.record(0);
    ASSERT_EQ(record.kind, ImageRecordKind::Template);
    // Descrambling works in place, so it is done on a copy; the stored bytes are still needed for
    // the last two checks.
    Bytes plain(record.bytes.begin(), record.bytes.end());
    scrambleTemplate(plain.data());
    EXPECT_EQ(plain[0], 2);
    EXPECT_EQ(plain[1], 1);
    EXPECT_EQ(plain[3], 4);
    EXPECT_EQ(vemlink::getU32(plain.data() + 4), 77u);
    EXPECT_EQ(record.bytes[2], caller[2]) << "byte 2 stays the caller's";
    // The caller's template is taken as already scrambled: from byte 8 on it is stored unchanged,
    // and only the new head fields are scrambled to match. Scrambling the whole record again would
    // turn it back into plain bytes.
    EXPECT_TRUE(std::equal(record.bytes.begin() + 8, record.bytes.end(), caller.begin() + 8));
}

TEST(EnrolImageFile, UserAndNameRecords)
{
    EnrolImage image(ImageLayout::Plain);
    ASSERT_EQ(image.setName(900, text("Ana"), kLead, kGlyph), QW_OK);
    ASSERT_EQ(image.setName(901, text("Luis"), kLead, kGlyph), QW_OK);
    image.setAttribute(901, 2);
    const Bytes file = fileOf(image);
    // With no enrolment records the user table follows the six count bytes directly.
    const std::size_t users = 6;
    // 900 is 0x0384, stored as 84 03. Byte 3 is the attribute, which stays 0xFF until it is set.
    EXPECT_EQ(Bytes(file.begin() + users, file.begin() + users + 12),
              (Bytes{1, 0xFF, 1, 0xFF, 0x84, 3, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(file[users + 12 + 3], 2) << "the second user's attribute";
    // The name table comes after all user and glyph space, used or not. Name i belongs to user
    // record i, so the third name starts 40 bytes in.
    const std::size_t names = users + 36000 + 160000;
    EXPECT_EQ(Bytes(file.begin() + names, file.begin() + names + 20),
              (Bytes{'A', 'n', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(allFF(file, names + 40, 20)) << "the third name record is unused";
    ASSERT_TRUE(image.nameText(901));
    EXPECT_EQ(Bytes(image.nameText(901)->begin(), image.nameText(901)->begin() + 4), (Bytes{'L', 'u', 'i', 's'}));
    EXPECT_FALSE(image.nameText(902));
    EXPECT_FALSE(image.attribute(902));
}

TEST(EnrolImageFile, NamesShareTheGlyphsOfTheirCharacters)
{
    EnrolImage image(ImageLayout::Plain);
    ASSERT_EQ(image.setName(1, text("\xB0\xA1\xB0\xA2"), kLead, kGlyph), QW_OK);
    ASSERT_EQ(image.setName(2, text("\xB0\xA2\xB0\xA3"), kLead, kGlyph), QW_OK);
    // 0xB0A1 gets glyph 0 and 0xB0A2 gets glyph 1. Unused places also hold 0, so the numbers alone
    // do not tell how many glyphs a name has.
    EXPECT_EQ(image.glyphNumbers(1), (std::array<std::uint16_t, 5>{0, 1, 0, 0, 0}));
    // 0xB0A2 is already stored as glyph 1 and is shared; only 0xB0A3 takes a new number.
    EXPECT_EQ(image.glyphNumbers(2), (std::array<std::uint16_t, 5>{1, 2, 0, 0, 0}));
    EXPECT_EQ(image.glyph(1)[0], 0xB0);
    EXPECT_EQ(image.glyph(1)[1], 0xA2);
    // A name that starts with a single-byte character has no glyphs.
    ASSERT_EQ(image.setName(3, text("A\xB0\xA4"), kLead, kGlyph), QW_OK);
    EXPECT_EQ(image.glyphNumbers(3), (std::array<std::uint16_t, 5>{}));
    // A new name of user 1 frees glyph 0 (no one else uses its character); the next new
    // character takes the lowest free number.
    ASSERT_EQ(image.setName(1, text("Pedro"), kLead, kGlyph), QW_OK);
    ASSERT_EQ(image.setName(4, text("\xB0\xA5"), kLead, kGlyph), QW_OK);
    // Glyph 1 lost user 1 as well but is still held by user 2, so 0 is the lowest free number.
    EXPECT_EQ(image.glyphNumbers(4)[0], 0);
    EXPECT_EQ(image.glyph(0)[1], 0xA5);
    EXPECT_EQ(image.glyphNumbers(2), (std::array<std::uint16_t, 5>{1, 2, 0, 0, 0})) << "the others keep theirs";
}

TEST(EnrolImageFile, FullTablesRefuseAndKeepWhatTheyHold)
{
    EnrolImage image(ImageLayout::Plain);
    for (std::uint32_t i = 0; i < kImageMaxRecords; ++i)
        ASSERT_EQ(image.addValue(ImageRecordKind::Card, 1, 0, i, i), QW_OK);
    EXPECT_EQ(image.addValue(ImageRecordKind::Card, 1, 0, 1, 1), QW_ERR_NO_MORE);
    // The limit applies to each kind separately.
    EXPECT_EQ(image.addValue(ImageRecordKind::Password, 1, 0, 1, 1), QW_OK) << "other kinds still fit";
    EXPECT_EQ(image.cardCount(), kImageMaxRecords);

    // 1000 users of five new characters each fill the 5000 glyphs.
    int character = 0;
    // The character counter runs on from user to user, so no glyph is shared and 1000 names use
    // exactly 5000.
    for (std::uint32_t user = 0; user < 1000; ++user) {
        std::string name;
        for (int k = 0; k < 5; ++k, ++character) {
            // Character 1234 becomes 0x8D 0x62. The lead byte runs from 0x81 to 0xB2, so each is
            // recognised as one, and neither byte is ever zero, which would end the name early.
            name += static_cast<char>(0x81 + character / 100);
            name += static_cast<char>(0x40 + character % 100);
        }
        ASSERT_EQ(image.setName(user, text(name.c_str()), kLead, kGlyph), QW_OK) << user;
    }
    EXPECT_EQ(image.setName(5000, text("\xF0\xA1"), kLead, kGlyph), QW_ERR_ARGUMENT) << "no glyph left";
    EXPECT_FALSE(image.nameText(5000)) << "nothing stored for the refused name";
    // 0x81 0x40 is character 0 of the loop above, so its glyph exists and the full glyph table
    // does not matter.
    EXPECT_EQ(image.setName(5001, text("\x81\x40"), kLead, kGlyph), QW_OK) << "a known character still fits";
    // 1001 users are stored by now, so 1999 more fit: 2000 to 3998 are accepted and 3999 ends the
    // loop.
    for (std::uint32_t user = 2000; image.setName(user, text("x"), kLead, kGlyph) == QW_OK; ++user) {
    }
    EXPECT_EQ(image.setName(9999, text("y"), kLead, kGlyph), QW_ERR_ARGUMENT) << "all 3000 users are used";
    EXPECT_EQ(image.setName(5001, text("z"), kLead, kGlyph), QW_OK) << "an existing user is renamed";
}

TEST(EnrolImageFile, WrittenFileReadsBackInRecordOrder)
{
    EnrolImage image(ImageLayout::Colour);
    const Bytes tpl = pattern(kTemplateSize, 9);
    ASSERT_EQ(image.addValue(ImageRecordKind::Card, 1, 0, 10, 555), QW_OK);
    ASSERT_EQ(image.addTemplate(tpl.data(), 1, 0, 0, 10), QW_OK);
    ASSERT_EQ(image.addValue(ImageRecordKind::Password, 2, 1, 11, 1234), QW_OK);
    ASSERT_EQ(image.addTemplate(tpl.data(), 1, 1, 5, 11), QW_OK);
    ASSERT_EQ(image.setName(11, text("Eva"), kLead, kGlyph), QW_OK);
    std::unique_ptr<EnrolImage> loaded;
    ASSERT_EQ(EnrolImage::fromFile(fileOf(image), ImageLayout::Colour, loaded), QW_OK);
    ASSERT_EQ(loaded->recordCount(), 4u);
    // Records come back grouped by kind, not in the order they were added: the card went in first
    // and is now at index 3. Indexes taken before saving do not hold after loading.
    const ImageRecordKind kinds[] = {ImageRecordKind::Template, ImageRecordKind::Template, ImageRecordKind::Password,
                                     ImageRecordKind::Card};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(loaded->record(i).kind, kinds[i]) << i;
    EXPECT_EQ(vemlink::getU32(loaded->record(3).bytes.data() + 8), 555u);
    ASSERT_TRUE(loaded->nameText(11));
    EXPECT_EQ((*loaded->nameText(11))[0], 'E');
}

TEST(EnrolImageFile, FilesShorterThanTheirCountsAreRefused)
{
    EnrolImage image(ImageLayout::Plain);
    ASSERT_EQ(image.addValue(ImageRecordKind::Card, 1, 0, 1, 1), QW_OK);
    Bytes file = fileOf(image);
    std::unique_ptr<EnrolImage> loaded;
    const std::size_t needed = 6 + 16 + 36000 + 160000 + 60000;
    file.resize(needed);
    EXPECT_EQ(EnrolImage::fromFile(file, ImageLayout::Plain, loaded), QW_OK) << "the tail is not needed";
    // The colour layout needs 200000 bytes more for its glyphs, so the same bytes are too short
    // for it.
    EXPECT_EQ(EnrolImage::fromFile(file, ImageLayout::Colour, loaded), QW_ERR_TRANSFER) << "colour tables are larger";
    file.resize(needed - 1);
    // Drops the image loaded above, so that the check for an empty pointer speaks of the failing
    // call alone.
    loaded.reset();
    EXPECT_EQ(EnrolImage::fromFile(file, ImageLayout::Plain, loaded), QW_ERR_TRANSFER);
    EXPECT_FALSE(loaded);
    // Longer than needed, so that the zero counts are the only ground for refusal.
    Bytes empty(needed + 10, 0xFF);
    empty[0] = empty[1] = empty[2] = empty[3] = empty[4] = empty[5] = 0;
    EXPECT_EQ(EnrolImage::fromFile(empty, ImageLayout::Plain, loaded), QW_ERR_TRANSFER) << "no records";
    EXPECT_EQ(EnrolImage::fromFile(Bytes{1, 0}, ImageLayout::Plain, loaded), QW_ERR_TRANSFER);
}

TEST(EnrolImageFile, LoadedUserIsTheFirstUsedRecordOfItsNumber)
{
    EnrolImage image(ImageLayout::Plain);
    // A file without records is refused, so one card is added; it also puts the user table at 6 +
    // 16 = 22.
    ASSERT_EQ(image.addValue(ImageRecordKind::Card, 1, 0, 1, 1), QW_OK);
    Bytes file = fileOf(image);
    // Three user records: unused 42, used 42 "Bob", used 42 "Tom".
    auto user = [&](std::size_t i, std::uint8_t used, const char *name) {
        std::uint8_t *u = file.data() + 22 + i * 12;
        u[0] = used;
        u[2] = 1;
        vemlink::putU32(u + 4, 42);
        std::uint8_t *n = file.data() + 22 + 36000 + 160000 + i * 20;
        // A new table is filled with 0xFF; without the zeros the name would run on into those
        // bytes.
        std::memset(n, 0, 20);
        std::memcpy(n, name, std::strlen(name));
    };
    user(0, 0, "Ann");
    user(1, 1, "Bob");
    user(2, 1, "Tom");
    std::unique_ptr<EnrolImage> loaded;
    ASSERT_EQ(EnrolImage::fromFile(file, ImageLayout::Plain, loaded), QW_OK);
    ASSERT_TRUE(loaded->nameText(42));
    // Ann's record is skipped as unused, and Tom's comes after the first match.
    EXPECT_EQ((*loaded->nameText(42))[0], 'B');
}
