// Client and emulated terminal against each other over loopback, on both transports.

#include "zkwire/ZkClient.h"
#include "zkwire/ZkCodes.h"
#include "zkwire/ZkTerminalServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmor::zk;

namespace {

// gtest makes a new fixture for each test and transport, so recorded frames, stored data and
// faults do not carry over from one test to the next.
class ZkSession : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // The transport has to be chosen before connect. Tests that wait for a time-out on purpose
        // lower the two seconds themselves.
        client.settings().transport = GetParam();
        client.settings().replyTimeoutMs = 2000;
    }

    // A failed ASSERT in here returns from this helper only; the test that called it runs on.
    void connect() { ASSERT_TRUE(client.connect("127.0.0.1", server.port())) << client.lastError(); }

    // Counts over the frames the server has recorded, across reconnects within a test, not just
    // those of the current session.
    int countFrom(bool fromClient, std::uint16_t command) const
    {
        int n = 0;
        for (const RecordedFrame &f : server.frames())
            n += f.fromClient == fromClient && f.packet.command == command;
        return n;
    }

    // Declared before the client, so it is destroyed after it and is still there while the client
    // goes away.
    ZkTerminalServer server;
    ZkClient client;
};

// gtest puts this into the test's name, where only letters and digits are wanted.
std::string transportName(const ::testing::TestParamInfo<Transport> &info)
{
    return info.param == Transport::Tcp ? "Tcp" : "Udp";
}

} // namespace

TEST_P(ZkSession, StartsWithConnectAndSdkBuildAndEndsWithExit)
{
    connect();
    EXPECT_NE(client.sessionId(), 0);
    client.disconnect();
    EXPECT_FALSE(client.connected());

    const auto frames = server.frames();
    // Three exchanges of a request and its reply: CONNECT, the SDKBuild option and EXIT. Requests
    // stand at even places and replies at odd ones.
    ASSERT_GE(frames.size(), 6u);
    EXPECT_EQ(frames[0].packet.command, cmd::CONNECT);
    // The client has no session yet; the reply to CONNECT is what gives it one.
    EXPECT_EQ(frames[0].packet.session, 0);
    EXPECT_EQ(frames[0].packet.reply, 0);
    EXPECT_EQ(frames[1].packet.command, reply::ACK_OK);
    const std::uint16_t session = frames[1].packet.session;
    EXPECT_EQ(frames[2].packet.command, cmd::OPTIONS_WRQ);
    EXPECT_EQ(dataText(frames[2].packet.data), "SDKBuild=1");
    EXPECT_EQ(frames[2].packet.session, session);
    // Request numbers go up by one with each call, from 0 at CONNECT to 2 at EXIT.
    EXPECT_EQ(frames[2].packet.reply, 1);
    EXPECT_EQ(frames[4].packet.command, cmd::EXIT);
    EXPECT_EQ(frames[4].packet.reply, 2);
    // Every reply echoes the request's number and carries the session.
    for (std::size_t i = 1; i < frames.size(); i += 2) {
        EXPECT_FALSE(frames[i].fromClient);
        EXPECT_EQ(frames[i].packet.reply, frames[i - 1].packet.reply);
        EXPECT_EQ(frames[i].packet.session, session);
    }
}

TEST_P(ZkSession, UnreachableTerminalFailsToConnect)
{
    // The port is read while the server runs, then nothing answers there any more.
    const std::uint16_t port = server.port();
    server.stop();
    client.settings().replyTimeoutMs = 300;
    EXPECT_FALSE(client.connect("127.0.0.1", port));
    // Errors found on the client's side are negative, while a refusal by the terminal is reported
    // as its own 16-bit reply code, so the sign tells them apart.
    EXPECT_LT(client.lastError(), 0);
}

TEST_P(ZkSession, TerminalWithACommKeyIsRefused)
{
    server.withConfig([](ZkTerminalConfig &c) { c.commKey = true; });
    EXPECT_FALSE(client.connect("127.0.0.1", server.port()));
    // The terminal did answer, so the error is its reply code and not a local one.
    EXPECT_EQ(client.lastError(), reply::ACK_UNAUTH);
}

