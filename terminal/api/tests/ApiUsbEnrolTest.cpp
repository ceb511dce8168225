// The USB-stick enrolment file through the flat functions, without a terminal (handle 0
// uses the default device), and with the layout a terminal's header chooses.

#include "../../transport/tests/LinkTestSupport.h"
#include "ApiTestSupport.h"
#include "EnrolRecords.h"
#include "HexText.h"
#include "UsbEnrolFile.h"
#include "ondrasil/OndrasilText.h"
#include "vemlink/LinkFrames.h"

#include <filesystem>
#include <functional>
#include <string>

using Bytes = std::vector<std::uint8_t>;

namespace {

// An output buffer for functions that take a char **. It is filled with x and closed by a zero, so
// text() finds an end even if a call wrote nothing, and leftovers are visible.
struct TextOut {
    explicit TextOut(std::size_t size = 5000) : buffer(size, 'x'), pointer(buffer.data()) { buffer.back() = 0; }
    std::string text() const { return buffer.data(); }
    // Must stay declared before pointer, because members are initialised in declaration order and
    // pointer takes its address from the buffer.
    std::vector<char> buffer;
    char *pointer;
};

// The numbers start at -1, so a field that a getter did not write stands out in a comparison.
struct Got {
    int32_t enrol = -1, backup = -1, attribute = -1, privilege = -1, value = -1, enabled = -1;
    std::string name;
    Bytes tpl = Bytes(1608, 0);
};

// Reads the next record of the default device through the plain getter. The name is taken over on
// success alone, so after the end g still holds the name of the last record.
int32_t getOne(Got &g)
{
    // One byte more than the longest name text, for the closing zero.
    TextOut name(ondrasil::kUserNameTextLength + 1);
    const int32_t result = QW_USBGetOneEnrollData(0, &g.enrol, &g.backup, &g.privilege, g.tpl.data(), &g.value,
                                                  &g.enabled, &name.pointer);
    if (result == QW_OK)
        g.name = name.text();
    return result;
}

// Each test gets its own folder, but the default device behind handle 0 is shared by all tests of
// a run. A test must therefore not leave an unwritten image behind, since
// ArgumentChecksAndTheImageFlag expects to find none.
class UsbEnrolFile : public ::testing::Test {
protected:
    std::string file(const std::string &name) const { return folder.file(name); }
    static Bytes bytesOf(const std::string &path)
    {
        const std::string text = linktest::readFile(path);
        // Going through unsigned bytes lets tests compare values above 127 with plain numbers.
        return Bytes(text.begin(), text.end());
    }
    // The code page is set outside the fixture, so the test that switches to CP936 would otherwise
    // change how later tests convert names.
    void TearDown() override { ondrasil::setLegacyCodePage("WINDOWS-1252"); }
    linktest::TempFolder folder;
};

} // namespace

// Pins down the size and the first bytes of both layouts, and the rule that writing an image
// releases it.
TEST_F(UsbEnrolFile, OneCardMakesTheFileOfTheLayout)
{
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 500, 11, 1, nullptr, 0x01020304, 1, nullptr), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("card.dat").c_str()), QW_OK);
    const Bytes bytes = bytesOf(file("card.dat"));
    // One record gives 6 + 16 + 36000 + 160000 + 60000 + 210260 bytes. The parts after the record
    // have a fixed size, however few users there are.
    ASSERT_EQ(bytes.size(), 466282u);
    // Numbers are little-endian: 500 is 0x1F4 and stands as F4 1 0 0 at offset 10, and the card
    // value 0x01020304 follows reversed at offset 14.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 22),
              (Bytes{0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0xF4, 1, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("again.dat").c_str()), QW_ERR_NOTHING)
        << "the written image is gone";
    // The refused write must not leave an empty file either.
    EXPECT_FALSE(std::filesystem::exists(file("again.dat")));

    ASSERT_EQ(QW_USBSetOneEnrollData_Color(0, 500, 11, 1, nullptr, 7, 0, nullptr, 0), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile_Color(0, file("colour.dat").c_str(), 2), QW_OK);
    const Bytes colour = bytesOf(file("colour.dat"));
    // The colour layout has 360000 bytes of glyphs where the plain one has 160000, and the last
    // argument 2 of the write goes with a final part of 1136940 bytes.
    EXPECT_EQ(colour.size(), 6u + 16 + 36000 + 360000 + 60000 + 1136940);
    // Offset 6 is the first byte of the first record; the enabled card above had 1 there.
    EXPECT_EQ(colour[6], 2) << "a disabled record";
}

