// The QW-family object against the emulated terminal over loopback: users, names, cards
// and templates as the programs read and write them.

#include "TONDRASIL.h"

#include "QwTestTerminal.h"
#include "ondrasil/ondrasil.h"
#include "qwterm/Emulator.h"

#include <QStringList>

#include <QTemporaryDir>

#include <functional>
#include <string>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

constexpr int kMachine = 7;
// Slot numbers choose what an enrolment holds: the tests put templates in slots 0 to 9, a password
// in 10 and a card number in 11, and expect -5 for 12.
constexpr int kCardSlot = 11;

// A template as hex text the way the library hands it out: 1608 bytes, two digits and a
// blank each, the last blank dropped.
QString templateText(int seed)
{
    // The bytes step by 7 from the seed, so seed 1 starts "01 08 0f". Two different seeds below
    // 256 differ at every byte, so a template read from the wrong slot cannot pass for the right
    // one.
    QStringList bytes;
    for (int i = 0; i < 1608; ++i)
        bytes << QStringLiteral("%1").arg((i * 7 + seed) & 0xFF, 2, 16, QLatin1Char('0'));
    return bytes.join(' ');
}

// The part of a template that comes back as written: the first eight bytes are the
// record's own header on the way back.
QString templateBody(const QString &text)
{
    // Each byte takes three characters, two digits and a blank, so the cut falls at character 24,
    // on the first digit of the ninth byte.
    return text.mid(8 * 3);
}

// Gives each test its own emulated terminal and an object already connected to it. Tests prepare
// or inspect the terminal's state through model() and otherwise go through the object's calls.
class TONDRASILTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qwtest::quickTimings();
        qwtest::usualTerminal(emulator, kMachine);
        port = emulator.listenTcp();
        // The emulator must be listening before the object connects, and the port it returns is
        // kept so that a test can connect again. A fatal failure here keeps the test body from
        // running.
        ASSERT_NE(port, 0);
        ASSERT_EQ(tqw.CONNECTNET(kMachine, QStringLiteral("127.0.0.1"), port, 500, 0, 0), 1);
    }

    // Hands the callable to the emulator and passes its result back. The plain auto return type
    // yields a value, so a callable that returns a reference gives the test a copy.
    template <typename F>
    auto model(F &&f)
    {
        return emulator.withModel(std::forward<F>(f));
    }

    // One row of the terminal's user list. The defaulted comparison lets whole lists be compared
    // in one expectation, order included.
    struct UserId {
        int enrol = 0, backup = 0, privilege = 0, enabled = 0;
        bool operator==(const UserId &) const = default;
    };

    // Loads the list with READALLUSERID, then steps through it with GETALLUSERID until that stops
    // returning 1. A failed load and a terminal without users both give an empty list, so tests
    // that need the difference check the code of READALLUSERID themselves.
    std::vector<UserId> userIds()
    {
        std::vector<UserId> list;
        if (tqw.READALLUSERID() != 1)
            return list;
        UserId u;
        while (tqw.GETALLUSERID(u.enrol, u.backup, u.privilege, u.enabled) == 1)
            list.push_back(u);
        return list;
    }

    // Declared before the object, so it is destroyed after it: the terminal is still there while
    // the object is torn down.
    qwterm::Emulator emulator;
    std::uint16_t port = 0;
    TONDRASIL tqw;
};

} // namespace

TEST_F(TONDRASILTest, ReadsUsersWithNamesAndCards)
{
    model([](qwterm::TerminalModel &m) {
        m.addValueEnrolment(15, kCardSlot, 0, 1234567);
        m.addValueEnrolment(20, kCardSlot, 1, 42);
        m.addValueEnrolment(31, 10, 0, 9999); // a password, no card
        const std::string ana = "ANA PEREZ";
        m.names[15].assign(ana.begin(), ana.end());
        // The name has nine characters, and resizing to ten adds the zero that ends it. The
        // expected name below has no trace of that zero.
        m.names[15].resize(10, 0);
    });
    const std::vector<UserId> ids = userIds();
    EXPECT_EQ(ids, (std::vector<UserId>{{15, 11, 0, 1}, {20, 11, 1, 1}, {31, 10, 0, 1}}));

    // A user without the wanted enrolment gives -6 and must leave the caller's text alone, which
    // is why user 31 expects the starting value back.
    struct Expected {
        int user;
        QString name;
        int cardResult;
        QString card;
    };
    const Expected table[] = {
        {15, QStringLiteral("ANA PEREZ"), 1, QStringLiteral("1234567")},
        {20, QString(), 1, QStringLiteral("42")}, // no name on the terminal: read as empty
        {31, QString(), -6, QStringLiteral("untouched")},
    };
    for (const Expected &e : table) {
        // Starting from a marker text tells an empty name that was written from one that was never
        // touched. User 20 must come back empty, not as the marker.
        QString name = QStringLiteral("untouched");
        EXPECT_EQ(tqw.GETUSERNAME(e.user, name), 1) << e.user;
        EXPECT_EQ(name, e.name) << e.user;
        QString card = QStringLiteral("untouched");
        int privilege = -1;
        EXPECT_EQ(tqw.GETENROLLDATAWITHSTRING(e.user, kCardSlot, privilege, card), e.cardResult) << e.user;
        EXPECT_EQ(card, e.card) << e.user;
    }
    // userIds() has already read the list to its end, and the name and card calls in between must
    // not rewind it.
    int u = 0, b = 0, p = 0, en = 0;
    EXPECT_EQ(tqw.GETALLUSERID(u, b, p, en), -7) << "past the end of the list";
}

