// Enrolment data, the user-ID list, names and messages, end to end against the emulator.

#include "../../transport/tests/LinkTestSupport.h"
#include "ApiTestSupport.h"
#include "EnrolRecords.h"
#include "HexText.h"
#include "ondrasil/OndrasilText.h"

#include <cstring>
#include <string>

using apitest::TerminalFixture;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A text out-parameter as the flat functions take it.
struct TextOut {
    // The filler makes unwritten bytes visible, and the zero at the end stops text() inside the
    // buffer even if the function wrote no terminator. The size must be at least 1, because back()
    // needs an element.
    explicit TextOut(std::size_t size = 5000) : buffer(size, 'x'), pointer(buffer.data()) { buffer.back() = 0; }
    std::string text() const { return buffer.data(); }
    // Declared before pointer, which is initialised from it. A copied TextOut would still point
    // into the buffer of the original, so pass it by reference.
    std::vector<char> buffer;
    char *pointer;
};

// Reduces the log to its command codes, so that one comparison checks both the number of requests
// and their order.
std::vector<std::uint8_t> commands(const std::vector<vemlink::Header> &headers)
{
    std::vector<std::uint8_t> codes;
    for (const auto &h : headers)
        codes.push_back(h.command);
    return codes;
}

class EnrolFixture : public TerminalFixture {
protected:
    // Patches the header the emulator hands out: the layout as 16 bits at byte 12, the style at
    // byte 44. It acts on the library only when the header is read next, so call it before the
    // command under test.
    void setLayout(std::uint16_t layout, std::uint8_t style)
    {
        model([&](qwterm::TerminalModel &m) {
            vemlink::putU16(m.deviceHeader.data() + 12, layout);
            m.deviceHeader[44] = style;
        });
    }
    std::size_t enrolments()
    {
        return model([](qwterm::TerminalModel &m) { return m.enrolments.size(); });
    }
};

} // namespace

TEST_F(EnrolFixture, TemplateWrittenAndReadBack)
{
    connectOrFail();
    const Bytes tpl = linktest::patternBytes(ondrasil::kTemplateSize, 3);
    EXPECT_EQ(QW_PutEnrollData(handle, 4711, 3, 1, tpl.data(), 0), QW_OK);
    const Bytes stored = model([](qwterm::TerminalModel &m) { return m.enrolments.at({4711, 3}).record; });
    ASSERT_EQ(stored.size(), 1608u);
    // The record's own head replaces the first 8 bytes of the template. Byte 3 is the backup
    // number, and bytes 4 to 7 are the enrol number, low byte first: 4711 is 0x1267, stored as
    // 0x67, 0x12, 0, 0.
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 8), (Bytes{1, 1, 40, 3, 0x67, 0x12, 0, 0}));
    // Past the head, each byte is stored XORed with its position and the key.
    EXPECT_EQ(stored[100], tpl[100] ^ 100 ^ ondrasil::kTemplateKey);
    EXPECT_EQ(headers().back().parameter, 3u) << "written with the backup number as parameter";

    Bytes back(1608, 0);
    int32_t privilege = -1;
    EXPECT_EQ(QW_GetEnrollData(handle, 4711, 3, &privilege, back.data(), nullptr), QW_OK);
    EXPECT_EQ(privilege, 1);
    // Compared from byte 8 on, because the caller's first 8 bytes were never stored.
    EXPECT_TRUE(std::equal(back.begin() + 8, back.end(), tpl.begin() + 8));
    // The head is stored plain, yet reading applies the XOR to the whole record, so these 8 bytes
    // reach the caller changed. Code that needs the head cannot take it from this buffer.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(back[i], stored[i] ^ i ^ ondrasil::kTemplateKey) << "the head comes back descrambled, " << i;
    // A read names the user in the parameter and the backup number in the value. The write above
    // has the backup number as its parameter and carries the user inside the record.
    const auto read = headers().back();
    EXPECT_EQ(read.command, 145);
    EXPECT_EQ(read.parameter, 4711u);
    EXPECT_EQ(read.value, 3);

    TextOut text;
    EXPECT_EQ(QW_GetEnrollDataWithString(handle, 4711, 3, &privilege, &text.pointer), QW_OK);
    // Two hex digits for each of 1608 bytes with one separator between them: 1608 x 3 - 1 = 4823.
    EXPECT_EQ(text.text().size(), 4823u);
    // Three characters a byte put template byte 8 at position 24; five characters cover two bytes
    // and the separator between them.
    EXPECT_EQ(text.text().substr(3 * 8, 5), ondrasil::bytesToHexText(tpl.data() + 8, 2));
    // The same text written to another user gives the same template.
    EXPECT_EQ(QW_PutEnrollDataWithString(handle, 4712, 3, 0, text.pointer), QW_OK);
    Bytes again(1608, 0);
    EXPECT_EQ(QW_GetEnrollData(handle, 4712, 3, &privilege, again.data(), nullptr), QW_OK);
    EXPECT_TRUE(std::equal(again.begin() + 8, again.end(), tpl.begin() + 8));
    EXPECT_EQ(privilege, 0);
}

