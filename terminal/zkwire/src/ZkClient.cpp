/*
 * Speaks a terminal's request and reply protocol over one channel, which connect makes and which
 * lasts until the session is dropped. A request goes out under a reply number, and one waiting
 * routine takes frames until the matching reply comes, acknowledging events and handing them to
 * the handler on the way. Simple requests need a single reply; reads of large sets and templates
 * take several frames under a bound for the whole reply. A failed request leaves its reason in
 * m_lastError: a local code, or the command the terminal answered with.
 */
#include "zkwire/ZkClient.h"

#include "zkwire/ZkTime.h"

#include <algorithm>

namespace velmor::zk {

ZkClient::ZkClient(ClientSettings settings) : m_settings(settings) {}

ZkClient::~ZkClient()
{
    if (m_channel)
        m_channel->close();
}

bool ZkClient::fail(int code)
{
    m_lastError = code;
    return false;
}

// May run when nothing is open. Clearing m_session turns off awaitReply's session check, which
// connect relies on as it does not know its session yet.
void ZkClient::dropSession()
{
    if (m_channel)
        m_channel->close();
    m_channel.reset();
    m_session = 0;
}

bool ZkClient::connect(const std::string &host, std::uint16_t port)
{
    dropSession();
    m_channel = makeChannel(m_settings.transport);
    if (!m_channel->open(host, port, m_settings.connectTimeoutMs)) {
        m_channel.reset();
        return fail(localerror::NOT_CONNECTED);
    }
    m_replyNumber = 0;
    if (!send(cmd::CONNECT, {}, 0)) {
        dropSession();
        return fail(localerror::NOT_CONNECTED);
    }
    Packet reply;
    if (!awaitReply(0, reply)) {
        dropSession();
        return false;
    }
    ++m_replyNumber;
    if (reply.command != reply::ACK_OK || reply.session == 0) {
        dropSession();
        return fail(reply.command);
    }
    m_session = reply.session;
    if (!writeOption("SDKBuild=1")) {
        const int code = m_lastError;
        dropSession();
        return fail(code);
    }
    m_lastError = 0;
    return true;
}

void ZkClient::disconnect()
{
    if (!m_channel)
        return;
    if (m_session != 0) {
        const int saved = m_settings.replyTimeoutMs;
        // Leaving should not take long when the terminal is gone: a time-out of 5000 ms is cut to
        // 1000 for EXIT, one of 300 stays. The caller's setting is put back afterwards.
        m_settings.replyTimeoutMs = std::min(saved, 1000);
        call(cmd::EXIT);
        m_settings.replyTimeoutMs = saved;
    }
    dropSession();
}

bool ZkClient::send(std::uint16_t command, const Bytes &data, std::uint16_t replyNumber)
{
    Packet p;
    p.command = command;
    p.session = m_session;
    p.reply = replyNumber;
    p.data = data;
    return m_channel->send(p);
}

// Acknowledges under number 0, leaving the request numbering alone, and does so before the handler
// runs, so a slow handler does not delay the acknowledgement. The handler runs inside the call
// that met the event, which may still be waiting for its own reply.
void ZkClient::handleEvent(const Packet &event)
{
    Packet ack;
    ack.command = reply::ACK_OK;
    ack.session = m_session;
    ack.reply = 0;
    m_channel->send(ack);
    if (m_onEvent)
        m_onEvent(event);
}

ZkClient::Deadline ZkClient::replyDeadline() const
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.replyTimeoutMs);
}

ZkClient::Deadline ZkClient::WholeReply::nextFrameDeadline(int replyTimeoutMs) const
{
    // Each frame that brings the reply on restarts the wait for the next one, but the
    // reply as a whole gets no more than the time-out and what its bytes need at the
    // slowest rate, so a terminal that dribbles its data a byte a frame cannot hold the
    // call for the bytes times the time-out.
    const auto timeout = std::chrono::milliseconds(replyTimeoutMs);
    const auto bytesNeed = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) / static_cast<double>(kSlowestRate)));
    // With a time-out of 3000 ms, the last progress 2000 ms after the start and bytes that need
    // 500 ms, the choice is between 5000 and 3500: the wait ends 3500 ms after the start.
    return std::min(lastProgress + timeout, start + timeout + bytesNeed);
}