TEST_P(ZkSession, ReadsOptionsAndKnowsMissingOnes)
{
    connect();
    EXPECT_EQ(client.readOption("~SerialNumber"), "EMU4370A000001");
    // An option the terminal lacks gives no value, not an empty text, and leaves the terminal's
    // refusal in lastError.
    EXPECT_FALSE(client.readOption("~IsABCPinEnable"));
    EXPECT_EQ(client.lastError(), reply::ACK_ERROR);
}

TEST_P(ZkSession, ReadsTheUserSetBySmallAndLargeAnswers)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 40, 0); }); // 40 x 72 bytes
    // The set is 4 + 40 * 72 = 2884 bytes, so the first limit forces the large answer and the
    // second allows the small one.
    for (std::size_t limit : {std::size_t(1024), std::size_t(100000)}) {
        server.withConfig([limit](ZkTerminalConfig &c) { c.smallSetLimit = limit; });
        connect();
        // The terminal is disabled for the time of the read and enabled again before the session
        // ends.
        ASSERT_TRUE(client.enableDevice(false));
        const auto set = client.readDataSet(DataSet::Users);
        ASSERT_TRUE(set) << client.lastError();
        const auto users = parseUserSet(*set);
        ASSERT_TRUE(users);
        ASSERT_EQ(users->size(), 40u);
        EXPECT_EQ((*users)[39].id, "40");
        EXPECT_EQ((*users)[39].name, "USUARIO 40");
        EXPECT_EQ((*users)[39].card, 100040u);
        EXPECT_TRUE(client.enableDevice(true));
        client.disconnect();
    }
    // Both rounds are counted together: the large answer takes one DATA_RDY and one FREE_DATA, the
    // small one none.
    EXPECT_EQ(countFrom(true, cmd::DATA_RDY), 1);
    EXPECT_EQ(countFrom(true, cmd::FREE_DATA), 1);
}

TEST_P(ZkSession, ReadsALargeLogInChunks)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 10, 3000); }); // 120 kB
    // The set has 4 + 3000 * 40 = 120,004 bytes, so over TCP this makes chunks of 50,000, 50,000
    // and 20,004. UDP keeps to its own smaller chunks whatever is set here.
    client.settings().chunkSize = 50000;
    connect();
    const auto set = client.readDataSet(DataSet::Attendance);
    ASSERT_TRUE(set) << client.lastError();
    const auto log = parseAttSet(*set);
    ASSERT_TRUE(log);
    ASSERT_EQ(log->size(), 3000u);
    // The demo punches go round the ten users, so the last of 3000 belongs to the tenth.
    EXPECT_EQ((*log)[2999].id, "10");
    EXPECT_EQ(decodeTime((*log)[1].time), (DateTime{2024, 3, 1, 7, 1, 0}));
    // TCP: three chunks of 50 000 bytes at most; UDP: chunks of 16 kB.
    EXPECT_EQ(countFrom(true, cmd::DATA_RDY), GetParam() == Transport::Tcp ? 3 : 8);
}

TEST_P(ZkSession, SizesATerminalClaimsAreBounded)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 40, 0); });
    // Users take 2884 bytes, so this limit sends the read through the large answer, where the
    // terminal states a size first.
    server.withConfig([](ZkTerminalConfig &c) { c.smallSetLimit = 1024; });
    client.settings().chunkSize = 1024;
    connect();
    // A fault is used up by the request it hits, which is why the second read below succeeds
    // without clearing anything.
    server.addFault({FaultKind::Oversized, cmd::DATA_WRRQ});
    EXPECT_FALSE(client.readDataSet(DataSet::Users)) << "a stat block of 4 GiB";
    EXPECT_EQ(client.lastError(), localerror::BAD_REPLY);
    EXPECT_EQ(countFrom(true, cmd::DATA_RDY), 0) << "refused before anything is asked";
    EXPECT_TRUE(client.readDataSet(DataSet::Users)) << "the next read is answered normally";

    UserEntry u;
    u.sn = 5;
    u.id = "1001";
    // The user has to exist before a template can be stored for it.
    ASSERT_TRUE(client.writeUser(u));
    const Bytes tmpl(700, 0x5C);
    ASSERT_TRUE(client.uploadTemplate(5, 3, 1, tmpl));
    Fault endless{FaultKind::Oversized, cmd::USERTEMP_RRQ};
    // This kind of fault takes the code as a count, not as a reply code: 100 times the 700 bytes
    // of the template.
    endless.code = 100; // 70 kB of data frames for one template
    server.addFault(endless);
    EXPECT_FALSE(client.readTemplate(5, 3));
    // The read ends because too much came, so the error is a bad reply and not a time-out.
    EXPECT_EQ(client.lastError(), localerror::BAD_REPLY);
}