TEST_F(EnrolFixture, CardAsDecimalText)
{
    connectOrFail();
    EXPECT_EQ(QW_PutEnrollDataWithString(handle, 12, 11, 0, "305419896"), QW_OK);
    const Bytes stored = model([](qwterm::TerminalModel &m) { return m.enrolments.at({12, 11}).record; });
    // The 8-byte head is followed by the number, low byte first: 305419896 is 0x12345678. Four
    // zero bytes fill the record up to 16.
    EXPECT_EQ(stored, (Bytes{1, 0, 0, 11, 12, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}));
    EXPECT_EQ(headers().back().length, 16);
    int32_t card = 0;
    // For a card, the privilege and template pointers may both be null; only the number is
    // written.
    EXPECT_EQ(QW_GetEnrollData(handle, 12, 11, nullptr, nullptr, &card), QW_OK);
    EXPECT_EQ(card, 305419896);
    TextOut text;
    EXPECT_EQ(QW_GetEnrollDataWithString(handle, 12, 11, nullptr, &text.pointer), QW_OK);
    EXPECT_EQ(text.text(), "305419896");
    // Card numbers above the signed range travel whole.
    EXPECT_EQ(QW_PutEnrollDataWithString(handle, 13, 11, 0, "3000000000"), QW_OK);
    EXPECT_EQ(QW_GetEnrollData(handle, 13, 11, nullptr, nullptr, &card), QW_OK);
    // The out-parameter is signed, so 3000000000 arrives as -1294967296 with the same 32 bits.
    // Callers have to cast it back to unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(card), 3000000000u);
    EXPECT_EQ(QW_PutEnrollData(handle, 14, 10, 1, nullptr, 4321), QW_OK) << "a password needs no buffer";
    EXPECT_EQ(QW_GetEnrollData(handle, 14, 10, nullptr, nullptr, &card), QW_OK);
    EXPECT_EQ(card, 4321);
}

TEST_F(EnrolFixture, ArgumentsOutOfRangeSendNothing)
{
    connectOrFail();
    Bytes tpl(1608, 0);
    int32_t value = 0;
    TextOut text;
    // Backup numbers run from 0 to 11, so 12 and -1 are the nearest values outside on either side.
    EXPECT_EQ(QW_GetEnrollData(handle, 1, 12, &value, tpl.data(), &value), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetEnrollData(handle, 1, -1, &value, tpl.data(), &value), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_PutEnrollData(handle, 1, 12, 0, tpl.data(), 0), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_PutEnrollData(handle, 1, 11, 2, nullptr, 0), QW_ERR_ARGUMENT) << "privilege 0 or 1 only";
    EXPECT_EQ(QW_PutEnrollData(handle, 1, 0, 0, nullptr, 0), QW_ERR_ARGUMENT) << "a template needs its buffer";
    EXPECT_EQ(QW_PutEnrollDataWithString(handle, 1, 11, 0, nullptr), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_DeleteEnrollData(handle, 1, 12), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_EnableUser(handle, 1, 12, 1), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_ModifyPrivilege(handle, 1, 11, 2), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_ModifyPrivilege(handle, 1, 12, 0), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetEnrollDataWithString(handle, 1, 12, nullptr, &text.pointer), QW_ERR_ARGUMENT);
    // The log is empty even though a connection was made: after connectOrFail it holds nothing of
    // the connect itself. The request counts in the other tests depend on that.
    EXPECT_TRUE(headers().empty());
    EXPECT_EQ(QW_GetEnrollDataWithString(handle, 1, 11, nullptr, nullptr), QW_ERR_ARGUMENT);
    char *none = nullptr;
    EXPECT_EQ(QW_GetEnrollDataWithString(0, 1, 11, nullptr, &none), QW_ERR_ARGUMENT) << "checked before the handle";
    // With valid arguments the same handle 0 is reported as not connected, so the argument check
    // is the earlier of the two.
    EXPECT_EQ(QW_GetEnrollData(0, 1, 11, nullptr, nullptr, &value), QW_NOT_CONNECTED);
}