// The records are added as card, template, backup number 10, template, and come back grouped:
// templates first, then 10, then 11. Callers cannot count on getting them in the order they were
// added.
TEST_F(UsbEnrolFile, RecordsComeBackTemplatesFirst)
{
    const Bytes tpl = linktest::patternBytes(1608, 5);
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 31, 11, 0, nullptr, 777, 1, "Carla"), QW_OK);
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 30, 2, 1, tpl.data(), 0, 1, "Bruno"), QW_OK);
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 32, 10, 1, nullptr, 4321, 0, nullptr), QW_OK);
    // This record is given no name, yet it must come back with the one set for enrol number 31
    // above: a name belongs to the user, not to the single record.
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 31, 6, 0, tpl.data(), 0, 1, nullptr), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("four.dat").c_str()), QW_OK);

    ASSERT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("four.dat").c_str()), QW_OK);
    int32_t count = 0;
    EXPECT_EQ(QW_USBReadAllEnrollDataCount(0, &count), QW_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(QW_USBReadAllEnrollDataCount(0, nullptr), QW_ERR_ARGUMENT);
    struct Row {
        int32_t enrol, backup, privilege, value, enabled;
        std::string name;
        // The defaulted comparison covers all fields, and the rows are built by position, so the
        // field order must match the lists below.
        bool operator==(const Row &) const = default;
    };
    std::vector<Row> rows;
    Got g;
    std::vector<Bytes> templates;
    // Reading past the last record is what ends the loop, and it also releases the image, which
    // the count of 0 at the end shows.
    while (getOne(g) == QW_OK) {
        rows.push_back({g.enrol, g.backup, g.privilege, g.value, g.enabled, g.name});
        // Backup numbers below 10 are templates; for the others g.tpl would still hold the bytes
        // of an earlier record.
        if (g.backup < 10)
            templates.push_back(g.tpl);
    }
    const std::vector<Row> expected = {{30, 2, 1, 0, 1, "Bruno"},
                                       {31, 6, 0, 0, 1, "Carla"},
                                       {32, 10, 1, 4321, 0, ""},
                                       {31, 11, 0, 777, 1, "Carla"}};
    EXPECT_EQ(rows, expected);
    ASSERT_EQ(templates.size(), 2u);
    // The first 8 bytes of a template are rewritten on the way into the file, so the comparison
    // starts after them.
    EXPECT_TRUE(std::equal(templates[0].begin() + 8, templates[0].end(), tpl.begin() + 8))
        << "the template as the caller gave it, its head set";
    EXPECT_EQ(getOne(g), QW_ERR_NO_MORE) << "again the end";
    EXPECT_EQ(QW_USBReadAllEnrollDataCount(0, &count), QW_OK);
    EXPECT_EQ(count, 0) << "the image was released";
}