TEST_P(ZkSession, WritesUsersAndTemplates)
{
    connect();
    UserEntry u;
    u.sn = 5;
    u.id = "1001";
    u.name = "ANA";
    u.card = 987654;
    ASSERT_TRUE(client.writeUser(u));
    // The store is looked at directly, so a mistake made alike in the client's writing and reading
    // could not hide. The lambda returns a copy, which stays good after withStore ends.
    const UserEntry stored = server.withStore([](ZkTerminalStore &s) { return *s.userBySn(5); });
    EXPECT_EQ(stored, u);

    const Bytes tmpl(700, 0x5C);
    ASSERT_TRUE(client.uploadTemplate(5, 3, 1, tmpl));
    EXPECT_EQ(client.readTemplate(5, 3), tmpl);
    // Nothing was stored for finger 4, and the terminal says so instead of sending empty data.
    EXPECT_FALSE(client.readTemplate(5, 4));
    EXPECT_EQ(client.lastError(), reply::ACK_ERROR);
    EXPECT_FALSE(client.uploadTemplate(6, 0, 1, tmpl)); // no user 6

    // This call names the user by id, where the upload and the read take the sn. The second delete
    // fails because the first one removed the template.
    EXPECT_TRUE(client.deleteTemplate("1001", 3));
    EXPECT_FALSE(client.deleteTemplate("1001", 3));
    EXPECT_TRUE(client.verifyWrite(5));
    EXPECT_TRUE(client.deleteUser(5));
    EXPECT_FALSE(client.deleteUser(5));
    // verifyWrite tells whether the user is there, so it turns false once the user is deleted.
    EXPECT_FALSE(client.verifyWrite(5));
}

TEST_P(ZkSession, ClockStatusVoiceAndLog)
{
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 2, 5); });
    connect();
    const std::uint32_t t = *encodeTime({2030, 7, 4, 10, 20, 30});
    ASSERT_TRUE(client.setTime(t));
    const auto read = client.getTime();
    ASSERT_TRUE(read);
    // The terminal's clock runs on between the two calls. The subtraction is unsigned, so a clock
    // behind t would wrap to a huge number and fail as well.
    EXPECT_LE(*read - t, 2u);

    const auto block = client.readStatusBlock();
    ASSERT_TRUE(block);
    // Kind 2 counts the users and kind 6 the attendance records.
    EXPECT_EQ(getU32(block->data() + *statusOffset(2)), 2u);
    EXPECT_EQ(getU32(block->data() + *statusOffset(6)), 5u);

    EXPECT_TRUE(client.testVoice(13));
    EXPECT_TRUE(client.clearAttLog());
    // The effects are checked in the store, since an acknowledgement alone does not show that the
    // terminal did anything.
    server.withStore([](ZkTerminalStore &s) {
        EXPECT_EQ(s.voicesPlayed, std::vector<std::uint32_t>{13});
        EXPECT_TRUE(s.attLog.empty());
    });
}

TEST_P(ZkSession, UnknownCommandsGetAckUnknown)
{
    connect();
    EXPECT_FALSE(client.call(4242));
    // The terminal still answers, so the caller learns at once that the command is not known.
    EXPECT_EQ(client.lastError(), reply::ACK_UNKNOWN);
}