TEST_F(EnrolFixture, ReadsAreRetriedOnlyWhileTheTerminalGivesNoReason)
{
    connectOrFail();
    model([](qwterm::TerminalModel &m) { m.addValueEnrolment(5, 11, 0, 99); });
    int32_t card = 0;
    struct Case {
        int busy;
        int32_t result;
        std::size_t reads;
    };
    // Three reads are the limit. With two busy answers the third read succeeds; with three the
    // call gives up and returns the refusal.
    for (const Case c : {Case{2, QW_OK, 3}, Case{3, QW_ERR_REFUSED, 3}}) {
        emulator.clearLog();
        model([&](qwterm::TerminalModel &m) { m.busyEnrolmentReads = c.busy; });
        EXPECT_EQ(QW_GetEnrollData(handle, 5, 11, nullptr, nullptr, &card), c.result) << c.busy;
        EXPECT_EQ(headers().size(), c.reads) << c.busy;
        for (const auto &h : headers())
            EXPECT_EQ(h.value, 11) << "every read names the backup number again";
    }
    // The value comes from the first case; the refused call after it left the caller's variable
    // alone.
    EXPECT_EQ(card, 99);
    emulator.clearLog();
    model([](qwterm::TerminalModel &m) { m.busyEnrolmentReads = 0; });
    // User 6 has no enrolment, which the terminal reports with a reason, so repeating the read
    // would not help.
    EXPECT_EQ(QW_GetEnrollData(handle, 6, 11, nullptr, nullptr, &card), QW_ERR_REFUSED);
    EXPECT_EQ(headers().size(), 1u) << "a refusal with a reason ends at once";
}

TEST_F(EnrolFixture, WriteRefusalsByReason)
{
    connectOrFail();
    // The codes follow no formula: reasons 1 and 2 give -11 and -12, but 6 gives -14 and 9 gives
    // -15, so each pair is checked on its own.
    const std::pair<std::uint32_t, int32_t> cases[] = {{1, -11}, {2, -12}, {3, -5}, {6, -14}, {9, -15}, {4, -1}};
    for (auto [reason, code] : cases) {
        // The reason is captured by name because not every compiler lets a lambda take a
        // structured binding by reference.
        model([&, reason = reason](qwterm::TerminalModel &m) { m.enrolmentRefusal = reason; });
        EXPECT_EQ(QW_PutEnrollData(handle, 20, 11, 0, nullptr, 1), code) << reason;
    }
    // Nobody resets the refusal, so the model applies it to one write only. That this write
    // succeeds also shows that none of the refused ones was stored, since a second write of the
    // same enrolment is refused.
    EXPECT_EQ(QW_PutEnrollData(handle, 20, 11, 0, nullptr, 1), QW_OK);
    EXPECT_EQ(QW_PutEnrollData(handle, 20, 11, 0, nullptr, 1), QW_ERR_ENROLL_REASON2) << "already stored";
    const Bytes tpl(1608, 7);
    model([](qwterm::TerminalModel &m) { m.enrolmentRefusal = 6; });
    // A template takes several blocks, so the refusal arrives after earlier blocks were accepted
    // and must still come back as the code for its reason.
    EXPECT_EQ(QW_PutEnrollData(handle, 20, 0, 0, tpl.data(), 0), -14) << "refused at the template's last block";
}