// Decides what counts as progress: the first PREPARE_DATA of a request and DATA that has content.
// Repeats and empty frames leave the clock alone, so they cannot keep a read alive. The caller
// holds prepared, as a large read starts it afresh for every chunk.
void ZkClient::WholeReply::note(const Packet &frame, bool &prepared)
{
    if (frame.command == cmd::PREPARE_DATA) {
        if (!prepared)
            lastProgress = std::chrono::steady_clock::now();
        prepared = true;
    } else if (frame.command == cmd::DATA && !frame.data.empty()) {
        lastProgress = std::chrono::steady_clock::now();
        bytes += frame.data.size();
    }
}

// Takes frames until one matches the number and session, and drops the others. The optional fits
// check looks at ACK_OK replies alone, so an error from the terminal still gets through and ends
// the wait. True means that a reply came, not that it was favourable; the callers look at its
// command.
bool ZkClient::awaitReply(std::uint16_t replyNumber, Packet &out, Deadline deadline, const ReplyFits &fits)
{
    for (;;) {
        // Worked out anew on each pass, so skipped frames and events do not extend the wait.
        // Rounding up keeps a remainder of 0.4 ms from becoming 0 and ending the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return fail(localerror::TIMEOUT);
        Packet p;
        const ReceiveStatus status = m_channel->receive(p, static_cast<int>(left));
        if (status == ReceiveStatus::Timeout)
            return fail(localerror::TIMEOUT);
        if (status == ReceiveStatus::Closed) {
            dropSession();
            return fail(localerror::NOT_CONNECTED);
        }
        if (p.command == cmd::REG_EVENT) {
            handleEvent(p);
            continue;
        }
        // A late reply to an earlier request, or a frame of another session: not ours.
        if (p.reply != replyNumber || (m_session != 0 && p.session != m_session))
            continue;
        // Another request's content under this number: not the answer either.
        if (fits && p.command == reply::ACK_OK && !fits(p))
            continue;
        out = std::move(p);
        return true;
    }
}

bool ZkClient::call(std::uint16_t command, const Bytes &data, Packet *reply, const ReplyFits &fits)
{
    if (!connected())
        return fail(localerror::NOT_CONNECTED);
    // The number is used up even if the call fails, so a late answer to it is not taken for the
    // answer to the next request.
    const std::uint16_t number = m_replyNumber++;
    if (!send(command, data, number)) {
        dropSession();
        return fail(localerror::NOT_CONNECTED);
    }
    Packet answer;
    if (!awaitReply(number, answer, fits))
        return false;
    const bool ok = answer.command == reply::ACK_OK;
    m_lastError = ok ? 0 : answer.command;
    if (reply)
        *reply = std::move(answer);
    return ok;
}

bool ZkClient::enableDevice(bool enable)
{
    return call(enable ? cmd::ENABLEDEVICE : cmd::DISABLEDEVICE);
}

bool ZkClient::refreshData()
{
    return call(cmd::REFRESHDATA);
}

std::optional<std::string> ZkClient::readOption(const std::string &name)
{
    const std::string named = name + '=';
    // The answer repeats the name: asking for "~PIN2Width" must bring something like
    // "~PIN2Width=9", of which "9" is returned. An ACK_OK naming another option is passed over, so
    // the substr below starts within the text.
    const auto namesIt = [&named](const Packet &p) { return dataText(p.data).starts_with(named); };
    Packet reply;
    if (!call(cmd::OPTIONS_RRQ, textData(name), &reply, namesIt))
        return std::nullopt;
    return dataText(reply.data).substr(named.size());
}

bool ZkClient::writeOption(const std::string &nameAndValue)
{
    return call(cmd::OPTIONS_WRQ, textData(nameAndValue));
}

std::optional<Bytes> ZkClient::readDataSet(DataSet set)
{
    return readSet(set, {});
}

bool ZkClient::readDataSet(DataSet set, const SetPieces &pieces)
{
    return readSet(set, pieces).has_value();
}