TEST_P(ZkSession, FaultsOfTheTerminal)
{
    // Shorter than the 500 ms delay used below, so the late reply is sure to miss its call.
    client.settings().replyTimeoutMs = 300;
    connect();

    server.addFault({FaultKind::Silence, cmd::GET_TIME});
    EXPECT_FALSE(client.getTime());
    EXPECT_EQ(client.lastError(), localerror::TIMEOUT);

    // A reply that comes after the client gave up must not be taken for the next one.
    server.addFault({FaultKind::Late, cmd::GET_FREE_SIZES, 500});
    EXPECT_FALSE(client.readStatusBlock());
    // Waits until the late status block has really been sent, known by its size, so that the next
    // call finds it in its way and has to pass over it.
    EXPECT_TRUE(server.waitForFrame([](const RecordedFrame &f) { return !f.fromClient && f.packet.command == reply::ACK_OK && f.packet.data.size() == kStatusBlockSize; }, 2000));
    EXPECT_TRUE(client.getTime());

    // A reply under another number is ignored, and the call ends as if nothing had come.
    server.addFault({FaultKind::WrongReply, cmd::GET_TIME});
    EXPECT_FALSE(client.getTime());
    EXPECT_EQ(client.lastError(), localerror::TIMEOUT);

    // The last value is the code the terminal answers with. It reaches lastError unchanged, and
    // the session stays usable.
    server.addFault({FaultKind::Error, cmd::DISABLEDEVICE, 0, reply::ACK_ERROR_DATA});
    EXPECT_FALSE(client.enableDevice(false));
    EXPECT_EQ(client.lastError(), reply::ACK_ERROR_DATA);

    // Only a stream can deliver a frame in parts; a datagram comes whole or not at all.
    if (GetParam() == Transport::Tcp) {
        server.addFault({FaultKind::Split, cmd::GET_FREE_SIZES, 20});
        EXPECT_TRUE(client.readStatusBlock());
    }

    // The same session has been through all the faults above and must still work.
    EXPECT_TRUE(client.getTime());
    if (GetParam() == Transport::Tcp) {
        // Kept for last, as it ends the session. UDP has no connection whose closing the client
        // could notice.
        server.addFault({FaultKind::Drop, cmd::GET_TIME});
        EXPECT_FALSE(client.getTime());
        EXPECT_FALSE(client.connected());
        EXPECT_EQ(client.lastError(), localerror::NOT_CONNECTED);
    }
}

// A terminal that keeps talking without answering (events, replies to other numbers, the
// first frame of a reply over and over, frames that do not check) does not hold the caller: the call fails with the
// "no answer" error in about its time-out, however long the talk goes on.
TEST_P(ZkSession, ACallEndsInBoundedTimeWhileTheTerminalKeepsTalking)
{
    // The command names the request that sets off the talk and so decides which client call is
    // made. The stream faults are marked for TCP, where bytes need not form frames.
    struct Case {
        const char *what;
        FaultKind kind;
        std::uint16_t command;
        bool tcpOnly = false;
    };
    const Case cases[] = {
        {"bytes that are no frame", FaultKind::Junk, cmd::GET_TIME, true},
        {"bytes that are no frame during a large read", FaultKind::Junk, cmd::DATA_RDY, true},
        {"a frame announcing 64 MiB that trickles", FaultKind::Trickle, cmd::GET_TIME, true},
        {"a frame announcing 64 MiB that trickles during a large read", FaultKind::Trickle, cmd::DATA_RDY, true},
        {"events, each acknowledgement bringing the next", FaultKind::EventFlood, cmd::GET_TIME},
        {"replies to another number", FaultKind::Chatter, cmd::GET_TIME},
        {"events during a large read", FaultKind::EventFlood, cmd::DATA_RDY},
        {"replies to another number during a large read", FaultKind::Chatter, cmd::DATA_RDY},
        {"PREPARE_DATA of a large read over and over", FaultKind::Stutter, cmd::DATA_RDY},
        {"PREPARE_DATA of a template read over and over", FaultKind::Stutter, cmd::USERTEMP_RRQ},
        {"events during a template read", FaultKind::EventFlood, cmd::USERTEMP_RRQ},
        {"the reply with a checksum that does not hold", FaultKind::Garbled, cmd::GET_TIME},
        {"a large read's frames with checksums that do not hold", FaultKind::Garbled, cmd::DATA_RDY},
    };
    server.withStore([](ZkTerminalStore &s) {
        addDemoData(s, 40, 0);
        s.putTemplate(TemplateEntry{1, 3, 1, Bytes(600, 0x3C)});
    });
    // Without this limit the users might come as a small answer, and the faults bound to DATA_RDY
    // would not be reached.
    server.withConfig([](ZkTerminalConfig &c) { c.smallSetLimit = 1024; });
    client.settings().replyTimeoutMs = 200;
    int events = 0;
    client.setEventHandler([&](const Packet &) { ++events; });
    for (const Case &c : cases) {
        if (c.tcpOnly && GetParam() != Transport::Tcp)
            continue;
        SCOPED_TRACE(c.what);
        // Each case gets a new session, since the talk of the one before may have left its stream
        // unusable.
        connect();
        Fault talk{c.kind, c.command, 30};
        // Talk lasts twice as long as the bound checked below, so a client that waits for it to
        // stop cannot pass.
        talk.talkMs = 3000;
        if (c.kind == FaultKind::Trickle)
            talk.pieceBytes = 24; // every 30 ms: 800 B/s, a quarter of the slowest rate
        server.addFault(talk);
        const auto start = std::chrono::steady_clock::now();
        // The result is reduced to whether a value came, as the three calls return different
        // types.
        const bool answered = c.command == cmd::GET_TIME       ? client.getTime().has_value()
                              : c.command == cmd::DATA_RDY     ? client.readDataSet(DataSet::Users).has_value()
                                                               : client.readTemplate(1, 3).has_value();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(answered);
        EXPECT_EQ(client.lastError(), localerror::TIMEOUT);
        // Well above the 200 ms time-out, to leave room for a busy machine.
        EXPECT_LT(took, std::chrono::milliseconds(1500));
        // Cleared before the disconnect, so that a fault not yet used up does not reach into the
        // next case.
        server.clearFaults();
        client.disconnect();
    }
    // Events that come during a failing call must still reach the handler; a client that drops
    // them would pass the time checks alone.
    EXPECT_GT(events, 0);
}