// Templates and card values can also pass as text, and the _1 functions carry an attribute as
// well. The three records are read back in the order they were added, since the template comes
// first anyway.
TEST_F(UsbEnrolFile, TextFormsAndTheAttribute)
{
    const Bytes tpl = linktest::patternBytes(1608, 8);
    const std::string hex = ondrasil::bytesToHexText(tpl.data(), tpl.size());
    ASSERT_EQ(QW_USBSetOneEnrollDataWithString_1(0, 40, 0, 2, 1, hex.c_str(), 1, "Dora"), QW_OK);
    // 3000000000 does not fit a signed 32-bit number, so it wraps: 3000000000 - 4294967296 =
    // -1294967296, the text expected below.
    ASSERT_EQ(QW_USBSetOneEnrollDataWithString_1(0, 41, 11, 1, 0, "3000000000", 1, "Eloy"), QW_OK);
    // The form without an attribute makes no user record, which is why the getter later has no
    // attribute to report for enrol number 42.
    ASSERT_EQ(QW_USBSetOneEnrollDataWithString(0, 42, 11, 0, "12", 1, nullptr), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("text.dat").c_str()), QW_OK);
    ASSERT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("text.dat").c_str()), QW_OK);

    int32_t enrol, backup, attribute, privilege, enabled;
    TextOut text, name(ondrasil::kUserNameTextLength + 1);
    attribute = -1;
    ASSERT_EQ(QW_USBGetOneEnrollDataWithString_1(0, &enrol, &backup, &attribute, &privilege, &text.pointer,
                                                 &enabled, &name.pointer),
              QW_OK);
    EXPECT_EQ(enrol, 40);
    EXPECT_EQ(attribute, 2);
    EXPECT_EQ(name.text(), "Dora");
    // Each byte takes two hex digits and a separator, with none after the last: 1608 * 3 - 1 =
    // 4823.
    EXPECT_EQ(text.text().size(), 4823u);
    // The 8 rewritten bytes at the head take 8 * 3 = 24 characters.
    EXPECT_EQ(text.text().substr(24), hex.substr(24)) << "all but the head as given";
    ASSERT_EQ(QW_USBGetOneEnrollDataWithString_1(0, &enrol, &backup, &attribute, &privilege, &text.pointer,
                                                 &enabled, &name.pointer),
              QW_OK);
    EXPECT_EQ(text.text(), "-1294967296") << "card values as the signed decimal text";
    EXPECT_EQ(attribute, 1);
    // A value no record holds, so it can be seen whether the getter touched it.
    attribute = 77;
    ASSERT_EQ(QW_USBGetOneEnrollDataWithString_1(0, &enrol, &backup, &attribute, &privilege, &text.pointer,
                                                 &enabled, &name.pointer),
              QW_OK);
    EXPECT_EQ(attribute, 77) << "a user without a user record keeps the caller's value";
    EXPECT_EQ(text.text(), "12");
    // All three records are consumed by now, so getting the argument error here shows that
    // arguments are checked before the end of the records.
    EXPECT_EQ(QW_USBGetOneEnrollDataWithString(0, &enrol, nullptr, &privilege, &text.pointer, &enabled,
                                               &name.pointer),
              QW_ERR_ARGUMENT)
        << "the backup number out-parameter is required";
    EXPECT_EQ(QW_USBGetOneEnrollData(0, &enrol, &backup, &privilege, nullptr, nullptr, &enabled, nullptr),
              QW_ERR_ARGUMENT)
        << "the name out-parameter is required";

    // Loading the file again puts the reading position back at the first record. The C++ function
    // below delivers text, value and attribute together in one record.
    ASSERT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("text.dat").c_str()), QW_OK);
    ondrasil::UsbEnrollRecord record;
    ASSERT_EQ(ondrasil::usbGetOneEnrollData(0, record, nullptr), QW_OK);
    EXPECT_EQ(record.name, "Dora");
    EXPECT_EQ(record.text.size(), 4823u);
    EXPECT_EQ(record.attribute, 2);
    ASSERT_EQ(ondrasil::usbGetOneEnrollData(0, record, nullptr), QW_OK);
    EXPECT_EQ(record.enrolNumber, 41);
    EXPECT_EQ(record.value, -1294967296);
}

// The order of the calls matters: the first two fail on their numbers and start no image, while
// the later ones fail on missing data after the image was started.
TEST_F(UsbEnrolFile, ArgumentChecksAndTheImageFlag)
{
    // Backup numbers end at 11, and the privilege in the next call may be 0 or 1.
    EXPECT_EQ(QW_USBSetOneEnrollData(0, 1, 12, 0, nullptr, 0, 1, nullptr), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_USBSetOneEnrollData(0, 1, 11, 2, nullptr, 0, 1, nullptr), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("none.dat").c_str()), QW_ERR_NOTHING)
        << "nothing added: no image";
    EXPECT_EQ(QW_USBSetOneEnrollData(0, 1, 3, 0, nullptr, 0, 1, nullptr), QW_ERR_ARGUMENT) << "a template needs it";
    EXPECT_EQ(QW_USBSetOneEnrollDataWithString(0, 1, 11, 0, nullptr, 1, nullptr), QW_ERR_ARGUMENT);
    // A null path is refused without giving up the image, so the write after it still succeeds.
    EXPECT_EQ(QW_USBWriteAllEnrollDataToFile(0, nullptr), QW_ERR_ARGUMENT);
    EXPECT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("none.dat").c_str()), QW_OK)
        << "a set call that passed the first checks started the image";
    // No partly written file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(file("none.dat.part")));
}

