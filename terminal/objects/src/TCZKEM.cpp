/*
 * Drives a terminal that keeps users and punches, through calls that return true or false and
 * leave the cause in m_lastError, and through Qt signals for live events. Users and punches are
 * read in bulk into m_users and m_log, which the row getters then walk with a cursor. Changes to
 * users go to the terminal first and into m_users only on success. Many exchanges run inside
 * locked(), which disables the terminal around them. Events that come in during a call wait in
 * m_events until the event loop raises them. CONNECT_NET has to succeed before the calls that talk
 * to the terminal.
 */
#include "TCZKEM.h"

#include "security/Scramble.h"
#include "zkwire/ZkCodes.h"

#include <QDateTime>
#include <QMetaObject>
#include <QSocketNotifier>

#include <algorithm>

namespace velmor {

using namespace zk;

namespace {
// Zero bytes are dropped, so "A\0B" is sent as "AB". Field widths have to be checked against this
// result and not against the QString, whose length can differ.
std::string toTerminalText(const QString &text)
{
    QByteArray bytes = toLegacyBytes(text);
    bytes.replace('\0', "");
    return bytes.toStdString();
}

QString fromTerminalText(const std::string &text)
{
    return fromLegacyBytes(QByteArray::fromStdString(text));
}

// Serves both the row getter and the callback form of READALLGLOGDATA, so the two report an entry
// alike.
TCZKEM::LogEntry logEntryOf(const AttEntry &e)
{
    const DateTime t = decodeTime(e.time);
    TCZKEM::LogEntry out;
    out.user = fromTerminalText(e.id);
    out.verifyMode = e.verify;
    out.inOutMode = e.state;
    out.year = t.year;
    out.month = t.month;
    out.day = t.day;
    out.hour = t.hour;
    out.minute = t.minute;
    out.second = t.second;
    out.workCode = 0; // the entry holds none
    return out;
}

// Accepts ASCII digits only, and refuses empty text, signs and blanks.
bool isDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}
} // namespace

// Every public call leaves through one of these, so events that came during the call are
// raised after it, and a socket the client dropped is no longer watched.
class TCZKEM::CallScope {
public:
    explicit CallScope(TCZKEM *owner) : m_owner(owner) {}
    // Runs on early returns too. Scopes may nest, as when CONNECT_NET calls DISCONNECT;
    // m_drainQueued keeps that from queuing two drains.
    ~CallScope() { m_owner->afterCall(); }

private:
    TCZKEM *m_owner;
};

TCZKEM::TCZKEM(QObject *parent) : QObject(parent)
{
    // The handler can run in the middle of an exchange, so it only stores the event. Emitting here
    // could let a slot start another exchange before the present one is over.
    m_client.setEventHandler([this](const Packet &event) { m_events.push_back(event); });
}

TCZKEM::~TCZKEM()
{
    // The notifier goes before the socket it watches is closed.
    delete m_notifier;
    m_notifier = nullptr;
    m_client.disconnect();
}

void TCZKEM::setTimeout(int ms)
{
    m_client.settings().replyTimeoutMs = ms;
    m_client.settings().connectTimeoutMs = ms;
}

// Returns false so that a caller can record the code and leave in one statement.
bool TCZKEM::fail(int code)
{
    m_lastError = code;
    return false;
}

void TCZKEM::afterCall()
{
    // A descriptor other than the one being watched means the client has changed sockets, so the
    // old notifier is of no use.
    if (!m_client.connected() || (m_notifier && m_notifier->socket() != m_client.socket())) {
        delete m_notifier;
        m_notifier = nullptr;
    }
    // Bytes the client has already buffered will not make the socket readable again, so the
    // notifier cannot be relied on for them and a drain is queued instead.
    if ((!m_events.empty() || m_client.hasBuffered()) && !m_drainQueued) {
        m_drainQueued = true;
        // A queued call runs from the event loop, after the caller has its result, and Qt discards
        // it if this object is destroyed first.
        QMetaObject::invokeMethod(this, &TCZKEM::drainEvents, Qt::QueuedConnection);
    }
}

