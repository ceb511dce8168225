// The link object against the terminal emulator over TCP and UDP on the loopback
// address: the exchanges of a plain command and of block transfers, the terminal's
// faults, and the connect rules.

#include "CNetTransport.h"
#include "LinkTestSupport.h"
#include "qwterm/Emulator.h"
#include "vemlink/QWViaDev.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

using namespace vemlink;
using linktest::ProgressLog;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint8_t kStatusCommand = 0xB4;
constexpr std::uint8_t kReadCommand = 164;
constexpr std::uint8_t kWriteCommand = 152;

// Takes out the fixed pauses around connecting and closing, which would only slow the tests. It
// has to run before the connect for the settling time to be left out; the waits for replies stay
// as they are.
void quick(CQWViaDev &link)
{
    link.timings().connectSettleMs = 0;
    link.timings().socketClosePauseMs = 0;
}

// Runs each test twice, with the parameter false for TCP and true for UDP. Both links must show
// the same results, sequence numbers and attempts, so the tests name the transport only where the
// answer itself differs.
class NetLink : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        udp = GetParam();
        // The emulator picks the port and returns it; 0 means that it could not listen. A failed
        // assertion here ends the set-up, and the test body is then not run.
        port = udp ? emulator.listenUdp() : emulator.listenTcp();
        ASSERT_NE(port, 0);
        quick(link);
        ASSERT_EQ(link.QV_ConnectNet(1, "127.0.0.1", port, udp ? 1 : 0, 5000), kLinkSuccess);
    }
    void TearDown() override { link.QV_DisConnect(1); }

    // Copies the headers the emulator has logged so far, in order of arrival. A test that looks at
    // one exchange only has to clear the log before it.
    std::vector<Header> headers() const
    {
        std::vector<Header> list;
        for (const auto &r : emulator.headers())
            list.push_back(r.header);
        return list;
    }

    // Members are destroyed in reverse order, so the link goes before the emulator it talks to.
    qwterm::Emulator emulator;
    CQWViaDev link;
    std::uint16_t port = 0;
    bool udp = false;
};

} // namespace

TEST_P(NetLink, PlainCommandSendsTheHeaderAndHandsBackTheReply)
{
    emulator.withModel([](qwterm::TerminalModel &m) { m.statusValues[6] = 25000; });
    // The 9 is neither an accepting nor a refusing status, so it shows whether the call wrote the
    // output at all.
    std::uint16_t status = 9;
    // The set bit 16 must get lost on the way: the header's value field has 16 bits and carries
    // 0x0033.
    std::uint32_t value = 0x10000 + 0x0033;
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 6, &status, &value, 0), kLinkSuccess);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(value, 25000u);
    const auto frames = emulator.frames();
    ASSERT_FALSE(frames.empty());
    // The first header after a connect carries sequence 1; only the low 16 bits of the
    // value travel.
    EXPECT_EQ(frames[0].bytes, (Bytes{0x55, 0xAA, 0x01, 0xB4, 0x06, 0, 0, 0, 0x33, 0x00, 0xFF, 0xFF, 0, 0, 0x01, 0x00}));
    EXPECT_EQ(link.connectedLink(), udp ? kLinkUdp : kLinkTcp);
}

TEST_P(NetLink, RefusalStillWritesStatusAndValue)
{
    std::uint16_t status = 9;
    std::uint32_t value = 77;
    // The emulator knows no command 250. A refusal is an answer, so both outputs are overwritten
    // with the reply's contents, 9 and 77 each becoming 0, unlike a command that gets no reply.
    EXPECT_EQ(link.QV_SendCommandToQW(1, 250, 0, &status, &value, 0), kLinkRefused);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(link.QV_SendCommandToQW(1, 250, 0, nullptr, nullptr, 0), kLinkRefused) << "outputs may be null";
}

TEST_P(NetLink, ReadOf2500BytesInBlocksOf1024)
{
    const Bytes image = linktest::patternBytes(2500);
    emulator.withModel([&](qwterm::TerminalModel &m) { m.readAreas[kReadCommand] = image; });
    Bytes buffer(2500);
    ProgressLog progress;
    const LinkProgress sink = progress.sink();
    std::uint16_t status = 0;
    // The value works both ways: the 5 goes out in the header of every block, and the variable is
    // then overwritten by the reply to the last one.
    std::uint32_t value = 5;
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, buffer.data(), 2500, 0, &status, &value, 0, &sink),
              kLinkSuccess);
    EXPECT_EQ(buffer, image);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(value, 2500u) << "the last block's reply value";
    // One report for each of the three blocks, then a closing 100.
    EXPECT_EQ(progress.percents, (std::vector<int>{41, 82, 100, 100}));
    EXPECT_EQ(progress.messages.front(), kProgressMessage);
    const auto h = headers();
    ASSERT_EQ(h.size(), 3u);
    // Each block is an exchange of its own with header, reply and data. The index counts from 0,
    // while the sequence starts at 1 because the set-up has just connected and sent nothing else.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(h[k].index, k);
        EXPECT_EQ(h[k].length, k < 2 ? 1024 : 452);
        EXPECT_EQ(h[k].value, 5) << "every header carries the caller's value";
        EXPECT_EQ(h[k].trailer, k + 1) << "sequence";
    }
}