// The device holds either a loaded file to read from or a new image to write. Starting one
// replaces the other, and each kind of call sees nothing of the wrong kind.
TEST_F(UsbEnrolFile, LoadedFilesAreReadNotWritten)
{
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 1, 11, 0, nullptr, 5, 1, nullptr), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("one.dat").c_str()), QW_OK);
    ASSERT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("one.dat").c_str()), QW_OK);
    // A loaded file cannot be written out again; the write reports that there is nothing.
    EXPECT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("copy.dat").c_str()), QW_ERR_NOTHING);
    // A set call starts a new image and the loaded file is gone.
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 2, 11, 0, nullptr, 6, 1, nullptr), QW_OK);
    Got g;
    EXPECT_EQ(getOne(g), QW_ERR_NO_MORE);
    EXPECT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("two.dat").c_str()), QW_OK)
        << "the new image survives a get past the end";
    // Reading the file back proves that record 2 alone went into the new image and nothing of the
    // loaded one.
    ASSERT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("two.dat").c_str()), QW_OK);
    ASSERT_EQ(getOne(g), QW_OK);
    EXPECT_EQ(g.enrol, 2);
}

// Each way a load can fail has its own code: a cut file, a missing one and an empty one. After the
// cut file the device must also hold no records.
TEST_F(UsbEnrolFile, ShortAndMissingFiles)
{
    ASSERT_EQ(QW_USBSetOneEnrollData(0, 1, 11, 0, nullptr, 5, 1, nullptr), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("one.dat").c_str()), QW_OK);
    // Cuts the file to 256021 bytes, one byte before the end of the 60000 bytes that hold the
    // names.
    std::filesystem::resize_file(file("one.dat"), 6 + 16 + 36000 + 160000 + 60000 - 1);
    EXPECT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("one.dat").c_str()), QW_ERR_TRANSFER);
    // Starts at -1, so the 0 below must come from the call.
    int32_t count = -1;
    EXPECT_EQ(QW_USBReadAllEnrollDataCount(0, &count), QW_OK);
    EXPECT_EQ(count, 0);
    Got g;
    EXPECT_EQ(getOne(g), QW_ERR_NO_MORE);
    EXPECT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("missing.dat").c_str()), QW_ERR_ARGUMENT);
    linktest::writeFile(file("empty.dat"), "");
    EXPECT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("empty.dat").c_str()), QW_ERR_MEMORY);
}

// A directory gets the fixed file name, a path without an extension gets .dat, and a path with one
// is used as given. Paths that are too short, too long or null resolve to nothing.
TEST_F(UsbEnrolFile, PathsLeadToTheStickFile)
{
    // The directory must exist before the cases run, because that is what separates "stick" from
    // "nothing", which gets an extension.
    std::filesystem::create_directories(file("stick"));
    struct Case {
        std::string given;
        std::optional<std::string> resolved;
    };
    // The length limit applies to the path as given: 249 characters are refused, while 248 pass
    // and may grow to 252 with the extension.
    const std::string longPath(249, 'a');
    const Case cases[] = {
        {file("stick"), file("stick/AFP_001.DAT")},
        {file("stick/"), file("stick/AFP_001.DAT")},
        {file("nothing"), file("nothing.dat")},
        {file("given.bin"), file("given.bin")},
        {"ab", std::nullopt},
        {longPath, std::nullopt},
        {std::string(248, 'b') , std::string(248, 'b') + ".dat"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ondrasil::resolveEnrolFilePath(c.given.c_str()), c.resolved) << c.given;
    EXPECT_EQ(ondrasil::resolveEnrolFilePath(nullptr), std::nullopt);

    ASSERT_EQ(QW_USBSetOneEnrollData(0, 1, 11, 0, nullptr, 5, 1, nullptr), QW_OK);
    // Writing and reading resolve the path in the same way, so the directory alone is enough for
    // both.
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("stick").c_str()), QW_OK);
    EXPECT_TRUE(std::filesystem::exists(file("stick/AFP_001.DAT")));
    EXPECT_EQ(QW_USBReadAllEnrollDataFromFile(0, file("stick").c_str()), QW_OK);
    EXPECT_EQ(QW_USBReadAllEnrollDataFromFile(0, "ab"), QW_ERR_ARGUMENT);
}