void TCZKEM::watchSocket()
{
    delete m_notifier;
    m_notifier = new QSocketNotifier(m_client.socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TCZKEM::drainEvents);
}

void TCZKEM::drainEvents()
{
    // Cleared first, so that afterCall() below can queue another drain if something is left.
    m_drainQueued = false;
    if (m_client.connected())
        m_client.processEvents(0);
    std::vector<Packet> events;
    // Slots may call back into this object and add events. The swap gives the loop a vector of its
    // own that such calls cannot change.
    events.swap(m_events);
    // Comes before the slots, so a connection lost in processEvents() is no longer watched by the
    // time they run.
    afterCall();
    for (const Packet &e : events)
        raise(e);
}

void TCZKEM::raise(const Packet &event)
{
    // In an event packet the session field holds the event code.
    switch (event.session) {
    case event::ATTLOG: {
        const auto punch = parseAttLogEvent(event.data);
        if (!punch)
            return;
        const QString id = fromTerminalText(punch->id);
        const DateTime &t = punch->time;
        // The event carries the verify method and the state; it says nothing of a work code
        // or of an invalid punch, which are reported as 0.
        const int method = punch->verify;
        const int state = punch->state;
        emit OnAttTransactionEx(id, 0, state, method, t.year, t.month, t.day, t.hour, t.minute, t.second, 0);
        // Nine digits, at most 999999999, fit an int; longer or non-numeric ids are raised through
        // the Ex signal alone. The int form loses leading zeros: "0012" becomes 12.
        if (isDigits(id) && id.size() <= 9)
            emit OnAttTransaction(id.toInt(), 0, state, method, t.year, t.month, t.day, t.hour, t.minute, t.second);
        return;
    }
    case event::FINGER:
        emit OnFinger();
        return;
    case event::ENROLLFINGER: {
        const auto done = parseEnrollFingerEvent(event.data);
        if (!done)
            return;
        // The id and finger are taken from the event only when the result is 0. Otherwise the user
        // is the one given to the last enrolment started here, and the finger is -1.
        const QString id = done->result == 0 ? fromTerminalText(done->id) : m_enrolUser;
        const int finger = done->result == 0 ? done->finger : -1;
        emit OnEnrollFingerEx(id, finger, done->result, done->templateLength);
        // Unlike a punch, an enrolment is raised in the integer form even when the id does not fit
        // it, with 0 as the user.
        emit OnEnrollFinger(isDigits(id) && id.size() <= 9 ? id.toInt() : 0, finger, done->result,
                            done->templateLength);
        return;
    }
    default:
        return; // the card reader's event is not documented, nor are the others handled
    }
}

bool TCZKEM::CONNECT_NET(const QString &ip, int port)
{
    CallScope scope(this);
    // The old connection and all kept data go first, even if the port then turns out to be out of
    // range.
    DISCONNECT();
    if (port <= 0 || port > 65535)
        return fail(localerror::BAD_ARGUMENT);
    const std::string host = ip.trimmed().toStdString();
    const auto attempt = [&](Transport t) {
        // The transport has to be in the settings before connect() is called.
        m_client.settings().transport = t;
        return m_client.connect(host, static_cast<std::uint16_t>(port));
    };
    bool ok = false;
    if (m_protocol == Protocol::Udp) {
        ok = attempt(Transport::Udp);
    } else {
        ok = attempt(Transport::Tcp);
        // UDP is tried second only in Auto mode and only if TCP ended in NOT_CONNECTED. Any other
        // error is reported as it is, and after a second attempt the error is that of UDP.
        if (!ok && m_protocol == Protocol::Auto && m_client.lastError() == localerror::NOT_CONNECTED)
            ok = attempt(Transport::Udp);
    }
    if (!ok)
        return fail(m_client.lastError());
    m_lastError = 0;
    watchSocket();
    return true;
}