TEST_P(NetLink, WriteOf2500BytesReportsItsOwnProgress)
{
    emulator.withModel([](qwterm::TerminalModel &m) { m.writtenAreas[kWriteCommand] = {}; });
    const Bytes data = linktest::patternBytes(2500, 3);
    ProgressLog progress;
    const LinkProgress sink = progress.sink();
    std::uint16_t status = 0;
    // The outputs are independent of each other: the value may be null while the status is asked
    // for.
    EXPECT_EQ(link.QV_WriteDataToQW(1, kWriteCommand, data.data(), 2500, 9, &status, nullptr, 0, &sink),
              kLinkSuccess);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(emulator.withModel([](qwterm::TerminalModel &m) { return m.writtenAreas[kWriteCommand]; }), data);
    // The second block already reports 100, as netWriteProgress computes it; a read of the same
    // size reports 82 there.
    EXPECT_EQ(progress.percents, (std::vector<int>{41, 100, 100}));
    const auto h = headers();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[2].length, 452);
    EXPECT_EQ(h[2].parameter, 9u);
}

TEST_P(NetLink, RefusedBlockLeavesTheEarlierBlocks)
{
    const Bytes image = linktest::patternBytes(2500);
    emulator.withModel([&](qwterm::TerminalModel &m) { m.readAreas[kReadCommand] = image; });
    qwterm::Faults faults;
    // Blocks are counted from 0, so this refuses the second: the first 1024 bytes arrive and the
    // third block is not asked for.
    faults.refuseBlock = 1;
    emulator.setFaults(faults);
    // The fill value shows which bytes were never written; after the refusal everything from
    // offset 1024 on must still hold it.
    Bytes buffer(2500, 0xEE);
    std::uint16_t status = 9;
    std::uint32_t value = 0;
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, buffer.data(), 2500, 0, &status, &value, 0, nullptr),
              kLinkRefused);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 1024, buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + 1024, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(headers().size(), 2u);
}

TEST_P(NetLink, WriteBlockTooLargeForTheSendBufferSendsNothing)
{
    emulator.withModel([](qwterm::TerminalModel &m) { m.writtenAreas[kWriteCommand] = {}; });
    const Bytes data(63981, 1);
    // With blocks of up to 64000 bytes the whole transfer is a single block of 63981, one more
    // than fits the send buffer with its overhead. The block cannot be encoded, so the write fails
    // before a header leaves.
    link.blockSize = 64000;
    EXPECT_EQ(link.QV_WriteDataToQW(1, kWriteCommand, data.data(), 63981, 0, nullptr, nullptr, 0, nullptr),
              kLinkNoAnswer);
    EXPECT_TRUE(emulator.headers().empty());
}

TEST_P(NetLink, EmptyTransferExchangesNothing)
{
    std::uint16_t status = 0;
    // A null buffer is fine as long as the length is 0. The transfer then counts as accepted and
    // sets the status to 1, although the terminal was not asked; with a length of 10 the same
    // buffer is an error.
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, nullptr, 0, 0, &status, nullptr, 0, nullptr), kLinkSuccess);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, nullptr, 10, 0, &status, nullptr, 0, nullptr), kLinkReadFailed)
        << "a missing buffer";
    EXPECT_TRUE(emulator.headers().empty());
}

TEST_P(NetLink, WrongSequenceOrMachineIsSkippedAndTheHeaderRepeated)
{
    struct Case {
        const char *name;
        qwterm::Faults faults;
    };
    qwterm::Faults wrongSequence;
    wrongSequence.wrongSequence = 1;
    qwterm::Faults wrongMachine;
    wrongMachine.wrongMachine = 2;
    for (const Case &c : {Case{"sequence", wrongSequence}, Case{"machine", wrongMachine}}) {
        SCOPED_TRACE(c.name);
        // Without this the second round would find the headers of the first at the front of the
        // list.
        emulator.clearLog();
        emulator.setFaults(c.faults);
        // The short wait of 40 ms lets an attempt with an unusable reply end quickly. The caller
        // sees only the success of the later attempt.
        EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 3, nullptr, nullptr, 40), kLinkSuccess);
        const auto h = headers();
        // At least two, since the wrong reply must have cost an attempt; the exact number depends
        // on the fault.
        ASSERT_GE(h.size(), 2u);
        EXPECT_EQ(h[1].trailer, nextSequence(h[0].trailer)) << "each attempt has a new sequence number";
    }
}