// Frames of the call's own reply that keep coming each restart its time-out, within what
// the whole reply may take (the time-out and what its bytes need at the slowest rate), so
// a reply whose frames come spread over its time-out is taken.
TEST_P(ZkSession, AReplyThatKeepsArrivingTakesAsLongAsItNeeds)
{
    server.withStore([](ZkTerminalStore &s) {
        addDemoData(s, 10, 1000); // 40 kB of log: PREPARE_DATA, DATA (three chunks over UDP), ACK_OK
        s.putTemplate(TemplateEntry{1, 3, 1, Bytes(600, 0x3C)});
    });
    client.settings().replyTimeoutMs = 300;
    connect();
    // Each gap is half the time-out, so a wait that starts again with each frame does not run out,
    // where one deadline set at the request could.
    server.addFault({FaultKind::Paced, cmd::DATA_RDY, 150});
    const auto log = client.readDataSet(DataSet::Attendance);
    ASSERT_TRUE(log) << client.lastError();
    EXPECT_EQ(parseAttSet(*log)->size(), 1000u);
    // The same holds for a template, which comes without a DATA_RDY request.
    server.addFault({FaultKind::Paced, cmd::USERTEMP_RRQ, 100});
    EXPECT_EQ(client.readTemplate(1, 3), Bytes(600, 0x3C)) << client.lastError();
}

// A terminal that dribbles the data of a read a byte a frame, each frame well within the
// time-out, holds the read no longer than the time-out and what the bytes that came need
// at the slowest rate: the frames do not each lend the read a new time-out.
TEST_P(ZkSession, AReadDribbledAByteAFrameEndsWithinItsWholeBound)
{
    server.withStore([](ZkTerminalStore &s) {
        addDemoData(s, 40, 0); // 2,884 bytes of users: the large answer
        s.putTemplate(TemplateEntry{1, 3, 1, Bytes(600, 0x3C)});
    });
    client.settings().replyTimeoutMs = 200;
    for (const std::uint16_t command : {cmd::DATA_RDY, cmd::USERTEMP_RRQ}) {
        SCOPED_TRACE(command);
        connect();
        // 150 ms is below the time-out of 200, so no single silence is long enough to end the
        // call. If each frame gave a full new time-out, the 600 bytes of the template would take
        // 90 seconds.
        Fault dribble{FaultKind::Dribble, command, 150};
        dribble.pieceBytes = 1;
        server.addFault(dribble);
        const auto start = std::chrono::steady_clock::now();
        const bool answered = command == cmd::DATA_RDY ? client.readDataSet(DataSet::Users).has_value()
                                                       : client.readTemplate(1, 3).has_value();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(answered);
        // The read is given up as unanswered, although data was still coming in.
        EXPECT_EQ(client.lastError(), localerror::TIMEOUT);
        // 200 ms and the few bytes' 0.02 s, and the scheduling of a loaded machine.
        EXPECT_LT(took, std::chrono::milliseconds(700));
        server.clearFaults();
        client.disconnect();
    }
}