// Forgets what belongs to the session, so users or punches of one terminal are not taken for those
// of the next. The card set by SETSTRCARDNUMBER goes too, so it has to be set after CONNECT_NET.
// Events already in m_events stay and are still raised.
bool TCZKEM::DISCONNECT()
{
    CallScope scope(this);
    delete m_notifier;
    m_notifier = nullptr;
    m_client.disconnect();
    m_callerLock = false;
    m_users.clear();
    m_usersRead = false;
    m_userCursor = 0;
    m_log.reset();
    m_logCursor = 0;
    m_nextCard.reset();
    return true;
}

bool TCZKEM::ISTFTMACHINE(int)
{
    CallScope scope(this);
    // The notes give no rule for the platform's name: a terminal that names one is taken
    // for a TFT model.
    if (!m_client.readOption("~Platform"))
        return fail(m_client.lastError());
    m_lastError = 0;
    return true;
}

bool TCZKEM::ENABLEDEVICE(int, bool enable)
{
    CallScope scope(this);
    const bool ok = m_client.enableDevice(enable);
    m_lastError = m_client.lastError();
    // Remembers that the caller disabled the terminal, so that locked() does not enable it again
    // behind the caller's back. A failed request leaves the mark as it was.
    if (ok)
        m_callerLock = !enable;
    return ok;
}

// Disables the terminal, runs the step and enables it again, unless the caller already holds it
// disabled through ENABLEDEVICE; then only the step runs.
bool TCZKEM::locked(const std::function<bool()> &step)
{
    // Cleared so that an old code is not taken below for the step's own.
    m_lastError = 0;
    if (!m_callerLock && !m_client.enableDevice(false))
        return fail(m_client.lastError());
    const bool ok = step();
    // The step's own code goes first: a BAD_REPLY found while parsing would be missed by asking
    // the client alone. It is saved before the terminal is enabled, as that exchange can change
    // the client's last error.
    const int code = ok ? 0 : (m_lastError != 0 ? m_lastError : m_client.lastError());
    // The step may have lost the connection, and then there is nothing to enable.
    if (!m_callerLock && m_client.connected())
        m_client.enableDevice(true);
    m_lastError = code;
    return ok;
}

bool TCZKEM::REFRESHDATA(int)
{
    CallScope scope(this);
    const bool ok = m_client.refreshData();
    m_lastError = m_client.lastError();
    return ok;
}

bool TCZKEM::CANCELOPERATION()
{
    CallScope scope(this);
    const bool ok = m_client.cancelCapture();
    m_lastError = m_client.lastError();
    return ok;
}

bool TCZKEM::CLEARADMINISTRATORS(int)
{
    CallScope scope(this);
    const bool ok = m_client.clearAdmin();
    m_lastError = m_client.lastError();
    // Brings the kept users into line, so a later SSR_SETUSERINFO or SSR_ENABLEUSER works from the
    // new state.
    if (ok)
        for (UserEntry &u : m_users)
            u.privilege = 0;
    return ok;
}

bool TCZKEM::READALLGLOGDATA(int)
{
    CallScope scope(this);
    // The old log goes before the read, so after a failure SSR_GETGENERALLOGDATA reports NO_DATA
    // instead of earlier punches.
    m_log.reset();
    m_logCursor = 0;
    m_lastError = 0;
    return locked([this] {
        const auto set = m_client.readDataSet(DataSet::Attendance);
        if (!set)
            return fail(m_client.lastError());
        m_log = AttSet::of(std::move(*set));
        if (!m_log)
            return fail(localerror::BAD_REPLY);
        return true;
    });
}