TEST_F(EnrolFixture, DeleteEnableAndPrivilege)
{
    connectOrFail();
    // Put straight into the model, so that the log below holds nothing but the calls under test.
    model([](qwterm::TerminalModel &m) {
        m.addValueEnrolment(30, 11, 0, 1);
        m.addValueEnrolment(30, 10, 0, 2);
    });
    EXPECT_EQ(QW_ModifyPrivilege(handle, 30, 11, 1), QW_OK);
    EXPECT_EQ(QW_EnableUser(handle, 30, 10, 0), QW_OK);
    // Any flag other than 0 enables: 5 sends command 148, where 0 sends 149.
    EXPECT_EQ(QW_EnableUser(handle, 30, 10, 5), QW_OK);
    EXPECT_EQ(QW_EnableUser(handle, 30, 11, 0), QW_OK);
    EXPECT_EQ(QW_DeleteEnrollData(handle, 30, 10), QW_OK);
    EXPECT_EQ(QW_DeleteEnrollData(handle, 30, 10), QW_ERR_REFUSED) << "nothing left to delete";
    const auto h = headers();
    // Both deletes appear, so the second was refused by the terminal and not held back by the
    // library.
    EXPECT_EQ(commands(h), (std::vector<std::uint8_t>{150, 149, 148, 149, 147, 147}));
    EXPECT_EQ(h[0].value, 27) << "privilege 1 x 16 + backup 11";
    EXPECT_EQ(h[0].parameter, 30u);
    EXPECT_EQ(h[4].value, 10);
    model([](qwterm::TerminalModel &m) {
        const auto &card = m.enrolments.at({30, 11});
        EXPECT_EQ(card.privilege, 1);
        EXPECT_FALSE(card.enabled);
        // Asked with count, because at() would throw for the deleted enrolment.
        EXPECT_EQ(m.enrolments.count({30, 10}), 0u);
    });
}

TEST_F(EnrolFixture, UserListWithNames)
{
    connectOrFail();
    const Bytes tpl = linktest::patternBytes(1608, 1);
    ASSERT_EQ(QW_PutEnrollData(handle, 1, 0, 0, tpl.data(), 0), QW_OK);
    ASSERT_EQ(QW_PutEnrollData(handle, 1, 11, 0, nullptr, 1001), QW_OK);
    ASSERT_EQ(QW_PutEnrollData(handle, 2, 11, 1, nullptr, 1002), QW_OK);
    ASSERT_EQ(QW_PutEnrollData(handle, 3, 10, 0, nullptr, 1234), QW_OK);
    ASSERT_EQ(QW_SetUserName(handle, 1, "Ana"), QW_OK);
    // The name is cut before it is trimmed. Two spaces and "José Núñ" fill the ten bytes of the
    // terminal's code page, and reading back drops the spaces, which leaves eight letters and not
    // the whole name.
    ASSERT_EQ(QW_SetUserName(handle, 2, "  José Núñez  "), QW_OK);
    // This change and the next come after the writes, so the list has to show the current state
    // and not the one each enrolment was written with.
    ASSERT_EQ(QW_ModifyPrivilege(handle, 3, 10, 1), QW_OK);
    ASSERT_EQ(QW_EnableUser(handle, 1, 0, 0), QW_OK);

    emulator.clearLog();
    ASSERT_EQ(QW_ReadAllUserID(handle), QW_OK);
    const auto h = headers();
    // Three counts are asked for first, under the numbers 3, 4 and 9. They settle how many bytes
    // the list request names.
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].parameter, 3u);
    EXPECT_EQ(h[1].parameter, 4u);
    EXPECT_EQ(h[2].parameter, 9u);
    EXPECT_EQ(h[3].command, 151);
    EXPECT_EQ(h[3].parameter, 32u) << "four records of 8 bytes";

    struct Row {
        int32_t enrol, backup, privilege, enabled;
        std::string name;
        bool operator==(const Row &) const = default;
    };
    std::vector<Row> rows;
    Row r;
    // QW_ReadAllUserID fetched the whole list; each call here takes the next row from it, so the
    // loop ends at the first result other than QW_OK.
    while (QW_GetAllUserID(handle, &r.enrol, &r.backup, &r.privilege, &r.enabled) == QW_OK)
        rows.push_back(r);
    for (auto &row : rows) {
        // Names are not part of the list and are asked for by enrol number. User 1 has two rows,
        // and both get the same name.
        TextOut name(ondrasil::kUserNameTextLength + 1);
        ASSERT_EQ(ondrasil::getUserName(handle, row.enrol, name.pointer, name.buffer.size()), QW_OK);
        row.name = name.text();
    }
    const std::vector<Row> expected = {
        {1, 0, 0, 0, "Ana"}, {1, 11, 0, 1, "Ana"}, {2, 11, 1, 1, "José Núñ"}, {3, 10, 1, 1, ""}};
    EXPECT_EQ(rows, expected) << "names of ten bytes in the terminal's code page; a user without one reads empty";
    EXPECT_EQ(QW_GetAllUserID(handle, nullptr, nullptr, nullptr, nullptr), QW_ERR_NO_MORE) << "still the end";
}