// Over a slow but steady link a large reply takes longer than the time-out and still
// arrives whole.
TEST_P(ZkSession, ALargeReplyOverASlowLinkTakesAsLongAsItsSizeNeeds)
{
    if (GetParam() != Transport::Tcp)
        GTEST_SKIP() << "a TCP link";
    server.withStore([](ZkTerminalStore &s) { addDemoData(s, 10, 5000); }); // 200 kB of log
    // Long enough that a loaded machine's scheduling between two frames is not a silence.
    client.settings().replyTimeoutMs = 300;
    connect();
    Fault slow{FaultKind::SlowLink, cmd::DATA_RDY, 10};
    // The 200,004 bytes make 49 pieces, so at one each 10 ms the log needs about half a second,
    // more than the time-out.
    slow.pieceBytes = 4096; // 400 kB/s
    server.addFault(slow);
    const auto start = std::chrono::steady_clock::now();
    const auto log = client.readDataSet(DataSet::Attendance);
    ASSERT_TRUE(log) << client.lastError();
    EXPECT_EQ(parseAttSet(*log)->size(), 5000u);
    // Makes sure the transfer did outlast the time-out; a faster one would prove nothing.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)); // the time-out
}

// A reply with the request's number and session that carries another request's content
// is no answer: the call fails as unanswered at its time-out, never with a value read out
// of the wrong content, and the session goes on.
TEST_P(ZkSession, AnotherRequestsAnswerUnderTheNumberIsNoAnswer)
{
    // Long enough that the option text cannot be told from a status block by its length alone.
    const std::string longSerial(110, 'S'); // "~SerialNumber=" and it: 125 bytes of option text
    server.withConfig([&](ZkTerminalConfig &c) { c.options["~SerialNumber"] = longSerial; });
    client.settings().replyTimeoutMs = 300;
    connect();
    // The first command is the one the client sends; the second, with its data, is the one whose
    // answer the terminal sends back under the first one's number.
    const struct {
        const char *what;
        std::uint16_t command, crossedWith;
        std::string crossedData;
    } cases[] = {
        {"the time answered with an option text", cmd::GET_TIME, cmd::OPTIONS_RRQ, "~SerialNumber"},
        {"the time answered with a status block", cmd::GET_TIME, cmd::GET_FREE_SIZES, ""},
        {"the serial answered with the platform", cmd::OPTIONS_RRQ, cmd::OPTIONS_RRQ, "~Platform"},
        {"the status block answered with a 125-byte option text", cmd::GET_FREE_SIZES, cmd::OPTIONS_RRQ, "~SerialNumber"},
        {"the status block answered with the time", cmd::GET_FREE_SIZES, cmd::GET_TIME, ""},
    };
    // Makes the client call that belongs to the command and tells only whether it gave a value.
    const auto ask = [this](std::uint16_t command) {
        return command == cmd::GET_TIME         ? client.getTime().has_value()
               : command == cmd::GET_FREE_SIZES ? client.readStatusBlock().has_value()
                                                : client.readOption("~SerialNumber").has_value();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fault crossed{FaultKind::Crossed, c.command, 0, c.crossedWith};
        crossed.crossData = c.crossedData.empty() ? Bytes() : textData(c.crossedData);
        server.addFault(crossed);
        // The number of all frames so far, requests included, despite its name.
        const int answers = static_cast<int>(server.frames().size());
        EXPECT_FALSE(ask(c.command));
        EXPECT_EQ(client.lastError(), localerror::TIMEOUT);
        const auto frames = server.frames();
        // At least the request and the crossed reply must have been added, so the time-out below
        // comes from refusing that reply and not from silence.
        ASSERT_GT(frames.size(), static_cast<std::size_t>(answers + 1));
        EXPECT_EQ(frames.back().packet.command, reply::ACK_OK) << "the crossed reply went out";
        // The fault is used up, and the same session gets the right answer without a new connect.
        EXPECT_TRUE(ask(c.command)) << client.lastError();
    }
    // The long serial is accepted where it belongs, so it was the content and not its length that
    // counted as wrong.
    EXPECT_EQ(client.readOption("~SerialNumber"), longSerial);
    // A refusal is still the answer, not a time-out.
    for (const std::uint16_t code : {reply::ACK_UNAUTH, reply::ACK_ERROR, reply::ACK_UNKNOWN}) {
        // An error code carries no content that could be checked against the request, so it must
        // be passed on as it is.
        server.addFault({FaultKind::Error, cmd::GET_TIME, 0, code});
        EXPECT_FALSE(client.getTime());
        EXPECT_EQ(client.lastError(), code);
    }
}