TEST_P(NetLink, ReplyWithSequenceZeroIsTakenAfterEchoedOnes)
{
    emulator.withModel([](qwterm::TerminalModel &m) { m.statusValues[3] = 33; });
    std::uint32_t value = 0;
    // A first exchange with a properly echoed sequence number comes before the fault, to show that
    // having seen echoes does not make the link insist on them.
    ASSERT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 3, nullptr, &value, 40), kLinkSuccess) << "echoed";
    qwterm::Faults zero;
    zero.zeroSequence = -1;
    emulator.setFaults(zero);
    emulator.clearLog();
    value = 0;
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 3, nullptr, &value, 40), kLinkSuccess);
    EXPECT_EQ(value, 33u);
    // A single header proves the zero was accepted straight away; a skipped reply would have
    // forced a repeat.
    EXPECT_EQ(headers().size(), 1u) << "taken at the first attempt";
}

TEST_P(NetLink, LateReplyIsDrainedAndTheNextCommandAnsweredCorrectly)
{
    emulator.withModel([](qwterm::TerminalModel &m) {
        m.statusValues[1] = 11;
        m.statusValues[2] = 22;
    });
    qwterm::Faults late;
    // Replies come 80 ms after their header, while an attempt waits only 30. A reply can thus turn
    // up during a later attempt, but it bears the sequence number of an earlier one and is passed
    // over.
    late.lateReplyMs = 80;
    emulator.setFaults(late);
    std::uint32_t value = 0;
    // Replies come after the 30 ms wait: every attempt fails, the replies arrive later.
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 1, nullptr, &value, 30), kLinkNoAnswer);
    emulator.setFaults({});
    // Longer than the 80 ms delay, so the late replies are already waiting at the socket when the
    // next command starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 2, nullptr, &value, 0), kLinkSuccess);
    // 22 belongs to the second command; an 11 would mean that a stale reply had been taken for it.
    EXPECT_EQ(value, 22u);
}

TEST_P(NetLink, SilentTerminalEndsAfterTheRetriesWithoutBurningTheProcessor)
{
    emulator.withModel([](qwterm::TerminalModel &m) { m.writtenAreas[kWriteCommand] = {}; });
    qwterm::Faults silent;
    // The fault stays on for all three calls below, so every attempt runs through its full wait.
    silent.silent = -1;
    emulator.setFaults(silent);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = linktest::processCpuSeconds();
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 40), kLinkNoAnswer);
    Bytes buffer(100);
    // The same silence has different results: a read reports kLinkReadFailed, a command and a
    // write kLinkNoAnswer.
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, buffer.data(), 100, 0, nullptr, nullptr, 40, nullptr),
              kLinkReadFailed);
    EXPECT_EQ(link.QV_WriteDataToQW(1, kWriteCommand, buffer.data(), 100, 0, nullptr, nullptr, 40, nullptr),
              kLinkNoAnswer);
    const double cpu = linktest::processCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(emulator.headers().size(), 30u) << "ten attempts each";
    // Three calls with ten attempts of 40 ms each come to at least 1.2 s.
    EXPECT_GE(wall, 3 * 10 * 0.040);
    // The measured time covers the whole process, so the limit is a loose half of the elapsed
    // time; a loop polling without sleep would come close to all of it.
    EXPECT_LT(cpu, 0.5 * wall) << "the waits must sleep, not spin";
}

TEST_P(NetLink, PowerOffHeaderAwaitsNothing)
{
    qwterm::Faults silent;
    silent.silent = -1;
    emulator.setFaults(silent);
    // Succeeds against a silent terminal, since the call is finished once the header is sent.
    EXPECT_EQ(link.QV_PowerOffDevice(1, 130), kLinkSuccess);
    // As nothing is awaited, the call can return before the emulator has logged the header. The
    // loop gives it up to 100 * 5 = 500 ms.
    for (int i = 0; i < 100 && emulator.headers().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto h = headers();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].command, 130);
    EXPECT_EQ(h[0].index, kPlainIndex);
    link.QV_PowerOnAllDevice(); // nothing on a network link
}