TEST_F(EnrolFixture, EmptyUserListLeavesNothingToRead)
{
    connectOrFail();
    EXPECT_EQ(QW_ReadAllUserID(handle), QW_ERR_NOTHING);
    // With nothing enrolled, the three counts are the only requests; no list is asked for.
    EXPECT_EQ(commands(headers()), (std::vector<std::uint8_t>{180, 180, 180}));
    int32_t enrol = 0;
    EXPECT_EQ(QW_GetAllUserID(handle, &enrol, nullptr, nullptr, nullptr), QW_ERR_NO_MORE);
    model([](qwterm::TerminalModel &m) { m.statusValues[4] = 0; m.statusValues.erase(3); });
    qwterm::Faults refuse;
    // Refuses the first data block. The enrolment added below makes the counts nonzero, so that
    // this time the library does go on to read the list.
    refuse.refuseBlock = 0;
    model([](qwterm::TerminalModel &m) { m.addValueEnrolment(1, 11, 0, 1); });
    emulator.setFaults(refuse);
    EXPECT_EQ(QW_ReadAllUserID(handle), QW_ERR_MEMORY) << "a list that cannot be read";
    // A failed read leaves an empty list, so a caller that ignores the error finds no rows.
    EXPECT_EQ(QW_GetAllUserID(handle, &enrol, nullptr, nullptr, nullptr), QW_ERR_NO_MORE);
}

TEST_F(EnrolFixture, NameRecordsByLayout)
{
    struct Case {
        std::uint16_t layout;
        std::size_t written;
    };
    // Both sizes are an 8-byte head, 10 bytes of text and room for glyphs: 8 + 10 + 160 = 178 and
    // 8 + 10 + 360 = 378.
    for (const Case c : {Case{0, 178}, Case{0x0102, 378}}) {
        setLayout(c.layout, 0);
        connectOrFail();
        EXPECT_EQ(QW_SetUserName(handle, 77, "Luis"), QW_OK);
        const auto h = headers();
        // The layout decides the record's size, so the header is fetched anew before a name is
        // written.
        ASSERT_EQ(commands(h), (std::vector<std::uint8_t>{19, 200})) << "the header is read again first";
        EXPECT_EQ(h[1].length, c.written);
        EXPECT_EQ(h[1].parameter, 77u);
        const Bytes name = model([](qwterm::TerminalModel &m) { return m.names.at(77); });
        // The model keeps the record without its 8-byte head.
        ASSERT_EQ(name.size(), c.written - 8);
        EXPECT_EQ(Bytes(name.begin(), name.begin() + 5), (Bytes{'L', 'u', 'i', 's', 0}));
        EXPECT_TRUE(std::all_of(name.begin() + 10, name.end(), [](std::uint8_t b) { return b == 0; }))
            << "single-byte names have no glyphs";
        EXPECT_EQ(QW_SetUserName(handle, 78, nullptr), QW_OK) << "no name is an empty one";
        QW_DisConnect(handle);
        // Cleared so that the member does not go on naming a closed connection.
        handle = 0;
    }
    const auto frames = emulator.frames();
    // The last frame is the terminal's reply, so the one before it holds the record for user 78,
    // sent without a name.
    const auto &written = frames[frames.size() - 2].bytes; // the last name's data frame, before the reply
    ASSERT_EQ(written.size(), 2u + 378 + 2) << "marker, record, reserved bytes";
    // The record starts after the two marker bytes, with the enrol number in its bytes 4 to 7, low
    // byte first.
    EXPECT_EQ(Bytes(written.begin() + 2, written.begin() + 10), (Bytes{0, 0, 0, 0, 78, 0, 0, 0}))
        << "the record's head: zeros and the enrol number";
}