// A frame announcing fewer bytes than a header, with the reply behind it in the same write:
// the reply is taken at once.
TEST_P(ZkSession, AFrameShorterThanAHeaderDoesNotHideTheReplyBehindIt)
{
    if (GetParam() != Transport::Tcp)
        GTEST_SKIP() << "TCP frames";
    // Far above the 700 ms allowed below, so a client that waits for more bytes while the reply is
    // already there fails the test.
    client.settings().replyTimeoutMs = 1500;
    connect();
    for (std::uint16_t announced : {0, 4, 7}) {
        SCOPED_TRACE(announced);
        // Here the last value is the length the short frame announces, each time below the eight
        // bytes of a header.
        server.addFault({FaultKind::ShortFrame, cmd::GET_TIME, 0, announced});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.getTime()) << client.lastError();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
    }
}

TEST_P(ZkSession, EventsFollowTheRegisteredMask)
{
    std::vector<Packet> events;
    client.setEventHandler([&](const Packet &e) { events.push_back(e); });
    connect();
    // Sent before any mask is registered: the terminal stores the punch but reports nothing.
    server.injectPunch("77", {2024, 5, 6, 7, 8, 9});
    EXPECT_EQ(client.processEvents(100), 0); // no mask yet: no events

    ASSERT_TRUE(client.registerEvents(0xFFFF));
    server.injectPunch("78", {2024, 5, 6, 7, 8, 10});
    // The result is the number of events handled, and the wait ends well before two seconds once
    // one has come.
    ASSERT_EQ(client.processEvents(2000), 1);
    // Only the second punch arrives; the first was not kept back for later delivery.
    ASSERT_EQ(events.size(), 1u);
    // In an event packet the session field carries the kind of event, not the session number.
    EXPECT_EQ(events[0].session, event::ATTLOG);
    const auto punch = parseAttLogEvent(events[0].data);
    ASSERT_TRUE(punch);
    EXPECT_EQ(punch->id, "78");
    EXPECT_EQ(punch->time, (DateTime{2024, 5, 6, 7, 8, 10}));
    // The client acknowledged the event.
    EXPECT_TRUE(server.waitForFrame([](const RecordedFrame &f) { return f.fromClient && f.packet.command == reply::ACK_OK && f.packet.reply == 0; }, 2000));

    // A new mask replaces the one before, so punches are no longer reported.
    ASSERT_TRUE(client.registerEvents(event::FINGER));
    server.injectPunch("79", {2024, 5, 6, 7, 8, 11});
    EXPECT_EQ(client.processEvents(100), 0);
    // The mask governs reports only: all three punches are in the log.
    EXPECT_EQ(server.withStore([](ZkTerminalStore &s) { return s.attLog.size(); }), 3u);
}

TEST_P(ZkSession, EventsDuringACallAreAcknowledgedAndKept)
{
    std::vector<Packet> events;
    client.setEventHandler([&](const Packet &e) { events.push_back(e); });
    connect();
    ASSERT_TRUE(client.registerEvents(0xFFFF));
    // Holding back the clock reply keeps the client inside the call while the event comes in.
    server.addFault({FaultKind::Late, cmd::GET_TIME, 150});
    server.injectPunch("5", {2024, 1, 2, 3, 4, 5});
    // The event comes while the client waits for the late clock reply.
    EXPECT_TRUE(client.getTime());
    // The handler ran from within getTime, with no call of processEvents. Handlers must therefore
    // expect to be called in the middle of another request.
    EXPECT_EQ(events.size(), 1u);
}

