/*
 * Checks conversion between UTF-8 and a code page opened by name, and which byte values the page
 * takes as the first half of a double-byte character. Opening gives an empty result for an unknown
 * name, so the tests assert the page before they use it.
 */
#include "LegacyCodePage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmor::glyphs;

namespace {

// Asks about all 256 byte values, so a lead byte too many is caught as well as a missing one.
std::vector<int> leadBytesOf(const LegacyCodePage &page)
{
    std::vector<int> lead;
    for (int b = 0; b < 256; ++b)
        if (page.isLeadByte(static_cast<std::uint8_t>(b)))
            lead.push_back(b);
    return lead;
}

// Both ends are included.
std::vector<int> range(int from, int to)
{
    std::vector<int> r;
    for (int b = from; b <= to; ++b)
        r.push_back(b);
    return r;
}

} // namespace

TEST(LegacyCodePage, WesternTextInWindows1252)
{
    const auto page = LegacyCodePage::open(kDefaultCodePage);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->hasDoubleByteCharacters());
    // Literals are split where a hex digit follows an escape, as in "\x91" "and", or the "a" would
    // become part of the escape.
    EXPECT_EQ(page->fromUtf8("Jos\xC3\xA9 \xC3\x91" "and\xC3\xBA \xE2\x82\xAC"), "Jos\xE9 \xD1" "and\xFA \x80");
    EXPECT_EQ(page->toUtf8("Jos\xE9 \xD1" "and\xFA \x80"), "Jos\xC3\xA9 \xC3\x91" "and\xC3\xBA \xE2\x82\xAC");
    // What the code page cannot hold becomes '?': a CJK character, a broken UTF-8 byte, a
    // byte Windows-1252 leaves undefined.
    EXPECT_EQ(page->fromUtf8("a\xE5\xBC\xA0" "b\xFF" "c"), "a?b?c");
    EXPECT_EQ(page->toUtf8("a\x81" "b"), "a?b");
    // 0xE9 is a complete character in this page, so it cannot open a pair.
    EXPECT_FALSE(page->character(0xE9, 0x41));
}

TEST(LegacyCodePage, LeadBytesFollowTheCodePage)
{
    const struct {
        const char *name;
        std::vector<int> lead;
    } cases[] = {
        {"WINDOWS-1252", {}},
        {"CP936", range(0x81, 0xFE)},
        {"CP932", [] {
             // CP932 has two separate ranges; the values from 0xA0 to 0xDF between them must not
             // be reported as lead bytes.
             auto r = range(0x81, 0x9F);
             const auto high = range(0xE0, 0xFC);
             r.insert(r.end(), high.begin(), high.end());
             return r;
         }()},
    };
    for (const auto &c : cases) {
        const auto page = LegacyCodePage::open(c.name);
        ASSERT_TRUE(page) << c.name;
        EXPECT_EQ(leadBytesOf(*page), c.lead) << c.name;
    }
}

TEST(LegacyCodePage, DoubleByteCharactersOfCp936)
{
    const auto page = LegacyCodePage::open("CP936");
    ASSERT_TRUE(page);
    // 张 α ， in UTF-8 and in GBK.
    EXPECT_EQ(page->fromUtf8("\xE5\xBC\xA0\xCE\xB1\xEF\xBC\x8C" "A"), "\xD5\xC5\xA6\xC1\xA3\xAC" "A");
    EXPECT_EQ(page->toUtf8("\xD5\xC5\xA6\xC1\xA3\xAC" "A"), "\xE5\xBC\xA0\xCE\xB1\xEF\xBC\x8C" "A");
    // The lead byte comes first, the trail byte second.
    EXPECT_EQ(page->character(0xD5, 0xC5), U'\u5F20');
    EXPECT_EQ(page->character(0xA3, 0xAC), U'\uFF0C');
    EXPECT_FALSE(page->character(0x41, 0x42));  // not a lead byte
    EXPECT_FALSE(page->character(0x81, 0x20));  // no such pair
    // A lead byte with nothing after it.
    EXPECT_EQ(page->toUtf8("A\xD5"), "A?");
}

TEST(LegacyCodePage, UnknownNameIsRefused)
{
    EXPECT_FALSE(LegacyCodePage::open("NO-SUCH-CODEPAGE"));
}