TEST_F(EnrolFixture, MessagesByLayoutAndNumber)
{
    struct Case {
        std::uint16_t layout;
        std::uint8_t style;
        int32_t number;
        std::size_t size;
        std::size_t textAt;
    };
    // Number 256 has a larger record of its own, whose text starts after 4 bytes. For the other
    // numbers the style counts only under layout 0x0102, where 2 gives 4440 bytes and 1 gives
    // 1776; under layout 0 the size stays 816.
    const Case cases[] = {
        {0, 0, 0, 816, 0},       {0, 2, 255, 816, 0},      {0, 0, 256, 2180, 4},
        {0x0102, 2, 3, 4440, 0}, {0x0102, 1, 3, 1776, 0}, {0x0102, 2, 256, 4740, 4},
    };
    for (const auto &c : cases) {
        setLayout(c.layout, c.style);
        connectOrFail();
        const std::string message = "Bienvenido, turno " + std::to_string(c.number);
        EXPECT_EQ(QW_SetNewsMessage(handle, c.number, message.c_str()), QW_OK);
        const auto h = headers();
        ASSERT_GE(h.size(), 2u);
        EXPECT_EQ(h[0].command, 19);
        // A record may go out in several requests, so their number is left open; each of them has
        // to name the message.
        for (std::size_t i = 1; i < h.size(); ++i) {
            EXPECT_EQ(h[i].command, 209);
            EXPECT_EQ(h[i].parameter, static_cast<std::uint32_t>(c.number));
        }
        const Bytes record = model([&](qwterm::TerminalModel &m) { return m.messages.at(c.number); });
        ASSERT_EQ(record.size(), c.size) << c.layout << " " << c.number;
        if (c.textAt == 4) {
            EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), (Bytes{1, 0, 0, 0}));
        }
        EXPECT_EQ(std::string(record.begin() + static_cast<long>(c.textAt),
                              record.begin() + static_cast<long>(c.textAt + message.size())),
                  message);
        TextOut text(ondrasil::kMessageTextLength + 1);
        EXPECT_EQ(QW_GetNewsMessage(handle, c.number, &text.pointer), QW_OK);
        EXPECT_EQ(text.text(), message);
        // Adds up the block lengths, because a long record is read in pieces. The total would be
        // too high if the library first tried the size of another layout.
        std::size_t read = 0;
        for (const auto &r : headers())
            if (r.command == 208)
                read += r.length;
        EXPECT_EQ(read, c.size) << "one read of the layout's record";
        QW_DisConnect(handle);
        handle = 0;
    }
}

TEST_F(EnrolFixture, MessageNumbersOutsideTheRange)
{
    connectOrFail();
    TextOut text;
    // Valid numbers are 0 to 256, so these are the nearest ones outside. Each call reads the
    // header before it turns the number down, which accounts for one request from the write and
    // one from the read.
    for (int32_t number : {-1, 257}) {
        emulator.clearLog();
        EXPECT_EQ(QW_SetNewsMessage(handle, number, "x"), QW_ERR_ARGUMENT);
        EXPECT_EQ(QW_GetNewsMessage(handle, number, &text.pointer), QW_ERR_ARGUMENT);
        EXPECT_EQ(commands(headers()), (std::vector<std::uint8_t>{19, 19})) << "only the header is read";
    }
    EXPECT_EQ(QW_GetNewsMessage(handle, 1, nullptr), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_GetUserName(handle, 1, nullptr), QW_ERR_ARGUMENT);
    char small[4];
    EXPECT_EQ(QW_SetNewsMessage(handle, 1, "a long message"), QW_OK);
    EXPECT_EQ(ondrasil::getNewsMessage(handle, 1, small, sizeof small), QW_OK) << "cut to the buffer";
    // Four bytes hold three characters and the terminator.
    EXPECT_STREQ(small, "a l");
}