// In a double-byte code page each distinct character is drawn once into a glyph table, and the
// names refer to it by index.
TEST_F(UsbEnrolFile, DoubleByteNamesShareGlyphsInTheFile)
{
    ASSERT_TRUE(ondrasil::setLegacyCodePage("CP936"));
    // Alpha Beta and Beta Gamma: Beta is drawn once.
    ASSERT_EQ(QW_USBSetOneEnrollData_Color(0, 1, 11, 0, nullptr, 1, 1, "\xCE\x91\xCE\x92", 0), QW_OK);
    ASSERT_EQ(QW_USBSetOneEnrollData_Color(0, 2, 11, 0, nullptr, 2, 1, "\xCE\x92\xCE\x93", 0), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile_Color(0, file("greek.dat").c_str(), 0), QW_OK);
    const Bytes bytes = bytesOf(file("greek.dat"));
    // The offsets follow the order of the file: 6 bytes of head and two records of 16, then 36000
    // bytes, then 360000 bytes of glyphs, then the names.
    const std::size_t users = 6 + 32, glyphs = users + 36000, names = glyphs + 360000;
    // A name entry has 20 bytes: ten of code page text, then little-endian 16-bit glyph indexes
    // from offset 10. The first name uses glyphs 0 and 1, the second 1 and 2, so index 1 is the
    // shared Beta.
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(names), bytes.begin() + static_cast<long>(names + 40)),
              (Bytes{0xA6, 0xA1, 0xA6, 0xA2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                     0xA6, 0xA2, 0xA6, 0xA3, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    // A glyph takes 72 bytes, and the three letters in use fill glyphs 0 to 2, which makes 3 the
    // first unused one.
    auto glyph = [&](int n) {
        return Bytes(bytes.begin() + static_cast<long>(glyphs + 72 * n),
                     bytes.begin() + static_cast<long>(glyphs + 72 * (n + 1)));
    };
    EXPECT_NE(glyph(0), glyph(1));
    EXPECT_NE(glyph(1), Bytes(72, 0)) << "Beta has ink";
    EXPECT_EQ(glyph(3), Bytes(72, 0xFF)) << "unused glyphs stay as a new image has them";

    ASSERT_EQ(QW_USBReadAllEnrollDataFromFile_Color(0, file("greek.dat").c_str()), QW_OK);
    int32_t enrol, backup, privilege, value, enabled;
    TextOut name(ondrasil::kUserNameTextLength + 1);
    ASSERT_EQ(QW_USBGetOneEnrollData_Color(0, &enrol, &backup, &privilege, nullptr, &value, &enabled, &name.pointer,
                                           0),
              QW_OK);
    EXPECT_EQ(name.text(), "\xCE\x91\xCE\x92");
}

// Here the terminal's header, not the caller, chooses the layout. The test stands outside the
// fixture, so it sets the timings, connects and disconnects by itself.
TEST(UsbEnrolByTerminal, LargeLayoutTerminalsGetColourFiles)
{
    apitest::quickTimings();
    linktest::TempFolder folder;
    qwterm::Emulator emulator;
    // Has to be in the model before the connection is made, since the layout used for the handle
    // goes by this header.
    emulator.withModel([](qwterm::TerminalModel &m) { vemlink::putU16(m.deviceHeader.data() + 12, 0x0102); });
    const auto port = emulator.listenTcp();
    const int32_t handle = QW_ConnectNet(1, "127.0.0.1", port, 5000, 0, 0);
    ASSERT_GE(handle, 1);
    ASSERT_EQ(QW_USBSetOneEnrollData_1(handle, 9, 11, 1, 0, nullptr, 3, 1, "Ines"), QW_OK);
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile_Color(handle, folder.file("t.dat").c_str(), 0), QW_OK);
    // The write passes 0 as its last argument, and the final part has 457620 bytes instead of the
    // 1136940 that came with 2 on the default device.
    EXPECT_EQ(std::filesystem::file_size(folder.file("t.dat")), 6u + 16 + 36000 + 360000 + 60000 + 457620);
    ASSERT_EQ(QW_USBReadAllEnrollDataFromFile_Color(handle, folder.file("t.dat").c_str()), QW_OK);
    int32_t enrol, backup, attribute = -1, privilege, value, enabled;
    std::vector<char> name(ondrasil::kUserNameTextLength + 1);
    char *pointer = name.data();
    ASSERT_EQ(QW_USBGetOneEnrollData_1(handle, &enrol, &backup, &attribute, &privilege, nullptr, &value, &enabled,
                                       &pointer),
              QW_OK);
    EXPECT_STREQ(name.data(), "Ines");
    EXPECT_EQ(attribute, 1);
    QW_DisConnect(handle);
}