// With nothing to list, the load itself reports -8, and stepping afterwards gives the same -7 as
// the end of a list.
TEST_F(TONDRASILTest, TerminalWithoutUsers)
{
    EXPECT_EQ(tqw.READALLUSERID(), -8);
    int u = 0, b = 0, p = 0, en = 0;
    EXPECT_EQ(tqw.GETALLUSERID(u, b, p, en), -7);
}

TEST_F(TONDRASILTest, TemplatesBySlot)
{
    const QString first = templateText(1);
    const QString fourth = templateText(4);
    ASSERT_EQ(tqw.PUTENROLLDATAWITHSTRING(8, 0, 0, first), 1);
    ASSERT_EQ(tqw.PUTENROLLDATAWITHSTRING(8, 3, 1, fourth), 1);
    // Both templates are written before the one save, and the slots are read only after it.
    ASSERT_EQ(tqw.SAVEENROLLDATA(), 1);

    // Goes through all ten template slots, so a template that lands in a neighbouring slot is
    // noticed as well as a missing one. Slots 0 and 3 carry different privileges to show that the
    // privilege is kept for each enrolment, not for each user.
    for (int slot = 0; slot <= 9; ++slot) {
        QString text = QStringLiteral("untouched");
        int privilege = -1;
        const int result = tqw.GETENROLLDATAWITHSTRING(8, slot, privilege, text);
        if (slot == 0 || slot == 3) {
            ASSERT_EQ(result, 1) << slot;
            // 1608 bytes at three characters each, less the last blank, make 4823.
            EXPECT_EQ(text.size(), 4823) << slot;
            EXPECT_EQ(templateBody(text), templateBody(slot == 0 ? first : fourth)) << slot;
            EXPECT_EQ(privilege, slot == 0 ? 0 : 1) << slot;
        } else {
            EXPECT_EQ(result, -6) << "no template in slot " << slot;
            EXPECT_EQ(text, "untouched") << slot;
            EXPECT_EQ(privilege, -1) << slot;
        }
    }
    QString text;
    int privilege = 0;
    EXPECT_EQ(tqw.GETENROLLDATAWITHSTRING(8, 12, privilege, text), -5) << "no slot 12";
}