// The terminal answers in one of two ways. A small set comes straight back as one DATA frame; for
// a larger one, ACK_OK carries a stat block with the size, and readLarge then fetches the content.
std::optional<Bytes> ZkClient::readSet(DataSet set, const SetPieces &pieces)
{
    // The request and the whole answer are one reply.
    WholeReply whole{std::chrono::steady_clock::now()};
    whole.lastProgress = whole.start;
    Packet reply;
    const bool ok = call(cmd::DATA_WRRQ, dataSetRequest(set), &reply);
    if (!connected())
        return std::nullopt;
    // Comes before the test of ok, because call counts anything but ACK_OK as a failure and has
    // left DATA in m_lastError.
    if (reply.command == cmd::DATA) {
        if (pieces && !pieces(reply.data, static_cast<std::uint32_t>(reply.data.size()))) {
            fail(localerror::BAD_REPLY);
            return std::nullopt;
        }
        m_lastError = 0;
        return pieces ? Bytes() : std::move(reply.data);
    }
    if (!ok)
        return std::nullopt;
    const auto size = parseStatBlock(reply.data);
    if (!size || *size > m_settings.largeReadCeiling) {
        fail(localerror::BAD_REPLY);
        return std::nullopt;
    }
    auto data = readLarge(*size, whole, pieces);
    // Saved because the FREE_DATA call below overwrites m_lastError. That call follows a failed
    // read too, as long as the session stands, and its own outcome is not reported.
    const int code = m_lastError;
    // A TCP read cut by its time-out leaves the stream inside a frame that may never end:
    // nothing more can be read on it, so the session ends here rather than wait again for
    // the FREE_DATA and whatever follows.
    if (!data && code == localerror::TIMEOUT && m_settings.transport == Transport::Tcp)
        dropSession();
    if (connected())
        call(cmd::FREE_DATA);
    m_lastError = data ? 0 : code;
    return data;
}

// Asks for the set chunk by chunk, each DATA_RDY giving an offset and a length. For 40 MiB with a
// chunk size of 0 and no pieces, the requests are 16 MiB at 0, 16 at 16 and 8 at 32. A size of 0
// sends no request and returns empty data without calling pieces.
std::optional<Bytes> ZkClient::readLarge(std::uint32_t size, WholeReply &whole, const SetPieces &pieces)
{
    std::uint32_t chunk = m_settings.transport == Transport::Udp ? m_settings.udpChunkSize : m_settings.chunkSize;
    // Handed on in pieces, the set is asked for a piece at a time: only one is held.
    if (pieces && m_settings.transport != Transport::Udp && (chunk == 0 || chunk > m_settings.pieceSize))
        chunk = m_settings.pieceSize;
    // A frame carries at most kMaxPacketSize, and the log of a large terminal is more
    // than that: the whole set is asked for in chunks no frame can outgrow.
    constexpr std::uint32_t kLargestChunk = 16u * 1024 * 1024;
    static_assert(kLargestChunk + kHeaderSize <= kMaxPacketSize);
    if (chunk == 0 || chunk > kLargestChunk)
        chunk = kLargestChunk;
    if (chunk > size)
        chunk = size;
    // The buffer grows with the frames that come; only a first piece is reserved.
    constexpr std::uint32_t kFirstReserve = 1024 * 1024;
    Bytes data; // with `pieces`, the chunk not yet handed on
    std::uint32_t handed = 0;
    if (chunk < size)
        data.reserve(std::min(pieces ? chunk : size, kFirstReserve));
    while (handed + data.size() < size) {
        const std::uint32_t offset = static_cast<std::uint32_t>(handed + data.size());
        const std::uint32_t want = std::min<std::uint32_t>(chunk, size - offset);
        Bytes request;
        putU32(request, offset);
        putU32(request, want);
        const std::uint16_t number = m_replyNumber++;
        if (!send(cmd::DATA_RDY, request, number)) {
            dropSession();
            fail(localerror::NOT_CONNECTED);
            return std::nullopt;
        }
        // PREPARE_DATA, the data in one or more DATA frames, then ACK_OK. Each frame that
        // brings the reply on restarts the wait, within the bound of the whole read; a
        // PREPARE_DATA again, or an empty DATA, does not.
        std::size_t got = 0;
        bool prepared = false;
        whole.lastProgress = std::chrono::steady_clock::now();
        for (;;) {
            Packet p;
            if (!awaitReply(number, p, whole.nextFrameDeadline(m_settings.replyTimeoutMs)))
                return std::nullopt;
            whole.note(p, prepared);
            if (p.command == cmd::PREPARE_DATA)
                continue;
            if (p.command == cmd::DATA) {
                got += p.data.size();
                if (got > want) {
                    fail(localerror::BAD_REPLY);
                    return std::nullopt;
                }
                if (data.empty() && p.data.size() == size)
                    data = std::move(p.data); // the whole set in one frame
                else
                    data.insert(data.end(), p.data.begin(), p.data.end());
                continue;
            }
            // ACK_OK closes the chunk and must find all of it there; a short chunk is BAD_REPLY,
            // and another command becomes the error itself.
            if (p.command == reply::ACK_OK && got == want)
                break;
            fail(p.command == reply::ACK_OK ? localerror::BAD_REPLY : p.command);
            return std::nullopt;
        }
        if (pieces) {
            if (!pieces(data, size)) {
                fail(localerror::BAD_REPLY);
                return std::nullopt;
            }
            handed += static_cast<std::uint32_t>(data.size());
            data.clear();
        }
    }
    return data;
}

