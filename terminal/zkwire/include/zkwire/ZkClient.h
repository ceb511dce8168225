#pragma once
// The client side of a session with a ZK-family terminal: session start and end, one
// request and its reply at a time, the bulk reads, and the primitive writes. Events that
// arrive while a reply is awaited are acknowledged and handed to the event handler.
//
// Every call returns whether the terminal answered ACK_OK (or the documented data);
// lastError() then tells the reply code, or one of the local codes of ZkCodes.h.

#include "zkwire/ZkChannel.h"
#include "zkwire/ZkCodes.h"
#include "zkwire/ZkRecords.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmor::zk {

struct ClientSettings {
    Transport transport = Transport::Tcp;
    int connectTimeoutMs = 3000;
    // How long the client waits for a reply, and for each next frame of a reply that comes
    // in several. Only the reply's own frames restart the wait: events and frames answering
    // other requests do not, so a terminal that keeps talking cannot hold a call. A reply
    // in several frames (a large read, a template) takes at most this time-out plus what
    // its bytes need at kSlowestRate, however its frames come.
    int replyTimeoutMs = 5000;
    // Bytes asked for by one DATA_RDY of a large read; 0 asks for the whole set at once
    // (in chunks of 16 MiB when it is larger, as no frame carries more than 64 MiB).
    // Datagrams cannot carry a large set in one piece, so UDP sessions read in chunks.
    std::uint32_t chunkSize = 0;
    std::uint32_t udpChunkSize = 16 * 1024;
    // Bytes asked for by one DATA_RDY of a set handed on in pieces (readDataSet with a
    // receiver) over TCP: only about one piece is held at a time.
    std::uint32_t pieceSize = 64 * 1024;
    // The largest data set a large read accepts: a terminal's stat block that claims more
    // is a bad reply, refused before anything is asked or allocated.
    std::uint32_t largeReadCeiling = 256u * 1024 * 1024;
};

// A template is sent in one upload of at most this many bytes; a read that brings more is
// a bad reply.
inline constexpr std::size_t kTemplateCeiling = 0xFFFF;

class ZkClient {
public:
    using EventHandler = std::function<void(const Packet &event)>;

    explicit ZkClient(ClientSettings settings = {});
    ~ZkClient();
    ZkClient(const ZkClient &) = delete;
    ZkClient &operator=(const ZkClient &) = delete;

    ClientSettings &settings() { return m_settings; }

    // CONNECT, then OPTIONS_WRQ "SDKBuild=1". A terminal with a comm key answers ACK_UNAUTH;
    // such terminals are not supported.
    bool connect(const std::string &host, std::uint16_t port = kDefaultPort);
    // EXIT and close; the socket is closed whatever the terminal answers.
    void disconnect();
    bool connected() const { return m_channel && m_session != 0; }
    std::uint16_t sessionId() const { return m_session; }
    int lastError() const { return m_lastError; }
    Transport transport() const { return m_settings.transport; }

    // Whether an ACK_OK with the right reply number answers what was asked: a terminal
    // can send another request's content under the number, and that is no answer.
    using ReplyFits = std::function<bool(const Packet &reply)>;
    // One request; true when the reply is ACK_OK. The reply is kept in `reply`. With
    // `fits`, an ACK_OK that does not fit is passed over as a frame not ours, so the call
    // fails as unanswered unless the answer follows; any other code is the answer.
    bool call(std::uint16_t command, const Bytes &data = {}, Packet *reply = nullptr, const ReplyFits &fits = {});

    bool enableDevice(bool enable);
    bool refreshData();
    // The value of an option ("~SerialNumber" gives the text after its first '='); only
    // a reply that names the option asked for is its answer.
    std::optional<std::string> readOption(const std::string &name);
    bool writeOption(const std::string &nameAndValue);
    // A whole data set (4-byte size and entries), by the small or the large answer.
    std::optional<Bytes> readDataSet(DataSet set);
    // The same set handed to `pieces` as it comes, piece after piece with the set's size
    // (all its bytes), none of it kept: for sets of hundreds of thousands of entries. A
    // false from `pieces` ends the read as a bad reply.
    using SetPieces = std::function<bool(const Bytes &piece, std::uint32_t setSize)>;
    bool readDataSet(DataSet set, const SetPieces &pieces);
    // Only a reply of the block's shape (isStatusBlock) is its answer.
    std::optional<Bytes> readStatusBlock();
    // Only a reply of exactly 4 bytes holding a valid time is its answer.
    std::optional<std::uint32_t> getTime();
    bool setTime(std::uint32_t terminalTime);
    bool writeUser(const UserEntry &user);
    bool deleteUser(std::uint16_t sn);
    bool deleteUserTemplates(std::uint16_t sn);
    bool deleteTemplate(const std::string &id, std::uint8_t finger);
    bool verifyWrite(std::uint16_t sn);
    // The raw template; nothing when the terminal holds none (ACK_ERROR).
    std::optional<Bytes> readTemplate(std::uint16_t sn, std::uint8_t finger);
    bool uploadTemplate(std::uint16_t sn, std::uint8_t finger, std::uint8_t flag, const Bytes &data);
    bool clearAttLog();
    bool clearAdmin();
    bool testVoice(std::uint32_t index);
    bool registerEvents(std::uint32_t mask);
    bool startEnroll(const std::string &id, std::uint8_t finger, std::uint8_t flag);
    bool startVerify();
    bool cancelCapture();

    void setEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }
    // Reads what has arrived (waiting up to timeoutMs for the first frame) and hands each
    // event to the handler; other frames (late replies) are dropped. Returns the number of
    // events; a closed connection ends the session.
    int processEvents(int timeoutMs = 0);
    // The socket to watch for events, or -1.
    int socket() const;
    bool hasBuffered() const;

private:
    using Deadline = std::chrono::steady_clock::time_point;
    // The wait of a reply in several frames: when it began, when a frame last brought it
    // on, and the data bytes it has brought.
    struct WholeReply {
        Deadline start;
        Deadline lastProgress{};
        std::size_t bytes = 0;
        Deadline nextFrameDeadline(int replyTimeoutMs) const;
        // A frame that answers the request: the first PREPARE_DATA of the request
        // (`prepared` tells whether one came) and a DATA frame that brings data restart
        // the wait; a DATA frame's bytes count towards the whole.
        void note(const Packet &frame, bool &prepared);
    };
    bool send(std::uint16_t command, const Bytes &data, std::uint16_t replyNumber);
    // The end of a wait that starts now.
    Deadline replyDeadline() const;
    // Waits until `deadline` for the next frame answering `replyNumber`, acknowledging
    // events on the way.
    bool awaitReply(std::uint16_t replyNumber, Packet &out, Deadline deadline, const ReplyFits &fits = {});
    bool awaitReply(std::uint16_t replyNumber, Packet &out, const ReplyFits &fits = {})
    {
        return awaitReply(replyNumber, out, replyDeadline(), fits);
    }
    bool fail(int code);
    void dropSession();
    void handleEvent(const Packet &event);
    std::optional<Bytes> readSet(DataSet set, const SetPieces &pieces);
    // With `pieces`, each chunk is handed on as it is read and what is returned is empty.
    std::optional<Bytes> readLarge(std::uint32_t size, WholeReply &whole, const SetPieces &pieces = {});

    ClientSettings m_settings;
    std::unique_ptr<ZkChannel> m_channel;
    std::uint16_t m_session = 0;
    std::uint16_t m_replyNumber = 0;
    int m_lastError = 0;
    EventHandler m_onEvent;
};

} // namespace velmor::zk