TEST_F(TONDRASILTest, WritesAUserWithCardNameAndTemplate)
{
    // The result code and the question whether the data is on the terminal are checked apart: -12,
    // for content that is already there, is not 1 but still counts as stored.
    struct Write {
        const char *what;
        int slot;
        QString text;
        int result;
        bool stored;
    };
    // The rows build on each other and must stay in this order: each repeat gets -12 only because
    // the row before it wrote the same content. They leave user 40 with card 555 and the template
    // of seed 9.
    const Write writes[] = {
        {"card", kCardSlot, QStringLiteral("987654"), 1, true},
        {"the same card again", kCardSlot, QStringLiteral("987654"), -12, true},
        {"another card", kCardSlot, QStringLiteral("555"), 1, true},
        {"template", 2, templateText(9), 1, true},
        {"the same template again", 2, templateText(9), -12, true},
        {"slot out of range", 12, QStringLiteral("1"), -5, false},
    };
    for (const Write &w : writes) {
        const int result = tqw.PUTENROLLDATAWITHSTRING(40, w.slot, 0, w.text);
        EXPECT_EQ(result, w.result) << w.what;
        EXPECT_EQ(TONDRASIL::isStored(result), w.stored) << w.what;
    }

    // Set only now, because the writes above have to be accepted. The refused user 41 must then be
    // missing from the user lists below.
    model([](qwterm::TerminalModel &m) { m.enrolmentRefusal = 1; });
    const int refused = tqw.PUTENROLLDATAWITHSTRING(41, kCardSlot, 0, QStringLiteral("77"));
    EXPECT_EQ(refused, -11);
    EXPECT_FALSE(TONDRASIL::isStored(refused));

    EXPECT_EQ(tqw.SETUSERNAME(40, QStringLiteral("Núñez")), 1);
    // Disabling names a user and a slot, so the card goes to 0 in the list below while the
    // template in slot 2 stays enabled.
    EXPECT_EQ(tqw.ENABLEUSER(40, kCardSlot, 0), 1);
    EXPECT_EQ(tqw.SAVEENROLLDATA(), 1);

    QString name;
    EXPECT_EQ(tqw.GETUSERNAME(40, name), 1);
    EXPECT_EQ(name, QStringLiteral("Núñez")) << "a name of the terminal's code page comes back as written";
    QString card;
    int privilege = -1;
    EXPECT_EQ(tqw.GETENROLLDATAWITHSTRING(40, kCardSlot, privilege, card), 1);
    EXPECT_EQ(card, "555");
    // The card was written first, yet slot 2 is expected before slot 11, so the list does not
    // follow the order of writing.
    EXPECT_EQ(userIds(), (std::vector<UserId>{{40, 2, 0, 1}, {40, 11, 0, 0}})) << "the card disabled";
    EXPECT_EQ(tqw.ENABLEUSER(40, kCardSlot, 1), 1);
    EXPECT_EQ(userIds(), (std::vector<UserId>{{40, 2, 0, 1}, {40, 11, 0, 1}}));
    EXPECT_EQ(tqw.ENABLEUSER(99, kCardSlot, 1), -6) << "no such user";
    // Counts the single SAVEENROLLDATA above; the later ENABLEUSER calls add no save of their own.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.saves; }), 1);
}

TEST_F(TONDRASILTest, DeletesEnrolmentsSlotBySlot)
{
    model([](qwterm::TerminalModel &m) {
        m.addValueEnrolment(50, kCardSlot, 0, 12);
        m.addValueEnrolment(50, 10, 0, 1234);
    });
    struct Delete {
        int slot;
        int result;
    };
    // Order matters: the second delete of the card slot gets -6 because the first one removed it.
    // An empty slot gives -6 and a slot number out of range gives -5.
    for (const Delete &d : {Delete{kCardSlot, 1}, Delete{kCardSlot, -6}, Delete{0, -6}, Delete{12, -5}})
        EXPECT_EQ(tqw.DELETEENROLLDATA(50, d.slot), d.result) << d.slot;
    EXPECT_EQ(userIds(), (std::vector<UserId>{{50, 10, 0, 1}}));
    EXPECT_EQ(tqw.DELETEENROLLDATA(50, 10), 1);
    // Deleting the last enrolment removes the user from the list too, so the terminal answers as
    // one that never had users.
    EXPECT_EQ(tqw.READALLUSERID(), -8);
}

TEST_F(TONDRASILTest, CallsOfADisconnectedObjectReachNothing)
{
    // The user exists on the terminal, so a result of 0 below comes from the missing connection
    // and not from missing data.
    model([](qwterm::TerminalModel &m) { m.addValueEnrolment(60, kCardSlot, 0, 5); });
    tqw.DISCONNECT();
    // Cleared after the disconnect, so that traffic from the fixture's connection is not counted
    // in the check at the end.
    emulator.clearLog();
    TONDRASIL neverConnected;
    // An object that was connected once and one that never was must behave alike.
    for (TONDRASIL *object : {&tqw, &neverConnected}) {
        int u = -1, b = -1, p = -1, en = -1;
        QString text = QStringLiteral("untouched");
        // The lambdas capture by reference, so they work on this round's object and marker values,
        // which are checked once all of the calls have run.
        const std::pair<const char *, std::function<int()>> calls[] = {
            {"READALLUSERID", [&] { return object->READALLUSERID(); }},
            {"GETALLUSERID", [&] { return object->GETALLUSERID(u, b, p, en); }},
            {"GETUSERNAME", [&] { return object->GETUSERNAME(60, text); }},
            {"SETUSERNAME", [&] { return object->SETUSERNAME(60, QStringLiteral("X")); }},
            {"GETENROLLDATAWITHSTRING", [&] { return object->GETENROLLDATAWITHSTRING(60, kCardSlot, p, text); }},
            {"PUTENROLLDATAWITHSTRING", [&] { return object->PUTENROLLDATAWITHSTRING(60, kCardSlot, 0, "9"); }},
            {"ENABLEUSER", [&] { return object->ENABLEUSER(60, kCardSlot, 0); }},
            {"DELETEENROLLDATA", [&] { return object->DELETEENROLLDATA(60, kCardSlot); }},
        };
        for (const auto &[name, call] : calls)
            EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(text, "untouched");
        EXPECT_EQ(u, -1);
        EXPECT_EQ(p, -1);
    }
    EXPECT_TRUE(emulator.headers().empty()) << "nothing reached the terminal";
    // The enrolment is still there, so the delete call did not take effect either.
    EXPECT_EQ(model([](qwterm::TerminalModel &m) { return m.enrolments.size(); }), 1u);
}