TEST_F(EnrolFixture, FlatTextsNeverPassTheirDocumentedLengths)
{
    connectOrFail();
    // Twenty bytes of UTF-8 that still fit the terminal's ten-byte name field, so nothing is lost
    // in storing and any cut happens on the way back.
    std::string name;
    for (int i = 0; i < 10; ++i)
        name += "\xC3\x91"; // ten letters of one byte in the terminal, two in UTF-8
    std::string message;
    for (int i = 0; i < 128; ++i)
        message += "\xC3\xA9";
    ASSERT_EQ(QW_SetUserName(handle, 7, name.c_str()), QW_OK);
    ASSERT_EQ(QW_SetNewsMessage(handle, 256, message.c_str()), QW_OK);
    // The caller's buffers are exactly as long as the functions promise to write.
    std::vector<char> nameBuffer(ondrasil::kUserNameLength + 1, 'x');
    char *namePointer = nameBuffer.data();
    ASSERT_EQ(QW_GetUserName(handle, 7, &namePointer), QW_OK);
    EXPECT_EQ(std::string(nameBuffer.data()), name.substr(0, 10)) << "cut at a whole character";
    std::vector<char> messageBuffer(ondrasil::kMessageLength + 1, 'x');
    char *messagePointer = messageBuffer.data();
    ASSERT_EQ(QW_GetNewsMessage(handle, 256, &messagePointer), QW_OK);
    // 128 bytes are 64 whole letters, half of the message that was stored.
    EXPECT_EQ(std::string(messageBuffer.data()), message.substr(0, 128));
    TextOut whole(ondrasil::kUserNameTextLength + 1);
    ASSERT_EQ(ondrasil::getUserName(handle, 7, whole.pointer, whole.buffer.size()), QW_OK);
    EXPECT_EQ(whole.text(), name) << "the library's own callers get the whole name";
    // One of the four bytes goes to the terminator. The first letter takes two of the other three,
    // and the second does not fit in the one that is left.
    TextOut cut(4);
    ASSERT_EQ(ondrasil::getUserName(handle, 7, cut.pointer, cut.buffer.size()), QW_OK);
    EXPECT_EQ(cut.text(), "\xC3\x91") << "never half a character";
}

TEST_F(EnrolFixture, DoubleByteNamesCarryGlyphsInTheFontOfTheDevice)
{
    // Has to come before the names are written, since the code page decides which bytes a
    // character becomes and whether it counts as double-byte.
    ASSERT_TRUE(ondrasil::setLegacyCodePage("CP936"));
    connectOrFail();
    const char *greek = "\xCE\x91\xCE\x92"; // Alpha Beta: double-byte characters of CP936
    ASSERT_EQ(QW_SetUserName(handle, 5, greek), QW_OK);
    const Bytes first = model([](qwterm::TerminalModel &m) { return m.names.at(5); });
    // Two bytes a character and a terminating zero, within the ten bytes of text.
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 5), (Bytes{0xA6, 0xA1, 0xA6, 0xA2, 0}));
    // The glyphs begin right behind the text field, at byte 10; for single-byte names this area is
    // all zeros.
    EXPECT_FALSE(std::all_of(first.begin() + 10, first.begin() + 74, [](std::uint8_t b) { return b == 0; }));
    TextOut name(ondrasil::kUserNameTextLength + 1);
    ASSERT_EQ(QW_GetUserName(handle, 5, &name.pointer), QW_OK);
    EXPECT_EQ(name.text(), greek);

    QW_SetFontName(handle, "DejaVu Serif");
    ASSERT_EQ(QW_SetUserName(handle, 6, greek), QW_OK);
    const Bytes serif = model([](qwterm::TerminalModel &m) { return m.names.at(6); });
    // Only the part after the text is compared. The text bytes are the same in both records, so a
    // difference here comes from the glyphs.
    EXPECT_NE(Bytes(serif.begin() + 10, serif.end()), Bytes(first.begin() + 10, first.end()))
        << "the next glyphs are drawn in the new face";
    // The font is applied when a name is written: the glyphs are part of the stored record, and
    // changing the face redraws nothing on the terminal.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.names.at(5); }), first) << "stored ones stay";
    // The code page is a setting of the library and not of the handle, so it is put back for code
    // that expects single-byte names.
    ondrasil::setLegacyCodePage("WINDOWS-1252");
}