TEST_P(NetLink, SequenceWrapsFromFFFFToOneOnTheWire)
{
    // A transport of its own beside the fixture's link, because the sequence number can be set
    // here directly. The fixture's link sends nothing in this test, so the log holds these two
    // headers only.
    CNetTransport transport(link.timings());
    ASSERT_EQ(transport.connect("127.0.0.1", port, 5000, udp), 1);
    // The number set is the last one used: the next header carries 0xFFFF and the one after it 1.
    transport.setSequence(0xFFFE);
    std::uint32_t value = 0;
    std::uint16_t status = 0;
    EXPECT_TRUE(transport.plainCommand(1, kStatusCommand, 0, value, status, 1000));
    EXPECT_TRUE(transport.plainCommand(1, kStatusCommand, 0, value, status, 1000));
    const auto h = headers();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].trailer, 0xFFFF);
    EXPECT_EQ(h[1].trailer, 1);
}

TEST_P(NetLink, PumpHookRunsWhileWaiting)
{
    int pumped = 0;
    setPumpHook([](void *context) { ++*static_cast<int *>(context); }, &pumped);
    qwterm::Faults silent;
    // Only the first header goes unanswered. The hook gets its chance during that 60 ms wait, and
    // the second attempt brings the success.
    silent.silent = 1;
    emulator.setFaults(silent);
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 60), kLinkSuccess);
    // The hook must be removed before the test returns, since it holds a pointer to a local
    // variable.
    setPumpHook(nullptr, nullptr);
    EXPECT_GT(pumped, 0);
}

TEST_P(NetLink, DisconnectFromAPumpedMessageEndsTheWaitingCommand)
{
    struct Context {
        CQWViaDev *link;
        int calls = 0;
    } context{&link};
    setPumpHook(
        [](void *c) {
            auto *ctx = static_cast<Context *>(c);
            // Acts on the third call only, when the command is well inside its wait. The counter
            // moves on each time, so the disconnect is made once.
            if (ctx->calls++ == 2)
                ctx->link->QV_DisConnect(1);
        },
        &context);
    qwterm::Faults silent;
    silent.silent = -1;
    emulator.setFaults(silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 5000), kLinkNoAnswer);
    setPumpHook(nullptr, nullptr);
    // Ten attempts of 5000 ms would take 50 s; staying under 2 s shows that the disconnect ends
    // the current wait and the remaining attempts as well.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(link.connectedLink(), kLinkNone);
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 0), kLinkNotOpen);
}

INSTANTIATE_TEST_SUITE_P(Transports, NetLink, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Udp" : "Tcp"; });

TEST(TcpLink, ReplySplitAcrossSegmentsIsReassembled)
{
    qwterm::Emulator emulator;
    const auto port = emulator.listenTcp();
    const Bytes image = linktest::patternBytes(600);
    emulator.withModel([&](qwterm::TerminalModel &m) { m.readAreas[kReadCommand] = image; });
    qwterm::Faults split;
    split.splitReply = -1;
    emulator.setFaults(split);
    CQWViaDev link;
    quick(link);
    ASSERT_EQ(link.QV_ConnectNet(1, "127.0.0.1", port, 0, 5000), kLinkSuccess);
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 0), kLinkSuccess);
    Bytes buffer(600);
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, buffer.data(), 600, 0, nullptr, nullptr, 0, nullptr),
              kLinkSuccess);
    EXPECT_EQ(buffer, image);
    // One header for the command and one for the read, as 600 bytes fit a single block. Partial
    // replies must be kept and completed by the next receive, not treated as a failed attempt.
    EXPECT_EQ(emulator.headers().size(), 2u) << "no attempt repeated";
    link.QV_DisConnect(1);
}

TEST(TcpLink, DroppedConnectionFailsTheCommand)
{
    qwterm::Emulator emulator;
    const auto port = emulator.listenTcp();
    qwterm::Faults drop;
    drop.dropConnection = 1;
    emulator.setFaults(drop);
    CQWViaDev link;
    quick(link);
    ASSERT_EQ(link.QV_ConnectNet(1, "127.0.0.1", port, 0, 5000), kLinkSuccess);
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 200), kLinkNoAnswer);
    // A link that counts as connected answers a further connect with success and opens nothing, so
    // it is closed before the new connect.
    link.QV_DisConnect(1);
    ASSERT_EQ(link.QV_ConnectNet(1, "127.0.0.1", port, 0, 5000), kLinkSuccess) << "a new connect works";
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 0), kLinkSuccess);
    link.QV_DisConnect(1);
}