TEST_P(ZkSession, EnrolmentScripts)
{
    std::vector<std::uint16_t> codes;
    std::vector<Packet> events;
    // Codes and packets are kept side by side, so the same index in both lists means the same
    // event.
    client.setEventHandler([&](const Packet &e) {
        codes.push_back(e.session);
        events.push_back(e);
    });
    server.withStore([](ZkTerminalStore &s) { s.addUser("300", "LUIS"); });
    connect();
    // Registered before the enrolment starts, or its events would not be sent.
    ASSERT_TRUE(client.registerEvents(0xFFFF));
    ASSERT_TRUE(client.cancelCapture());
    ASSERT_TRUE(client.startEnroll("300", 6, 1));
    ASSERT_TRUE(client.startVerify());
    // Collects until the seven expected events are there. A wait of two seconds without one ends
    // the loop, so an event that fails to come gives a failed comparison below, not a test that
    // hangs.
    while (codes.size() < 7 && client.processEvents(2000) > 0) {
    }
    // Three presses of the finger, each reported by FINGER and then FPFTR, and one ENROLLFINGER
    // with the outcome: 3 * 2 + 1 = 7.
    const std::vector<std::uint16_t> expected{event::FINGER, event::FPFTR, event::FINGER, event::FPFTR,
                                              event::FINGER, event::FPFTR, event::ENROLLFINGER};
    ASSERT_EQ(codes, expected);
    // A press that was good enough reports 100; the failed one further down reports 0.
    EXPECT_EQ(events[1].data, Bytes{100});
    const auto done = parseEnrollFingerEvent(events.back().data);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->result, 0);
    EXPECT_EQ(done->id, "300");
    EXPECT_EQ(done->finger, 6);
    // The enrolment named the user by id 300, but the template is read by sn, which is 1 for the
    // first user added.
    EXPECT_TRUE(client.readTemplate(1, 6));

    // Emptied so that the counts and places below belong to the second run alone.
    codes.clear();
    events.clear();
    server.withConfig([](ZkTerminalConfig &c) { c.enrollSucceeds = false; });
    ASSERT_TRUE(client.startEnroll("300", 7, 1));
    ASSERT_TRUE(client.startVerify());
    while (codes.size() < 3 && client.processEvents(2000) > 0) {
    }
    // A failed enrolment stops after the first press, so three events are all there is.
    ASSERT_EQ(codes, (std::vector<std::uint16_t>{event::FINGER, event::FPFTR, event::ENROLLFINGER}));
    EXPECT_EQ(events[1].data, Bytes{0});
    EXPECT_NE(parseEnrollFingerEvent(events[2].data)->result, 0);
    // The failed run must leave no template behind.
    EXPECT_FALSE(client.readTemplate(1, 7));
}

// Runs every ZkSession test once for each transport.
INSTANTIATE_TEST_SUITE_P(Transports, ZkSession, ::testing::Values(Transport::Tcp, Transport::Udp), transportName);

// Frames a client library would never send, written by hand on a raw socket.
TEST(ZkTerminal, DropsBadChecksumsAndRefusesForeignSessions)
{
    ZkTerminalServer server;
    ASSERT_TRUE(server.start());
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server.port());
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    // On a datagram socket this sends nothing; it fixes the peer, so send and recv need no
    // address.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);

    Bytes corrupt = encodePacket(Packet{cmd::CONNECT, 0, 0, {}});
    // Turns over the low byte of the checksum and leaves the rest of the packet right.
    corrupt[2] ^= 0xFF;
    ASSERT_GT(::send(fd, corrupt.data(), corrupt.size(), 0), 0);
    // A well-formed packet under a session number the server has not given out.
    const Bytes foreign = encodePacket(Packet{cmd::GET_TIME, 0x1111, 0, {}});
    ASSERT_GT(::send(fd, foreign.data(), foreign.size(), 0), 0);
    std::uint8_t buffer[256];
    // Both packets are out before the first read. The corrupt one gets no answer, so the first
    // thing to arrive must be the answer to the second.
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GE(n, 8);
    Packet answer;
    ASSERT_EQ(decodePacket(buffer, static_cast<std::size_t>(n), answer), DecodeStatus::Ok);
    EXPECT_EQ(answer.command, reply::ACK_UNAUTH);
    // Only the corrupt packet counts as dropped; the foreign one was answered.
    EXPECT_EQ(server.droppedFrames(), 1);
    ::close(fd);
}