TEST_F(TONDRASILTest, OffersTheWholeCommandSetUnderItsNames)
{
    model([](qwterm::TerminalModel &m) {
        m.deviceHeader[13] = 1; // a terminal with a door and time zones
        m.addManagement(11, 22, 3, 4, 2023, 5, 6, 7, 8);
    });
    // The fixture connected before the device header was changed, so the object connects again to
    // meet the terminal as it is now.
    tqw.DISCONNECT();
    ASSERT_EQ(tqw.CONNECTNET(kMachine, QStringLiteral("127.0.0.1"), port, 500, 0, 0), 1);

    // Clock as numbers.
    EXPECT_EQ(tqw.SETDEVICETIME_1(2025, 6, 7, 8, 9, 10, 6), 1);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0, w = 0;
    EXPECT_EQ(tqw.GETDEVICETIME_1(y, mo, d, h, mi, se, w), 1);
    // Year to second are all different numbers, so two swapped fields would fail the comparison.
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, se, w}), std::vector<int>({2025, 6, 7, 8, 9, 10, 6}));

    // Bells, per-user values, adjustment record and real-time settings.
    QByteArray bells(72, '\0');
    // One byte that is not zero at the front shows in the text form as "07 00", which checks both
    // the byte order and the blank between bytes.
    bells[0] = 7;
    EXPECT_EQ(tqw.SETBELLTIME(2, bells), 1);
    int count = 0;
    QString bellText;
    EXPECT_EQ(tqw.GETBELLTIMEWITHSTRING(count, bellText), 1);
    EXPECT_TRUE(bellText.startsWith(QStringLiteral("07 00")));
    // User 5 has no enrolment here, and these values are accepted all the same. All three are
    // written before any is read, so one overwriting another would show.
    EXPECT_EQ(tqw.SETVERIFYMODE(5, 3), 1);
    EXPECT_EQ(tqw.SETUSERNEWSID(5, 9), 1);
    EXPECT_EQ(tqw.SETACCESSTIME(5, 44), 1);
    int mode = 0, news = 0, access = 0;
    EXPECT_EQ(tqw.GETVERIFYMODE(5, mode), 1);
    EXPECT_EQ(tqw.GETUSERNEWSID(5, news), 1);
    EXPECT_EQ(tqw.GETACCESSTIME(5, access), 1);
    EXPECT_EQ(std::vector<int>({mode, news, access}), std::vector<int>({3, 9, 44}));
    const std::array<int, 10> adjust = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::array<int, 10> adjusted{};
    EXPECT_EQ(tqw.SETADJUSTINFO(adjust), 1);
    EXPECT_EQ(tqw.GETADJUSTINFO(adjusted), 1);
    EXPECT_EQ(adjusted, adjust);
    std::array<std::uint32_t, 4> words{};
    EXPECT_EQ(tqw.SETREALTIMEINFO({1, 2, 3, 4}), 1);
    EXPECT_EQ(tqw.GETREALTIMEINFO(words), 1);
    EXPECT_EQ(words[2], 3u);

    // Management log.
    EXPECT_EQ(tqw.LOADSUPERLOGDATA(0), 1);
    int first = 0, second = 0, third = 0, fourth = 0;
    double date = 0;
    EXPECT_EQ(tqw.GETSUPERLOGDATA(first, second, third, fourth, date), 1);
    EXPECT_EQ(std::vector<int>({first, second, third, fourth}), std::vector<int>({11, 22, 3, 4}));
    // An OLE date counts days from 30 December 1899 with the time of day as the fraction, so 6 May
    // 2023 07:08 is about 45052.297.
    EXPECT_EQ(TONDRASIL::fromOleDate(date), QDateTime(QDate(2023, 5, 6), QTime(7, 8)));
    // The model holds one management record, so the second step is already past the end.
    EXPECT_EQ(tqw.GETSUPERLOGDATA(first, second, third, fourth, date), -7);
    EXPECT_EQ(tqw.EMPTYSUPERLOGDATA(), 1);

    // Messages, binary enrolments and privileges.
    EXPECT_EQ(tqw.SETNEWSMESSAGE(3, QString::fromUtf8("Buenos días")), 1);
    QString message;
    EXPECT_EQ(tqw.GETNEWSMESSAGE(3, message), 1);
    EXPECT_EQ(message, QString::fromUtf8("Buenos días"));
    QByteArray tpl(1608, '\x5A');
    EXPECT_EQ(tqw.PUTENROLLDATA(70, 2, 0, tpl, 0), 1);
    // The template was written with privilege 0, so the 1 read back can only come from this call.
    EXPECT_EQ(tqw.MODIFYPRIVILEGE(70, 2, 1), 1);
    int privilege = 0, password = 0;
    QByteArray readTpl;
    EXPECT_EQ(tqw.GETENROLLDATA(70, 2, privilege, readTpl, password), 1);
    EXPECT_EQ(privilege, 1);
    EXPECT_EQ(readTpl.size(), 1608);
    // The first eight bytes are left out for the same reason as in templateBody().
    EXPECT_EQ(readTpl.mid(8), tpl.mid(8));

    // Access control.
    EXPECT_EQ(tqw.SETDOORSTATUS(2), 1);
    int door = 0;
    EXPECT_EQ(tqw.GETDOORSTATUS(door), 1);
    EXPECT_EQ(door, 2);
    QString match;
    EXPECT_EQ(tqw.GETGROUPMATCHWITHSTRING(match), 1);
    // 59 characters are 20 bytes of two digits with a blank between them. The text is then handed
    // back unchanged, so what the read call gives must be valid input for the write call.
    EXPECT_EQ(match.size(), 59);
    EXPECT_EQ(tqw.SETGROUPMATCHWITHSTRING(match), 1);

    // A host name needs no connection.
    TONDRASIL resolver;
    // The text is both input and output: the name goes in and the dotted address replaces it.
    QString host = QStringLiteral("localhost");
    EXPECT_EQ(resolver.CONNECTGETIP(host), 1);
    EXPECT_EQ(host, QStringLiteral("127.0.0.1"));
}