// Hands each entry to the callback as its piece arrives and keeps no log, so SSR_GETGENERALLOGDATA
// has nothing to give afterwards. Entries handed over before a failure are not taken back, so a
// caller must look at the result before relying on them. The callback runs while the terminal is
// disabled, and a slow one prolongs that.
bool TCZKEM::READALLGLOGDATA(int, const std::function<void(const LogEntry &)> &each)
{
    CallScope scope(this);
    m_log.reset();
    m_logCursor = 0;
    m_lastError = 0;
    return locked([&] {
        std::optional<AttSetPieces> set;
        const bool read = m_client.readDataSet(DataSet::Attendance, [&](const Bytes &piece, std::uint32_t size) {
            // The total size comes with the pieces, so the parser can be set up only when the
            // first one is here.
            if (!set)
                set.emplace(size);
            return set->take(piece, [&each](const AttEntry &e) { each(logEntryOf(e)); });
        });
        if (!read)
            return fail(m_client.lastError());
        // A read can end without error and still have brought no piece or an incomplete set.
        if (!set || !set->complete())
            return fail(localerror::BAD_REPLY);
        return true;
    });
}

// Works on the kept log alone and exchanges nothing with the terminal. The cursor only moves
// forward; a new READALLGLOGDATA starts it over. On failure the output arguments are left as they
// were.
bool TCZKEM::SSR_GETGENERALLOGDATA(int, QString &user, int &verifyMode, int &inOutMode, int &year, int &month,
                                   int &day, int &hour, int &minute, int &second, int &workCode)
{
    if (!m_log || m_logCursor >= m_log->size())
        return fail(localerror::NO_DATA);
    const LogEntry e = logEntryOf(m_log->at(m_logCursor++));
    user = e.user;
    verifyMode = e.verifyMode;
    inOutMode = e.inOutMode;
    year = e.year;
    month = e.month;
    day = e.day;
    hour = e.hour;
    minute = e.minute;
    second = e.second;
    workCode = e.workCode;
    m_lastError = 0;
    return true;
}

bool TCZKEM::CLEARGLOG(int)
{
    CallScope scope(this);
    return locked([this] {
        if (!m_client.clearAttLog())
            return fail(m_client.lastError());
        m_client.refreshData();
        m_log.reset();
        m_logCursor = 0;
        return true;
    });
}

bool TCZKEM::GETDEVICESTATUS(int, int kind, int &value)
{
    CallScope scope(this);
    const auto offset = statusOffset(kind);
    // An unknown kind is refused before the terminal is disabled for nothing.
    if (!offset)
        return fail(localerror::BAD_ARGUMENT);
    return locked([&] {
        const auto block = m_client.readStatusBlock();
        if (!block)
            return fail(m_client.lastError());
        // The value is unsigned and is capped to fit an int: 0xFFFFFFFF gives 2147483647, not -1.
        value = static_cast<int>(std::min<std::uint32_t>(getU32(block->data() + *offset), 0x7FFFFFFF));
        return true;
    });
}

bool TCZKEM::GETSERIALNUMBER(int, QString &serial)
{
    CallScope scope(this);
    const auto value = m_client.readOption("~SerialNumber");
    if (!value)
        return fail(m_client.lastError());
    serial = fromTerminalText(*value);
    m_lastError = 0;
    return true;
}

bool TCZKEM::GETDEVICETIME(int, int &year, int &month, int &day, int &hour, int &minute, int &second)
{
    CallScope scope(this);
    const auto value = m_client.getTime();
    if (!value)
        return fail(m_client.lastError());
    const DateTime t = decodeTime(*value);
    year = t.year;
    month = t.month;
    day = t.day;
    hour = t.hour;
    minute = t.minute;
    second = t.second;
    m_lastError = 0;
    return true;
}

bool TCZKEM::SETDEVICETIME(int)
{
    CallScope scope(this);
    // One reading of the clock serves both date and time, so midnight cannot fall between the two.
    const QDateTime now = QDateTime::currentDateTime();
    const auto value = encodeTime(DateTime{now.date().year(), now.date().month(), now.date().day(),
                                           now.time().hour(), now.time().minute(), now.time().second()});
    if (!value)
        return fail(localerror::BAD_ARGUMENT);
    if (!m_client.setTime(*value))
        return fail(m_client.lastError());
    m_client.refreshData();
    m_lastError = 0;
    return true;
}