std::optional<Bytes> ZkClient::readStatusBlock()
{
    Packet reply;
    if (!call(cmd::GET_FREE_SIZES, {}, &reply, [](const Packet &p) { return isStatusBlock(p.data); }))
        return std::nullopt;
    return std::move(reply.data);
}

std::optional<std::uint32_t> ZkClient::getTime()
{
    // The length is tested first, as getU32 reads four bytes. An ACK_OK failing either test is
    // skipped and the wait goes on, so a terminal whose clock shows an impossible date ends in a
    // time-out.
    const auto isTime = [](const Packet &p) { return p.data.size() == 4 && isValidTime(getU32(p.data.data())); };
    Packet reply;
    if (!call(cmd::GET_TIME, {}, &reply, isTime))
        return std::nullopt;
    return getU32(reply.data.data());
}

bool ZkClient::setTime(std::uint32_t terminalTime)
{
    Bytes data;
    putU32(data, terminalTime);
    return call(cmd::SET_TIME, data);
}

bool ZkClient::writeUser(const UserEntry &user)
{
    Bytes data;
    putUserEntry(data, user);
    return call(cmd::USER_WRQ, data);
}

bool ZkClient::deleteUser(std::uint16_t sn)
{
    Bytes data;
    putU16(data, sn);
    return call(cmd::DELETE_USER, data);
}

bool ZkClient::deleteUserTemplates(std::uint16_t sn)
{
    Bytes data;
    putU16(data, sn);
    data.push_back(0);
    return call(cmd::DELETE_USERTEMP, data);
}

bool ZkClient::deleteTemplate(const std::string &id, std::uint8_t finger)
{
    Bytes data;
    putText(data, id, 24);
    data.push_back(finger);
    return call(cmd::DEL_FPTMP, data);
}

bool ZkClient::verifyWrite(std::uint16_t sn)
{
    Bytes data;
    putU16(data, sn);
    data.insert(data.end(), 22, 0);
    return call(cmd::VERIFY_WRQ, data);
}

// Does not go through call, which takes one frame as the whole answer; a template comes as DATA
// frames followed by ACK_OK.
std::optional<Bytes> ZkClient::readTemplate(std::uint16_t sn, std::uint8_t finger)
{
    if (!connected()) {
        fail(localerror::NOT_CONNECTED);
        return std::nullopt;
    }
    Bytes request;
    putU16(request, sn);
    request.push_back(finger);
    const std::uint16_t number = m_replyNumber++;
    if (!send(cmd::USERTEMP_RRQ, request, number)) {
        dropSession();
        fail(localerror::NOT_CONNECTED);
        return std::nullopt;
    }
    // As in a large read, only frames that bring the reply on restart the wait, within the
    // bound of the whole reply.
    Bytes data;
    bool gotData = false;
    bool prepared = false;
    WholeReply whole{std::chrono::steady_clock::now()};
    whole.lastProgress = whole.start;
    for (;;) {
        Packet p;
        if (!awaitReply(number, p, whole.nextFrameDeadline(m_settings.replyTimeoutMs)))
            return std::nullopt;
        whole.note(p, prepared);
        if (p.command == cmd::PREPARE_DATA)
            continue;
        if (p.command == cmd::DATA) {
            if (p.data.size() > kTemplateCeiling - data.size()) {
                fail(localerror::BAD_REPLY);
                return std::nullopt;
            }
            data.insert(data.end(), p.data.begin(), p.data.end());
            gotData = true;
            continue;
        }
        // No length is known beforehand, so ACK_OK marks the end, and it is refused if no DATA
        // came first. An empty DATA frame does count, so the result can be empty.
        if (p.command == reply::ACK_OK && gotData) {
            m_lastError = 0;
            return data;
        }
        fail(p.command == reply::ACK_OK ? localerror::BAD_REPLY : p.command);
        return std::nullopt;
    }
}