TEST(NetConnect, RulesOfTheConnect)
{
    qwterm::Emulator emulator;
    const auto port = emulator.listenTcp();
    CQWViaDev link;
    quick(link);
    EXPECT_EQ(link.QV_ConnectNet(1, nullptr, port, 0, 0), kLinkNoAddress);
    EXPECT_EQ(link.QV_ConnectNet(1, "localhost", port, 0, 0), kLinkNotOpen) << "dotted addresses only";
    EXPECT_EQ(link.QV_SendCommandToQW(1, kStatusCommand, 0, nullptr, nullptr, 0), kLinkNotOpen);
    // The check for an open link comes first: an empty transfer, which succeeds on a connected
    // link, fails here.
    EXPECT_EQ(link.QV_ReadDataFromQW(1, kReadCommand, nullptr, 0, 0, nullptr, nullptr, 0, nullptr), kLinkNotOpen);
    EXPECT_EQ(link.QV_WriteDataToQW(1, kWriteCommand, nullptr, 0, 0, nullptr, nullptr, 0, nullptr), kLinkNotOpen);
    EXPECT_EQ(link.QV_PowerOffDevice(1, 130), kLinkNotOpen);

    // UDP flag 2 is not 1: a TCP link.
    ASSERT_EQ(link.QV_ConnectNet(1, "127.0.0.1", port, 2, 0), kLinkSuccess);
    EXPECT_EQ(link.connectedLink(), kLinkTcp);
    // Neither port 1 nor the UDP flag of this call is looked at; the existing TCP link stays in
    // use, as the next line confirms.
    EXPECT_EQ(link.QV_ConnectNet(1, "127.0.0.1", 1, 1, 0), kLinkSuccess) << "already connected";
    EXPECT_EQ(link.connectedLink(), kLinkTcp);
    link.QV_DisConnect(1);
    EXPECT_EQ(link.connectedLink(), kLinkNone);

    emulator.stop();
    // After the stop nobody serves the port any more, so the connect of a second link must fail.
    CQWViaDev other;
    quick(other);
    EXPECT_EQ(other.QV_ConnectNet(1, "127.0.0.1", port, 0, 0), kLinkNotOpen) << "nobody listens";
}

TEST(NetConnect, TimingsDefaultToWhatTerminalsExpect)
{
    const LinkTimings t;
    EXPECT_EQ(t.netAttempts, 10);
    EXPECT_EQ(t.netPostSendPauseMs, 2) << "a block's reply is scanned 2 ms after its send";
    EXPECT_EQ(t.retryPauseMs, 3);
    EXPECT_EQ(t.netSendLimitMs, 10000);
    EXPECT_EQ(CQWViaDev().timings().netPostSendPauseMs, 2);
}

TEST(NetConnect, WaitMultiplierFollowsTheConnectTimeOut)
{
    LinkTimings timings;
    // The multiplier is the time-out divided by 5000 and rounded up: 15003 is just over three
    // times that and gives 4.
    const std::pair<int, int> cases[] = {{5000, 1}, {10000, 2}, {15003, 4}};
    qwterm::Emulator emulator;
    // UDP needs no handshake, so three transports can connect to the same port in turn.
    const auto port = emulator.listenUdp();
    for (auto [timeout, multiplier] : cases) {
        CNetTransport transport(timings);
        ASSERT_EQ(transport.connect("127.0.0.1", port, timeout, true), 1);
        EXPECT_EQ(transport.waitMultiplier(), multiplier) << timeout;
    }
}

TEST(HostLookup, ResolvesNamesAndReportsUnknownOnes)
{
    CQWViaDev link;
    quick(link);
    // The buffer is both input and output: the address is written over the name, so it needs room
    // for the longer of the two.
    char name[256] = "127.0.0.1";
    EXPECT_EQ(link.QV_ConnectGetIp(name), kLinkSuccess);
    EXPECT_STREQ(name, "127.0.0.1");
    // QV_ConnectNet takes dotted addresses only, so a name has to pass through this call first.
    std::strcpy(name, "localhost");
    EXPECT_EQ(link.QV_ConnectGetIp(name), kLinkSuccess);
    EXPECT_STREQ(name, "127.0.0.1");
    // The ending .invalid is reserved and never resolves. The result is still success, so a caller
    // can tell an unknown name only by the text being unchanged.
    std::strcpy(name, "nosuchhost.invalid");
    EXPECT_EQ(link.QV_ConnectGetIp(name), kLinkSuccess) << "an unknown name is left as it is";
    EXPECT_STREQ(name, "nosuchhost.invalid");
    std::memset(name, 0, sizeof name);
    EXPECT_EQ(link.QV_ConnectGetIp(name), kLinkSuccess);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(link.QV_ConnectGetIp(nullptr), kLinkNotOpen);
}