bool TCZKEM::PLAYVOICEBYINDEX(int index)
{
    CallScope scope(this);
    // The cast below would turn -1 into 4294967295.
    if (index < 0)
        return fail(localerror::BAD_ARGUMENT);
    const bool ok = m_client.testVoice(static_cast<std::uint32_t>(index));
    m_lastError = m_client.lastError();
    return ok;
}

// Reads the user list anew and moves the cursor to its start. m_usersRead is set only once the set
// has been parsed, so after a failure the next lookup tries again, while a list without users
// still counts as read. Pointers from keptUser() do not survive this call.
bool TCZKEM::fetchUsers()
{
    m_users.clear();
    m_usersRead = false;
    m_userCursor = 0;
    return locked([this] {
        const auto set = m_client.readDataSet(DataSet::Users);
        if (!set)
            return fail(m_client.lastError());
        auto users = parseUserSet(*set);
        if (!users)
            return fail(localerror::BAD_REPLY);
        m_users = std::move(*users);
        m_usersRead = true;
        return true;
    });
}

bool TCZKEM::READALLUSERID(int)
{
    CallScope scope(this);
    m_lastError = 0;
    return fetchUsers();
}

// Needs READALLUSERID first, and reports NO_DATA once the list is used up.
bool TCZKEM::SSR_GETALLUSERINFO(int, QString &user, QString &name, QString &password, int &privilege, bool &enabled)
{
    if (m_userCursor >= m_users.size())
        return fail(localerror::NO_DATA);
    const UserEntry &u = m_users[m_userCursor++];
    user = fromTerminalText(u.id);
    name = fromTerminalText(u.name);
    password = fromTerminalText(u.password);
    privilege = u.privilege;
    enabled = !u.disabled;
    // The card has no output argument here; the caller gets it from CardNumber() before moving on
    // to the next user.
    m_lastCard = u.card;
    m_lastError = 0;
    return true;
}

qint64 TCZKEM::CardNumber(int) const
{
    return m_lastCard;
}