// A host copies a stick record by record through the plain C getters: each name comes back
// whole in UTF-8 (ten letters of the terminal's code page take up to twenty bytes or more),
// in a buffer of exactly QW_USB_NAME_SIZE bytes.
TEST_F(UsbEnrolFile, EveryGetterGivesTheWholeNameInUtf8)
{
    // The literals are split after \x91 and \xB1 because a hex escape takes in every hex digit
    // that follows, and the letters a and e are hex digits. The second name is the hardest case:
    // ten letters are ten bytes in WINDOWS-1252 but twenty in UTF-8.
    const std::vector<std::string> names = {"Jos\xC3\xA9 \xC3\x91" "a\xC3\xB1" "ez",
                                            "\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91",
                                            "Ana"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int32_t enrol = 70 + static_cast<int32_t>(i);
        ASSERT_EQ(QW_USBSetOneEnrollData(0, enrol, 11, 0, nullptr, 1000 + enrol, 1, names[i].c_str()), QW_OK);
    }
    // Writing releases the plain image, so the records added next go into a fresh one for the
    // colour file.
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile(0, file("plain.dat").c_str()), QW_OK);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int32_t enrol = 70 + static_cast<int32_t>(i);
        ASSERT_EQ(QW_USBSetOneEnrollData_Color(0, enrol, 11, 0, nullptr, 1000 + enrol, 1, names[i].c_str(), 0), QW_OK);
    }
    ASSERT_EQ(QW_USBWriteAllEnrollDataToFile_Color(0, file("colour.dat").c_str(), 0), QW_OK);

    using Getter = std::function<int32_t(char **name)>;
    // All getters below write into these same variables; the test looks at the names alone.
    int32_t enrol, backup, attribute, privilege, value, enabled;
    TextOut text;
    struct Case {
        const char *getter;
        bool colour;
        Getter get;
    };
    const Case cases[] = {
        {"QW_USBGetOneEnrollData", false,
         [&](char **n) { return QW_USBGetOneEnrollData(0, &enrol, &backup, &privilege, nullptr, &value, &enabled, n); }},
        {"QW_USBGetOneEnrollDataWithString", false,
         [&](char **n) { return QW_USBGetOneEnrollDataWithString(0, &enrol, &backup, &privilege, &text.pointer, &enabled, n); }},
        {"QW_USBGetOneEnrollData_1", false,
         [&](char **n) {
             return QW_USBGetOneEnrollData_1(0, &enrol, &backup, &attribute, &privilege, nullptr, &value, &enabled, n);
         }},
        {"QW_USBGetOneEnrollDataWithString_1", false,
         [&](char **n) {
             return QW_USBGetOneEnrollDataWithString_1(0, &enrol, &backup, &attribute, &privilege, &text.pointer,
                                                       &enabled, n);
         }},
        {"QW_USBGetOneEnrollData_Color", true,
         [&](char **n) {
             return QW_USBGetOneEnrollData_Color(0, &enrol, &backup, &privilege, nullptr, &value, &enabled, n, 0);
         }},
        {"QW_USBGetOneEnrollDataWithString_Color", true,
         [&](char **n) {
             return QW_USBGetOneEnrollDataWithString_Color(0, &enrol, &backup, &privilege, &text.pointer, &enabled, n, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.getter);
        // The previous getter read to the end and thereby released the image, so every case loads
        // its file again, in the layout its getter belongs to.
        ASSERT_EQ(c.colour ? QW_USBReadAllEnrollDataFromFile_Color(0, file("colour.dat").c_str())
                           : QW_USBReadAllEnrollDataFromFile(0, file("plain.dat").c_str()),
                  QW_OK);
        std::vector<std::string> got;
        for (;;) {
            // The buffer has no zero of its own, so the end of the name must be written by the
            // getter.
            std::vector<char> name(QW_USB_NAME_SIZE, 'x'); // exactly as long as promised
            char *pointer = name.data();
            const int32_t result = c.get(&pointer);
            // Any failure ends the loop, but only the end of the records counts as a proper one.
            if (result != QW_OK) {
                EXPECT_EQ(result, QW_ERR_NO_MORE);
                break;
            }
            got.emplace_back(name.data());
        }
        // Comparing the whole list checks the number and order of the records as well as each
        // name.
        EXPECT_EQ(got, names);
    }
}