bool ZkClient::uploadTemplate(std::uint16_t sn, std::uint8_t finger, std::uint8_t flag, const Bytes &data)
{
    if (data.empty() || data.size() > 0xFFFF)
        return fail(localerror::BAD_ARGUMENT);
    const auto length = static_cast<std::uint16_t>(data.size());
    Bytes prepare;
    putU16(prepare, length);
    putU16(prepare, 0);
    // The steps build on one another: announce the length, send the bytes, have CHECKSUM_BUFFER
    // acknowledged, and then let TMP_WRITE name the user and finger they belong to. The first
    // failure skips the rest, and its code is kept across the FREE_DATA that follows.
    if (!call(cmd::PREPARE_DATA, prepare) || !call(cmd::DATA, data) || !call(cmd::CHECKSUM_BUFFER)) {
        const int code = m_lastError;
        if (connected())
            call(cmd::FREE_DATA);
        return fail(code);
    }
    Bytes write;
    putU16(write, sn);
    write.push_back(finger);
    write.push_back(flag);
    putU16(write, length);
    const bool stored = call(cmd::TMP_WRITE, write);
    const int code = m_lastError;
    call(cmd::FREE_DATA);
    m_lastError = code;
    return stored;
}

bool ZkClient::clearAttLog()
{
    return call(cmd::CLEAR_ATTLOG);
}

bool ZkClient::clearAdmin()
{
    return call(cmd::CLEAR_ADMIN);
}

bool ZkClient::testVoice(std::uint32_t index)
{
    Bytes data;
    putU32(data, index);
    return call(cmd::TESTVOICE, data);
}

// Events then arrive between requests, through processEvents, or in the middle of one, through
// awaitReply; both pass them to handleEvent.
bool ZkClient::registerEvents(std::uint32_t mask)
{
    Bytes data;
    putU32(data, mask);
    return call(cmd::REG_EVENT, data);
}

bool ZkClient::startEnroll(const std::string &id, std::uint8_t finger, std::uint8_t flag)
{
    Bytes data;
    putText(data, id, 24);
    data.push_back(finger);
    data.push_back(flag);
    return call(cmd::STARTENROLL, data);
}

bool ZkClient::startVerify()
{
    return call(cmd::STARTVERIFY);
}

bool ZkClient::cancelCapture()
{
    return call(cmd::CANCELCAPTURE);
}

// Waits up to timeoutMs for a first packet and then takes what is already there without waiting.
// Packets that are not events, such as late replies, are dropped and not counted, though they too
// end the waiting. Testing m_channel on each pass covers a handler that has closed the session.
int ZkClient::processEvents(int timeoutMs)
{
    int events = 0;
    int wait = timeoutMs;
    while (m_channel) {
        Packet p;
        const ReceiveStatus status = m_channel->receive(p, wait);
        if (status == ReceiveStatus::Timeout)
            break;
        if (status == ReceiveStatus::Closed) {
            dropSession();
            break;
        }
        if (p.command == cmd::REG_EVENT) {
            handleEvent(p);
            ++events;
        }
        wait = 0;
    }
    return events;
}

// Gives -1 when there is no channel. Code that polls this socket should also ask hasBuffered,
// since bytes already read from it no longer make it readable.
int ZkClient::socket() const
{
    return m_channel ? m_channel->fd() : -1;
}

bool ZkClient::hasBuffered() const
{
    return m_channel && m_channel->hasBuffered();
}

} // namespace velmor::zk