// Sends nothing, but keeps the card for the next SSR_SETUSERINFO. Empty text stores 0, which takes
// the user's card away; without this call an existing user's card stays as it is.
bool TCZKEM::SETSTRCARDNUMBER(const QString &card)
{
    const QString digits = card.trimmed();
    if (digits.isEmpty()) {
        m_nextCard = 0;
        return true;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    // isDigits() refuses a sign even where the conversion accepts one. The largest card is
    // 4294967295, which still fits 32 bits.
    if (!ok || !isDigits(digits) || value > 0xFFFFFFFFull)
        return fail(localerror::BAD_ARGUMENT);
    m_nextCard = static_cast<std::uint32_t>(value);
    m_lastError = 0;
    return true;
}

// Finds a user in the kept list, reading the list first if that has not been done. The pointer
// leads into m_users and is good only until the list changes, so callers that write or delete copy
// what they need. On null, m_lastError is already set.
const UserEntry *TCZKEM::keptUser(const QString &user)
{
    if (!m_usersRead && !fetchUsers())
        return nullptr;
    // The id exactly as given first: the terminal's own ids, blanks and all, are what the
    // user check hands back. Callers that pad a number are served by the trimmed id.
    for (const std::string &id : {toTerminalText(user), toTerminalText(user.trimmed())})
        for (const UserEntry &u : m_users)
            if (u.id == id)
                return &u;
    fail(localerror::NOT_FOUND);
    return nullptr;
}

bool TCZKEM::writeUser(const UserEntry &entry)
{
    return locked([&] {
        if (!m_client.writeUser(entry))
            return fail(m_client.lastError());
        m_client.refreshData();
        // Matched by sn, so the kept list follows the write without being read again. Callers pass
        // an entry of their own, not a reference into m_users, which push_back could move.
        const auto it = std::find_if(m_users.begin(), m_users.end(), [&](const UserEntry &u) { return u.sn == entry.sn; });
        if (it != m_users.end())
            *it = entry;
        else
            m_users.push_back(entry);
        return true;
    });
}

bool TCZKEM::SSR_SETUSERINFO(int, const QString &user, const QString &name, const QString &password, int privilege,
                             bool enabled)
{
    CallScope scope(this);
    // Taken before the checks, so a call refused for its arguments uses the card up as well.
    const std::optional<std::uint32_t> card = m_nextCard;
    m_nextCard.reset(); // the card set beforehand is for this write only
    const std::string id = toTerminalText(user.trimmed());
    const std::string pass = toTerminalText(password);
    // The widths count bytes. An id or password that is too long is refused, while a long name is
    // cut further down.
    if (id.empty() || id.size() > kUserIdWidth || pass.size() > kUserPasswordWidth || privilege < 0 || privilege > 3)
        return fail(localerror::BAD_ARGUMENT);
    // The list is needed to tell a change from a new user and to find an sn that is not taken.
    if (!m_usersRead && !fetchUsers())
        return false;
    UserEntry entry;
    const auto it = std::find_if(m_users.begin(), m_users.end(), [&](const UserEntry &u) { return u.id == id; });
    if (it != m_users.end()) {
        entry = *it; // keeps the sn, group and time zones the terminal has
    } else {
        // A new user gets the highest sn plus one: with 1, 2 and 5 in use it is 6, and gaps are
        // not filled. In an empty list it is 1.
        std::uint16_t top = 0;
        for (const UserEntry &u : m_users)
            top = std::max(top, u.sn);
        entry.sn = static_cast<std::uint16_t>(top + 1);
        entry.id = id;
        entry.group = 1;
    }
    entry.name = toTerminalText(name).substr(0, kUserNameWidth - 1);
    entry.password = pass;
    entry.privilege = privilege;
    entry.disabled = !enabled;
    // A card set beforehand wins. Without one, an existing user keeps the card copied with the
    // entry and a new user gets 0.
    if (card)
        entry.card = *card;
    else if (it == m_users.end())
        entry.card = 0;
    return writeUser(entry);
}

bool TCZKEM::SSR_GETUSERINFO(int, const QString &user, QString &name, QString &password, int &privilege,
                             bool &enabled)
{
    CallScope scope(this);
    // Answers from the kept list, so a change made at the terminal itself shows only after
    // READALLUSERID.
    const UserEntry *u = keptUser(user);
    if (!u)
        return false;
    name = fromTerminalText(u->name);
    password = fromTerminalText(u->password);
    privilege = u->privilege;
    enabled = !u->disabled;
    m_lastCard = u->card;
    m_lastError = 0;
    return true;
}

bool TCZKEM::SSR_ENABLEUSER(int, const QString &user, bool enabled)
{
    CallScope scope(this);
    const UserEntry *u = keptUser(user);
    if (!u)
        return false;
    // A copy is changed, so the kept entry stays as it was if the write fails.
    UserEntry entry = *u;
    entry.disabled = !enabled;
    return writeUser(entry);
}

// The backup number chooses what goes: 0 to 9 one finger's template, 10 the password, 11 all the
// user's templates, 12 the templates and then the user.
bool TCZKEM::SSR_DELETEENROLLDATA(int, const QString &user, int backupNumber)
{
    CallScope scope(this);
    const UserEntry *u = keptUser(user);
    if (!u)
        return false;
    // A copy, because erasing from m_users below would leave the pointer dangling.
    const UserEntry entry = *u;
    bool ok = false;
    if (backupNumber >= 0 && backupNumber <= 9) {
        ok = m_client.deleteTemplate(entry.id, static_cast<std::uint8_t>(backupNumber));
    } else if (backupNumber == 10) {
        // The password is removed by writing the whole record back with that field empty, so the
        // other fields have to be carried over.
        UserEntry cleared = entry;
        cleared.password.clear();
        ok = m_client.writeUser(cleared);
        for (UserEntry &kept : m_users)
            if (ok && kept.sn == entry.sn)
                kept = cleared;
    } else if (backupNumber == 11) {
        ok = m_client.deleteUserTemplates(entry.sn);
    } else if (backupNumber == 12) {
        // A failure to delete the templates does not stop the user's deletion, which alone decides
        // the result.
        if (m_client.deleteUserTemplates(entry.sn))
            m_client.refreshData();
        ok = m_client.deleteUser(entry.sn);
        if (ok)
            std::erase_if(m_users, [&](const UserEntry &kept) { return kept.sn == entry.sn; });
    } else {
        return fail(localerror::BAD_ARGUMENT);
    }
    // Saved before refreshData(), which can change the client's last error.
    const int code = m_client.lastError();
    if (m_client.connected())
        m_client.refreshData();
    m_lastError = ok ? 0 : code;
    return ok;
}

bool TCZKEM::DELETEUSERINFOEX(int, const QString &user)
{
    CallScope scope(this);
    const UserEntry *u = keptUser(user);
    if (!u)
        return false;
    // The user's record goes, and with it what the terminal keeps under it.
    const std::uint16_t sn = u->sn;
    // One request only: unlike backup number 12 above, no separate one is sent for the templates.
    const bool ok = m_client.deleteUser(sn);
    const int code = m_client.lastError();
    if (ok) {
        std::erase_if(m_users, [sn](const UserEntry &kept) { return kept.sn == sn; });
        m_client.refreshData();
    }
    m_lastError = ok ? 0 : code;
    return ok;
}

bool TCZKEM::SSR_GETUSERTMPSTR(int, const QString &user, int finger, QString &text, int &length)
{
    CallScope scope(this);
    // Templates can be read and written for fingers 0 to 15, whereas enrolment takes 0 to 9.
    if (finger < 0 || finger > 15)
        return fail(localerror::BAD_ARGUMENT);
    const UserEntry *u = keptUser(user);
    if (!u)
        return false;
    const auto data = m_client.readTemplate(u->sn, static_cast<std::uint8_t>(finger));
    if (!data)
        return fail(m_client.lastError());
    const QByteArray bytes(reinterpret_cast<const char *>(data->data()), static_cast<qsizetype>(data->size()));
    text = QString::fromLatin1(bytes.toBase64());
    // The length counts the binary template, not the text: 3 bytes make 4 Base64 characters but
    // give a length of 3.
    length = static_cast<int>(bytes.size());
    m_lastError = 0;
    return true;
}

bool TCZKEM::SSR_SETUSERTMPSTR(int, const QString &user, int finger, const QString &text)
{
    CallScope scope(this);
    if (finger < 0 || finger > 15)
        return fail(localerror::BAD_ARGUMENT);
    // With this option one stray character refuses the whole text. By default Qt skips such
    // characters, and a damaged template would be uploaded.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return fail(localerror::BAD_ARGUMENT);
    const UserEntry *u = keptUser(user);
    if (!u)
        return false;
    const std::uint16_t sn = u->sn;
    const Bytes data(decoded.decoded.begin(), decoded.decoded.end());
    return locked([&] {
        if (!m_client.uploadTemplate(sn, static_cast<std::uint8_t>(finger), 1, data))
            return fail(m_client.lastError());
        m_client.refreshData();
        return true;
    });
}

// Sends the id without looking it up, so the user list need not be read. The finger may be any
// value that fits a byte.
bool TCZKEM::SSR_DELUSERTMPEXT(int, const QString &user, int finger)
{
    CallScope scope(this);
    const std::string id = toTerminalText(user.trimmed());
    if (id.empty() || finger < 0 || finger > 255)
        return fail(localerror::BAD_ARGUMENT);
    const bool ok = m_client.deleteTemplate(id, static_cast<std::uint8_t>(finger));
    const int code = m_client.lastError();
    if (ok)
        m_client.refreshData();
    m_lastError = code;
    return ok;
}

bool TCZKEM::REGEVENT(int, int mask)
{
    CallScope scope(this);
    const bool ok = m_client.registerEvents(static_cast<std::uint32_t>(mask));
    m_lastError = m_client.lastError();
    return ok;
}

// Checks the id against what the terminal says of itself, removes the finger's old template, stops
// a running capture and starts the enrolment. True means only that it has started; the outcome
// comes through OnEnrollFinger and OnEnrollFingerEx.
bool TCZKEM::STARTENROLLEX(const QString &user, int finger, int flag)
{
    CallScope scope(this);
    const QString trimmed = user.trimmed();
    const std::string id = toTerminalText(trimmed);
    if (id.empty() || id.size() > kUserIdWidth || finger < 0 || finger > 9)
        return fail(localerror::BAD_ARGUMENT);
    if (const auto width = m_client.readOption("~PIN2Width")) {
        bool ok = false;
        // With a width of 5, the id "123456" is refused. If the option is missing or is not a
        // positive number, this check is passed over.
        const int max = QString::fromStdString(*width).trimmed().toInt(&ok);
        if (ok && max > 0 && static_cast<int>(id.size()) > max)
            return fail(localerror::BAD_ARGUMENT);
    } else if (!m_client.connected()) {
        return fail(m_client.lastError());
    }
    // ACK_ERROR for this option means the terminal takes digits only.
    if (!m_client.readOption("~IsABCPinEnable") && !isDigits(trimmed)) {
        // A refused option and a lost connection both give an empty result, so connected() tells
        // them apart.
        return fail(m_client.connected() ? localerror::BAD_ARGUMENT : m_client.lastError());
    }
    m_client.readOption("~T9FunOn");
    if (!m_usersRead)
        fetchUsers();
    // The terminal is asked whether the finger has a template before a deletion is sent. If the
    // list could not be read there is nothing to go through, and the enrolment goes ahead.
    for (const UserEntry &u : m_users)
        if (u.id == id && m_client.readTemplate(u.sn, static_cast<std::uint8_t>(finger)))
            m_client.deleteTemplate(id, static_cast<std::uint8_t>(finger));
    m_client.cancelCapture();
    // Any flag other than 3 is sent as 1.
    const std::uint8_t mark = flag == 3 ? 3 : 1;
    if (!m_client.startEnroll(id, static_cast<std::uint8_t>(finger), mark))
        return fail(m_client.lastError());
    // Kept for a failed enrolment, whose event is reported under this id. Events are raised after
    // the call, so the name is in place by then.
    m_enrolUser = trimmed;
    m_lastError = 0;
    return true;
}

bool TCZKEM::STARTENROLL(int user, int finger)
{
    CallScope scope(this);
    if (user <= 0 || finger < 0 || finger > 9)
        return fail(localerror::BAD_ARGUMENT);
    const std::string id = std::to_string(user);
    // An int can have ten digits, as in 2147483647, so the width is checked here too.
    if (id.size() > kUserIdWidth)
        return fail(localerror::BAD_ARGUMENT);
    m_client.cancelCapture();
    // This form also starts verification, which STARTENROLLEX does not, and fails if either
    // request does.
    if (!m_client.startEnroll(id, static_cast<std::uint8_t>(finger), 1) || !m_client.startVerify())
        return fail(m_client.lastError());
    m_enrolUser = QString::fromStdString(id);
    m_lastError = 0;
    return true;
}

bool TCZKEM::STARTIDENTIFY()
{
    CallScope scope(this);
    const bool ok = m_client.startVerify();
    m_lastError = m_client.lastError();
    return ok;
}

// Reading the code does not clear it, and the result is true whatever the code.
bool TCZKEM::GETLASTERROR(int &code) const
{
    code = m_lastError;
    return true;
}

} // namespace velmor