// Uses no fixture and no emulator: the file calls have to work on an object that never connected.
TEST(TONDRASILUsb, EnrolmentFilesAndLogFilesWithoutATerminal)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("AFP_001.DAT"));
    TONDRASIL tqw;
    EXPECT_EQ(tqw.USBSETONEENROLLDATAWITHSTRING(81, 11, 0, QStringLiteral("12345"), 1, QString::fromUtf8("Núñez")), 1);
    EXPECT_EQ(tqw.USBWRITEALLENROLLDATATOFILE(file), 1);
    EXPECT_EQ(tqw.USBREADALLENROLLDATAFROMFILE(file), 1);
    int count = 0;
    EXPECT_EQ(tqw.USBREADALLENROLLDATACOUNT(count), 1);
    // One record was set in memory and one was read from the file. A count of 1 shows that reading
    // does not add to what was there.
    EXPECT_EQ(count, 1);
    int enrol = 0, backup = 0, attribute = -1, privilege = -1, enabled = 0;
    QString text, name;
    EXPECT_EQ(tqw.USBGETONEENROLLDATAWITHSTRING_1(enrol, backup, attribute, privilege, text, enabled, name), 1);
    EXPECT_EQ(std::vector<int>({enrol, backup, privilege, enabled}), std::vector<int>({81, 11, 0, 1}));
    EXPECT_EQ(text, QStringLiteral("12345"));
    EXPECT_EQ(name, QString::fromUtf8("Núñez")) << "the whole name, not cut to the flat buffer";
    // The two forms of the call share one position in the list, so this one finds the end that the
    // other reached.
    EXPECT_EQ(tqw.USBGETONEENROLLDATAWITHSTRING(enrol, backup, privilege, text, enabled, name), -7);

    const QString log = dir.filePath(QStringLiteral("GLog.txt"));
    QFile out(log);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("No\tMchn\tEnNo\r\n1\t1\t00000123\t1\t1\t2009/08/12  14:05:07\r\n");
    // Closed before loading, so that the buffered text is really in the file.
    out.close();
    EXPECT_EQ(tqw.USBLOADGENERALLOGDATAFROMFILE(log), 1);
    int user = 0, verify = 0, inOut = 0;
    double date = 0;
    EXPECT_EQ(tqw.GETGENERALLOGDATA(user, verify, inOut, date), 1);
    // The user number "00000123" is read as decimal in spite of its leading zeros; as octal it
    // would be 83.
    EXPECT_EQ(user, 123);
}
