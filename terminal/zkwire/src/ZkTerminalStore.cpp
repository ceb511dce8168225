/*
 * Keeps a terminal's users, fingerprint templates and punch log in memory, and saves or restores
 * them as tab-separated text. Users and templates are linked by the number sn, while punches carry
 * both sn and the textual id. The user list stays ordered by sn because additions here go through
 * upsertUser, including those made while loading. The terminal clock is not stored as a time but
 * as clockOffset, a difference in seconds from the host clock. Loading fills a separate store
 * first and replaces the current one only after the whole file has parsed.
 */
#include "zkwire/ZkTerminalStore.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

namespace velmor::zk {

namespace {
// Reads the fields as host local time, the inverse of fromEpoch. Years count from 1900 and months
// from 0 in std::tm, so March 2024 becomes 124 and 2.
std::time_t toEpoch(const DateTime &t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A negative value makes mktime work out whether daylight saving applies; the zero left by
    // initialization would claim it never does.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

DateTime fromEpoch(std::time_t value)
{
    std::tm tm{};
    localtime_r(&value, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Writes two lowercase digits per byte, high half first, so 0x3f becomes "3f"; empty data gives an
// empty string.
std::string hex(const Bytes &data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Returns false on an odd length or when strtol stops before the end of a pair. In the second case
// out already holds the bytes decoded so far, so callers must drop it.
bool unhex(const std::string &text, Bytes &out)
{
    if (text.size() % 2)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::string byte = text.substr(i, 2);
        char *end = nullptr;
        const long v = std::strtol(byte.c_str(), &end, 16);
        if (*end)
            return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

std::vector<std::string> splitTabs(const std::string &line)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    // getline reports no field after a final tab, so the empty one is added here. A template saved
    // without data ends in a tab, and load would otherwise count four fields instead of five and
    // reject it.
    if (!line.empty() && line.back() == '\t')
        out.emplace_back();
    return out;
}

// Always returns false, so a failing caller can set the message and return in one statement. A
// null why means no message is wanted.
bool setWhy(std::string *why, const std::string &text)
{
    if (why)
        *why = text;
    return false;
}
} // namespace

// Returns null when no user matches. The pointer refers to an element of users, so don't keep it
// across calls that add or remove users.
UserEntry *ZkTerminalStore::userBySn(std::uint16_t sn)
{
    for (UserEntry &u : users)
        if (u.sn == sn)
            return &u;
    return nullptr;
}

UserEntry *ZkTerminalStore::userById(const std::string &id)
{
    for (UserEntry &u : users)
        if (u.id == id)
            return &u;
    return nullptr;
}

const UserEntry *ZkTerminalStore::userById(const std::string &id) const
{
    return const_cast<ZkTerminalStore *>(this)->userById(id);
}

// Goes one above the highest number in use and does not fill gaps: 1, 2 and 5 give 6, and an empty
// store gives 1.
std::uint16_t ZkTerminalStore::nextSn() const
{
    std::uint16_t top = 0;
    for (const UserEntry &u : users)
        top = std::max(top, u.sn);
    return static_cast<std::uint16_t>(top + 1);
}

std::uint16_t ZkTerminalStore::addUser(const std::string &id, const std::string &name, std::uint32_t card,
                                       int privilege, const std::string &password)
{
    UserEntry u;
    // A known id keeps its sn, so its templates stay attached. The rest of the entry is rebuilt,
    // so fields not passed in return to their defaults.
    const UserEntry *existing = userById(id);
    u.sn = existing ? existing->sn : nextSn();
    u.id = id;
    u.name = name;
    u.card = card;
    u.privilege = privilege;
    u.password = password;
    upsertUser(u);
    return u.sn;
}

// Matches on sn, not on id. A match is overwritten in place, which cannot disturb the order.
void ZkTerminalStore::upsertUser(const UserEntry &user)
{
    if (UserEntry *u = userBySn(user.sn)) {
        *u = user;
        return;
    }
    // The binary search relies on users being sorted by sn. With 1, 2 and 5 present, 3 is inserted
    // before 5.
    const auto at = std::lower_bound(users.begin(), users.end(), user.sn,
                                     [](const UserEntry &u, std::uint16_t sn) { return u.sn < sn; });
    users.insert(at, user);
}

bool ZkTerminalStore::removeUser(std::uint16_t sn)
{
    const auto it = std::find_if(users.begin(), users.end(), [sn](const UserEntry &u) { return u.sn == sn; });
    if (it == users.end())
        return false;
    users.erase(it);
    // If the removed user had the highest sn, nextSn hands that number out again, and leftover
    // templates would then belong to the new user. Punches stay in the log.
    removeTemplates(sn);
    return true;
}

TemplateEntry *ZkTerminalStore::templateOf(std::uint16_t sn, std::uint8_t finger)
{
    for (TemplateEntry &t : templates)
        if (t.sn == sn && t.finger == finger)
            return &t;
    return nullptr;
}

// Keeps one template for each pair of sn and finger; a second one replaces the first.
void ZkTerminalStore::putTemplate(const TemplateEntry &t)
{
    if (TemplateEntry *old = templateOf(t.sn, t.finger))
        *old = t;
    else
        templates.push_back(t);
}

bool ZkTerminalStore::removeTemplate(std::uint16_t sn, std::uint8_t finger)
{
    const auto it = std::find_if(templates.begin(), templates.end(),
                                 [&](const TemplateEntry &t) { return t.sn == sn && t.finger == finger; });
    if (it == templates.end())
        return false;
    templates.erase(it);
    return true;
}

int ZkTerminalStore::removeTemplates(std::uint16_t sn)
{
    const auto before = templates.size();
    std::erase_if(templates, [sn](const TemplateEntry &t) { return t.sn == sn; });
    return static_cast<int>(before - templates.size());
}

// The punch is logged even if the id is unknown, with sn 0, or if the time cannot be encoded, with
// time 0. The returned reference lets the caller adjust the entry, but only until attLog next
// changes.
AttEntry &ZkTerminalStore::addPunch(const std::string &id, const DateTime &when, std::uint8_t verify,
                                    std::uint8_t state)
{
    AttEntry e;
    const UserEntry *u = userById(id);
    e.sn = u ? u->sn : 0;
    e.id = id;
    e.verify = verify;
    e.state = state;
    e.time = encodeTime(when).value_or(0);
    attLog.push_back(e);
    return attLog.back();
}

DateTime ZkTerminalStore::terminalNow() const
{
    return fromEpoch(std::time(nullptr) + clockOffset);
}

std::uint32_t ZkTerminalStore::terminalTime() const
{
    return encodeTime(terminalNow()).value_or(0);
}

// Stores only the difference, so the terminal clock keeps running with the host. If the host is at
// 1000 seconds and the value decodes to 1600, the offset is 600, and 10 host seconds later
// terminalNow uses 1610.
void ZkTerminalStore::setTerminalTime(std::uint32_t value)
{
    clockOffset = static_cast<std::int64_t>(toEpoch(decodeTime(value))) - static_cast<std::int64_t>(std::time(nullptr));
}

StatusCounters ZkTerminalStore::counters(const ZkTerminalConfig &config) const
{
    StatusCounters c;
    for (const UserEntry &u : users) {
        c.admins += u.privilege > 0;
        c.passwords += !u.password.empty();
    }
    c.users = static_cast<std::uint32_t>(users.size());
    c.templates = static_cast<std::uint32_t>(templates.size());
    // A nonzero claimedAttRecords replaces the real log size, and the free count below is then
    // based on it too.
    c.attRecords = config.claimedAttRecords ? config.claimedAttRecords : static_cast<std::uint32_t>(attLog.size());
    c.templateCapacity = config.templateCapacity;
    c.userCapacity = config.userCapacity;
    c.attCapacity = config.attCapacity;
    // Clamps at zero because unsigned subtraction would wrap: capacity 1000 with 1200 used gives
    // 0, not a huge number.
    const auto freeOf = [](std::uint32_t cap, std::uint32_t used) { return cap > used ? cap - used : 0u; };
    c.templatesFree = freeOf(config.templateCapacity, c.templates);
    c.usersFree = freeOf(config.userCapacity, c.users);
    c.attFree = freeOf(config.attCapacity, c.attRecords);
    c.faceCapacity = config.faceCapacity;
    return c;
}

// The field order and count of each record must match what load expects. Byte-sized values are
// cast to int because a stream would print them as characters.
bool ZkTerminalStore::save(const std::string &path, std::string *why) const
{
    std::ofstream out(path, std::ios::trunc);
    if (!out)
        return setWhy(why, "cannot write " + path);
    out << "clock\t" << clockOffset << '\n';
    for (const UserEntry &u : users)
        out << "user\t" << u.sn << '\t' << u.id << '\t' << u.name << '\t' << u.password << '\t' << u.privilege
            << '\t' << (u.disabled ? 1 : 0) << '\t' << u.card << '\t' << int(u.group) << '\n';
    for (const TemplateEntry &t : templates)
        out << "template\t" << t.sn << '\t' << int(t.finger) << '\t' << int(t.flag) << '\t' << hex(t.data) << '\n';
    for (const AttEntry &e : attLog)
        out << "punch\t" << e.sn << '\t' << e.id << '\t' << int(e.verify) << '\t' << e.time << '\t' << int(e.state)
            << '\n';
    // Flushing first brings out errors from buffered writes, so the stream state tested next
    // covers them.
    out.flush();
    return out ? true : setWhy(why, "cannot write " + path);
}

bool ZkTerminalStore::load(const std::string &path, std::string *why)
{
    std::ifstream in(path);
    if (!in)
        return setWhy(why, "cannot read " + path);
    // Everything is read into this temporary store, so a bad line leaves the current contents
    // untouched.
    ZkTerminalStore loaded;
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            // Counts skipped blank and # lines as well, so the number in the error message matches
            // the line in the file.
            ++number;
            if (line.empty() || line[0] == '#')
                continue;
            const auto f = splitTabs(line);
            if (f[0] == "clock" && f.size() == 2) {
                loaded.clockOffset = std::stoll(f[1]);
            } else if (f[0] == "user" && f.size() == 9) {
                UserEntry u;
                u.sn = static_cast<std::uint16_t>(std::stoul(f[1]));
                u.id = f[2];
                u.name = f[3];
                u.password = f[4];
                u.privilege = std::stoi(f[5]);
                u.disabled = f[6] == "1";
                u.card = static_cast<std::uint32_t>(std::stoul(f[7]));
                u.group = static_cast<std::uint8_t>(std::stoul(f[8]));
                // Users may appear in any order in the file, since this sorts them; a repeated sn
                // keeps the last record.
                loaded.upsertUser(u);
            } else if (f[0] == "template" && f.size() == 5) {
                TemplateEntry t;
                t.sn = static_cast<std::uint16_t>(std::stoul(f[1]));
                t.finger = static_cast<std::uint8_t>(std::stoul(f[2]));
                t.flag = static_cast<std::uint8_t>(std::stoul(f[3]));
                if (!unhex(f[4], t.data))
                    throw std::invalid_argument("template");
                loaded.putTemplate(t);
            } else if (f[0] == "punch" && f.size() == 6) {
                AttEntry e;
                e.sn = static_cast<std::uint16_t>(std::stoul(f[1]));
                e.id = f[2];
                e.verify = static_cast<std::uint8_t>(std::stoul(f[3]));
                e.time = static_cast<std::uint32_t>(std::stoul(f[4]));
                e.state = static_cast<std::uint8_t>(std::stoul(f[5]));
                loaded.attLog.push_back(e);
            } else {
                // An unknown record name or a wrong field count ends up here and fails the whole
                // load, as do the exceptions std::stoul and its relatives throw on text that is
                // not a number.
                throw std::invalid_argument("record");
            }
        }
    } catch (const std::exception &) {
        return setWhy(why, path + ": bad line " + std::to_string(number));
    }
    *this = std::move(loaded);
    return true;
}

// Adds to whatever the store already holds. Ids that already exist are overwritten by addUser but
// keep their sn.
void addDemoData(ZkTerminalStore &store, int users, int punches)
{
    for (int n = 1; n <= users; ++n)
        store.addUser(std::to_string(n), "USUARIO " + std::to_string(n), 100000u + static_cast<std::uint32_t>(n));
    const std::uint32_t start = *encodeTime(DateTime{2024, 3, 1, 7, 0, 0});
    // A negative punches would turn into an enormous size when cast, hence the clamp; the loop
    // below then adds nothing.
    store.attLog.reserve(store.attLog.size() + static_cast<std::size_t>(std::max(punches, 0)));
    for (int i = 0; i < punches; ++i) {
        // Cycles through the demo ids: with 3 users, punches 0 to 3 go to 1, 2, 3 and 1. With no
        // users it avoids a division by zero and gives each punch its own id.
        const int n = users > 0 ? i % users + 1 : i + 1;
        AttEntry e;
        const UserEntry *u = store.userById(std::to_string(n));
        e.sn = u ? u->sn : 0;
        e.id = std::to_string(n);
        e.time = start + static_cast<std::uint32_t>(i) * 60u;
        e.state = static_cast<std::uint8_t>(i % 2);
        store.attLog.push_back(e);
    }
}

} // namespace velmor::zk
