/*
 * Converts terminal records between structs and their fixed byte layouts. A data set is a 4-byte
 * size followed by its entries, and the build functions reserve the size, append the entries and
 * fill the size in last. The parse functions check that size against the real length before
 * reading entries and return nothing on a mismatch. Attendance sets can also be read entry by
 * entry through AttSet, or while they arrive in pieces through AttSetPieces. The rest covers
 * status counters and event payloads, where builder and parser must agree on each offset.
 */
#include "zkwire/ZkRecords.h"

#include <algorithm>
#include <bit>

namespace velmor::zk {

// The level is kept as a run of set bits above the disabled bit, after clamping to 0 to 3.
// Privilege 2 on a disabled user gives level 3 and the byte 7.
std::uint8_t privilegeByte(int privilege, bool disabled)
{
    const int p = privilege < 0 ? 0 : (privilege > 3 ? 3 : privilege);
    const int level = (1 << p) - 1; // 0, 1, 3, 7
    return static_cast<std::uint8_t>((level << 1) | (disabled ? 1 : 0));
}

// Counting the set bits undoes privilegeByte: byte 7 shifts to 3, which has two bits, so the
// privilege is 2. The disabled bit is shifted out first.
int privilegeFromByte(std::uint8_t byte)
{
    return std::popcount(static_cast<unsigned>((byte >> 1) & 0x07));
}

// The field order here fixes the offsets getUserEntry reads, such as the name at 11 and the id at
// 48, so both change together.
void putUserEntry(Bytes &out, const UserEntry &u)
{
    putU16(out, u.sn);
    out.push_back(privilegeByte(u.privilege, u.disabled));
    putText(out, u.password, kUserPasswordWidth);
    // The name is cut one byte short of its field, so a zero follows it even at full length.
    putText(out, u.name.substr(0, kUserNameWidth - 1), kUserNameWidth);
    putU32(out, u.card);
    out.push_back(u.group);
    putU16(out, u.ownTimeZones);
    for (std::uint16_t tz : u.timeZones)
        putU16(out, tz);
    putText(out, u.id, kUserIdWidth);
    out.insert(out.end(), 15, 0);
}

// Does no length check of its own: the caller must supply a whole entry of kUserEntrySize bytes.
UserEntry getUserEntry(const std::uint8_t *p)
{
    UserEntry u;
    u.sn = getU16(p);
    u.disabled = (p[2] & 1) != 0;
    u.privilege = privilegeFromByte(p[2]);
    u.password = getText(p + 3, kUserPasswordWidth);
    u.name = getText(p + 11, kUserNameWidth);
    u.card = getU32(p + 35);
    u.group = p[39];
    u.ownTimeZones = getU16(p + 40);
    for (int i = 0; i < 3; ++i)
        u.timeZones[static_cast<std::size_t>(i)] = getU16(p + 42 + 2 * i);
    u.id = getText(p + 48, kUserIdWidth);
    return u;
}

// The id and its 15 zero bytes fill 24 bytes after the number, which puts verify at 26, the time
// at 27 and the state at 31, where getAttEntry reads them.
void putAttEntry(Bytes &out, const AttEntry &e)
{
    putU16(out, e.sn);
    putText(out, e.id, kUserIdWidth);
    out.insert(out.end(), 15, 0);
    out.push_back(e.verify);
    putU32(out, e.time);
    out.push_back(e.state);
    // These eight closing bytes are constant and getAttEntry does not read them, but they count
    // towards the entry size.
    for (std::uint8_t b : {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00})
        out.push_back(b);
}

AttEntry getAttEntry(const std::uint8_t *p)
{
    AttEntry e;
    e.sn = getU16(p);
    e.id = getText(p + 2, kUserIdWidth);
    e.verify = p[26];
    e.time = getU32(p + 27);
    e.state = p[31];
    return e;
}

namespace {
constexpr std::uint8_t kUserRequest[11] = {0x01, 0x09, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kTemplateRequest[11] = {0x01, 0x07, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kAttRequest[11] = {0x01, 0x0d, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0};

const std::uint8_t *requestBytes(DataSet set)
{
    switch (set) {
    case DataSet::Users: return kUserRequest;
    case DataSet::Templates: return kTemplateRequest;
    case DataSet::Attendance: break;
    }
    return kAttRequest;
}

// A set is built in place: room for its 4-byte size first, the entries behind it, then
// the size filled in (a set of a large log is tens of megabytes: one pass, no copy).
Bytes startSet(std::size_t expectedBody)
{
    Bytes out;
    out.reserve(4 + expectedBody);
    putU32(out, 0);
    return out;
}

// The size leaves out its own four bytes and goes in low byte first: two 40-byte attendance
// entries give 80, 0, 0, 0.
Bytes finishSet(Bytes set)
{
    const auto size = static_cast<std::uint32_t>(set.size() - 4);
    for (int i = 0; i < 4; ++i)
        set[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((size >> (8 * i)) & 0xFF);
    return set;
}

// The entries of a fixed-size set, or nothing when the set is malformed.
std::optional<std::size_t> entryCount(const Bytes &set, std::size_t entrySize)
{
    if (set.size() < 4)
        return std::nullopt;
    const std::uint32_t size = getU32(set.data());
    // The stated size must match the bytes present and divide into whole entries. A size of 0 is
    // valid and means no entries.
    if (size != set.size() - 4 || size % entrySize != 0)
        return std::nullopt;
    return size / entrySize;
}
} // namespace

Bytes dataSetRequest(DataSet set)
{
    const std::uint8_t *p = requestBytes(set);
    return Bytes(p, p + 11);
}

// Compares against the exact request of each set, so a different length or a single differing byte
// gives nothing.
std::optional<DataSet> dataSetFromRequest(const Bytes &request)
{
    for (DataSet set : {DataSet::Users, DataSet::Templates, DataSet::Attendance})
        if (request == dataSetRequest(set))
            return set;
    return std::nullopt;
}

Bytes buildUserSet(const std::vector<UserEntry> &users)
{
    Bytes set = startSet(users.size() * kUserEntrySize);
    for (const UserEntry &u : users)
        putUserEntry(set, u);
    return finishSet(std::move(set));
}

Bytes buildAttSet(const std::vector<AttEntry> &entries)
{
    Bytes set = startSet(entries.size() * kAttEntrySize);
    for (const AttEntry &e : entries)
        putAttEntry(set, e);
    return finishSet(std::move(set));
}

// Templates vary in length, so each entry starts with its own.
Bytes buildTemplateSet(const std::vector<TemplateEntry> &templates)
{
    std::size_t expected = 0;
    for (const TemplateEntry &t : templates)
        expected += 6 + t.data.size();
    Bytes set = startSet(expected);
    for (const TemplateEntry &t : templates) {
        // The length includes the six header bytes: 512 bytes of data are stored as 518. It has 16
        // bits, so data must stay within 65529 bytes.
        putU16(set, static_cast<std::uint16_t>(t.data.size() + 6));
        putU16(set, t.sn);
        set.push_back(t.finger);
        set.push_back(t.flag);
        set.insert(set.end(), t.data.begin(), t.data.end());
    }
    return finishSet(std::move(set));
}

std::optional<std::vector<UserEntry>> parseUserSet(const Bytes &set)
{
    const auto n = entryCount(set, kUserEntrySize);
    if (!n)
        return std::nullopt;
    std::vector<UserEntry> users;
    users.reserve(*n);
    for (std::size_t i = 0; i < *n; ++i)
        users.push_back(getUserEntry(set.data() + 4 + i * kUserEntrySize));
    return users;
}

// The set is checked once here, which lets at compute an entry's position without checks.
std::optional<AttSet> AttSet::of(Bytes set)
{
    const auto n = entryCount(set, kAttEntrySize);
    if (!n)
        return std::nullopt;
    return AttSet(std::move(set), *n);
}

// The index must be below the number of entries counted by of. The entry is decoded anew on each
// call.
AttEntry AttSet::at(std::size_t index) const
{
    return getAttEntry(m_set.data() + 4 + index * kAttEntrySize);
}

// Reads an attendance set as it arrives, cut at any byte, and passes each entry on once it is
// whole. True means that nothing is wrong so far, not that the set is complete. After a failure
// each later call returns false too.
bool AttSetPieces::take(const Bytes &piece, const std::function<void(const AttEntry &)> &each)
{
    if (!m_ok)
        return false;
    // m_seen stays at or below m_setSize, so the subtraction cannot wrap.
    if (piece.size() > m_setSize - m_seen)
        return m_ok = false;
    std::size_t at = 0;
    // The prefix first: the size of the entries, which must fill the rest of the set.
    if (m_seen < 4) {
        // m_partial gathers the prefix first and split entries later. Pieces of 3 and 50 bytes
        // complete the prefix with one byte of the second, deliver one 40-byte entry and keep 9
        // bytes.
        const std::size_t part = std::min<std::size_t>(4 - m_seen, piece.size());
        m_partial.insert(m_partial.end(), piece.begin(), piece.begin() + std::ptrdiff_t(part));
        m_seen += std::uint32_t(part);
        at = part;
        if (m_seen < 4)
            return true;
        // The size is tested before the first entry goes out, so a set with a wrong prefix
        // delivers none.
        const std::uint32_t size = getU32(m_partial.data());
        m_partial.clear();
        if (m_setSize < 4 || size != m_setSize - 4 || size % kAttEntrySize != 0)
            return m_ok = false;
    }
    m_seen += std::uint32_t(piece.size() - at);
    // The rest of an entry begun in the piece before.
    if (!m_partial.empty()) {
        const std::size_t part = std::min(kAttEntrySize - m_partial.size(), piece.size() - at);
        m_partial.insert(m_partial.end(), piece.begin() + std::ptrdiff_t(at), piece.begin() + std::ptrdiff_t(at + part));
        at += part;
        if (m_partial.size() < kAttEntrySize)
            return true;
        each(getAttEntry(m_partial.data()));
        m_partial.clear();
    }
    // Whole entries are decoded straight from the piece, without passing through m_partial.
    for (; piece.size() - at >= kAttEntrySize; at += kAttEntrySize)
        each(getAttEntry(piece.data() + at));
    // What is left is shorter than one entry and waits for the next piece.
    m_partial.assign(piece.begin() + std::ptrdiff_t(at), piece.end());
    return true;
}

std::optional<std::vector<AttEntry>> parseAttSet(const Bytes &set)
{
    const auto n = entryCount(set, kAttEntrySize);
    if (!n)
        return std::nullopt;
    std::vector<AttEntry> entries;
    entries.reserve(*n);
    for (std::size_t i = 0; i < *n; ++i)
        entries.push_back(getAttEntry(set.data() + 4 + i * kAttEntrySize));
    return entries;
}

// Walks the entries by their own lengths, so one bad length rejects the whole set.
std::optional<std::vector<TemplateEntry>> parseTemplateSet(const Bytes &set)
{
    if (set.size() < 4 || getU32(set.data()) != set.size() - 4)
        return std::nullopt;
    std::vector<TemplateEntry> out;
    std::size_t at = 4;
    while (at < set.size()) {
        if (set.size() - at < 6)
            return std::nullopt;
        const std::uint16_t length = getU16(set.data() + at);
        // A length below 6 could not cover the entry's header, and 0 would keep the loop at the
        // same place for good.
        if (length < 6 || length > set.size() - at)
            return std::nullopt;
        TemplateEntry t;
        t.sn = getU16(set.data() + at + 2);
        t.finger = set[at + 4];
        t.flag = set[at + 5];
        t.data.assign(set.begin() + static_cast<std::ptrdiff_t>(at + 6),
                      set.begin() + static_cast<std::ptrdiff_t>(at + length));
        out.push_back(std::move(t));
        at += length;
    }
    return out;
}

Bytes buildStatBlock(std::uint32_t size)
{
    Bytes out;
    out.push_back(0);
    putU32(out, size);
    putU32(out, size);
    putU32(out, 0);
    return out;
}

// The size is read from offset 1, behind the leading byte. Nine bytes are asked for, which covers
// both copies of the size but not the last field.
std::optional<std::uint32_t> parseStatBlock(const Bytes &data)
{
    if (data.size() < 9)
        return std::nullopt;
    return getU32(data.data() + 1);
}

// Maps a counter's kind to its byte offset in the status block, shared by reader and builder.
// Kinds have gaps: 12 is at 76, 13 to 20 give nothing and 21 is at 80.
std::optional<std::size_t> statusOffset(int kind)
{
    switch (kind) {
    case 1: return 48;
    case 2: return 16;
    case 3: return 24;
    case 4: return 52;
    case 5: return 40;
    case 6: return 32;
    case 7: return 56;
    case 8: return 60;
    case 9: return 64;
    case 10: return 68;
    case 11: return 72;
    case 12: return 76;
    case 21: return 80;
    case 22: return 88;
    default: return std::nullopt;
    }
}

// Recognises the block by the offsets statusOffset does not use: each of those listed must hold
// zero.
bool isStatusBlock(const Bytes &data)
{
    if (data.size() < kStatusBlockSize)
        return false;
    for (std::size_t reserved : {0, 4, 8, 12, 20, 28, 36, 44, 84})
        if (getU32(data.data() + reserved) != 0)
            return false;
    return true;
}

Bytes buildStatusBlock(const StatusCounters &c)
{
    Bytes out(kStatusBlockSize, 0);
    // The offset is used unchecked, so put takes only kinds that statusOffset knows.
    const auto put = [&out](int kind, std::uint32_t v) {
        Bytes b;
        putU32(b, v);
        std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(*statusOffset(kind)));
    };
    put(1, c.admins);
    put(2, c.users);
    put(3, c.templates);
    put(4, c.passwords);
    put(5, c.operationRecords);
    put(6, c.attRecords);
    put(7, c.templateCapacity);
    put(8, c.userCapacity);
    put(9, c.attCapacity);
    put(10, c.templatesFree);
    put(11, c.usersFree);
    put(12, c.attFree);
    put(21, c.faces);
    put(22, c.faceCapacity);
    return out;
}

Bytes buildAttLogEvent(const AttLogEvent &e)
{
    Bytes out;
    putText(out, e.id, kUserIdWidth);
    out.insert(out.end(), 15, 0);
    out.push_back(e.verify);
    out.push_back(e.state);
    putEventTime(out, e.time);
    return out;
}

// Verify and state lie at 24 and 25, before the time at 26, although the struct takes the time
// first. Longer data is accepted and its tail ignored.
std::optional<AttLogEvent> parseAttLogEvent(const Bytes &data)
{
    if (data.size() < kAttLogEventSize)
        return std::nullopt;
    return AttLogEvent{getText(data.data(), kUserIdWidth), decodeEventTime(data.data() + 26), data[24], data[25]};
}

// A result other than 0 is sent alone, as two bytes. On success the template length, id and finger
// follow, 14 bytes in all.
Bytes buildEnrollFingerEvent(const EnrollFingerEvent &e)
{
    Bytes out;
    putU16(out, e.result);
    if (e.result != 0)
        return out;
    putU16(out, e.templateLength);
    putText(out, e.id, kUserIdWidth);
    out.push_back(e.finger);
    return out;
}

std::optional<EnrollFingerEvent> parseEnrollFingerEvent(const Bytes &data)
{
    if (data.size() < 2)
        return std::nullopt;
    EnrollFingerEvent e;
    e.result = getU16(data.data());
    // A failure carries nothing more, so the other fields keep their defaults and the 14-byte
    // minimum applies only to success.
    if (e.result != 0)
        return e;
    if (data.size() < 14)
        return std::nullopt;
    e.templateLength = getU16(data.data() + 2);
    e.id = getText(data.data() + 4, kUserIdWidth);
    e.finger = data[13];
    return e;
}

} // namespace velmor::zk
