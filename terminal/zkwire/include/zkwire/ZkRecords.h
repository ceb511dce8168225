#pragma once
// The records the terminal keeps and sends: user entries, attendance entries, templates,
// the status block of counters, and the data of the real-time events.

#include "zkwire/ZkFrame.h"
#include "zkwire/ZkTime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmor::zk {

// ---- User entry, 72 bytes ----
inline constexpr std::size_t kUserEntrySize = 72;
inline constexpr std::size_t kUserIdWidth = 9;
inline constexpr std::size_t kUserNameWidth = 24;      // 23 characters and a NUL
inline constexpr std::size_t kUserPasswordWidth = 8;

struct UserEntry {
    std::uint16_t sn = 0;          // the terminal's own index: the key of every write
    bool disabled = false;
    int privilege = 0;             // 0 common, 1 enroller, 2 admin, 3 super admin
    std::string password;
    std::string name;
    std::uint32_t card = 0;
    std::uint8_t group = 1;
    std::uint16_t ownTimeZones = 0;
    std::array<std::uint16_t, 3> timeZones{};
    std::string id;                // the user number as text

    bool operator==(const UserEntry &) const = default;
};

// Byte 2 of the entry: bit 0 = disabled, bits 3..1 = level 000/001/011/111. Levels
// the notes do not list are read by their number of set bits.
std::uint8_t privilegeByte(int privilege, bool disabled);
int privilegeFromByte(std::uint8_t byte);

void putUserEntry(Bytes &out, const UserEntry &user);
UserEntry getUserEntry(const std::uint8_t *p);

// ---- Attendance entry, 40 bytes ----
inline constexpr std::size_t kAttEntrySize = 40;

struct AttEntry {
    std::uint16_t sn = 0;
    std::string id;
    std::uint8_t verify = 1; // 0 password, 1 fingerprint, 2 card
    std::uint32_t time = 0;  // terminal time (ZkTime.h)
    std::uint8_t state = 0;  // 0 in, 1 out, 2 break-out, 3 break-in, 4 overtime-in, 5 overtime-out

    bool operator==(const AttEntry &) const = default;
};

void putAttEntry(Bytes &out, const AttEntry &entry);
AttEntry getAttEntry(const std::uint8_t *p);

// ---- Template entry, variable length ----
struct TemplateEntry {
    std::uint16_t sn = 0;
    std::uint8_t finger = 0; // 0-9
    std::uint8_t flag = 1;   // 0 invalid, 1 valid, 3 duress
    Bytes data;

    bool operator==(const TemplateEntry &) const = default;
};

// ---- Data sets of the bulk reads: a 4-byte size, then the entries ----
enum class DataSet { Users, Templates, Attendance };

// The 11-byte request block of DATA_WRRQ for each set, sent as it stands.
Bytes dataSetRequest(DataSet set);
std::optional<DataSet> dataSetFromRequest(const Bytes &request);

Bytes buildUserSet(const std::vector<UserEntry> &users);
Bytes buildAttSet(const std::vector<AttEntry> &entries);
Bytes buildTemplateSet(const std::vector<TemplateEntry> &templates);
// Nothing when the set is malformed: a size that disagrees with the data, or (users and
// attendance) a size that is not a whole number of entries.
std::optional<std::vector<UserEntry>> parseUserSet(const Bytes &set);
std::optional<std::vector<AttEntry>> parseAttSet(const Bytes &set);
std::optional<std::vector<TemplateEntry>> parseTemplateSet(const Bytes &set);

// An attendance set kept as it came, its entries read one at a time: a terminal's log is
// hundreds of thousands of entries, and each one read is taken and gone.
class AttSet {
public:
    // Nothing when the set is malformed, as for parseAttSet.
    static std::optional<AttSet> of(Bytes set);
    std::size_t size() const { return m_count; }
    AttEntry at(std::size_t index) const;

private:
    AttSet(Bytes set, std::size_t count) : m_set(std::move(set)), m_count(count) {}
    Bytes m_set;
    std::size_t m_count = 0;
};

// An attendance set read as it comes, piece after piece, each whole entry handed on at
// once: the set is never held whole. The set's size (all its bytes, its 4-byte prefix
// too) is known before its first piece.
class AttSetPieces {
public:
    explicit AttSetPieces(std::uint32_t setSize) : m_setSize(setSize) {}
    // False once the bytes cannot be a well-formed set of `setSize` bytes (as for
    // parseAttSet): nothing more is handed on then.
    bool take(const Bytes &piece, const std::function<void(const AttEntry &)> &each);
    // Whether every byte of the set came and it was well formed.
    bool complete() const { return m_ok && m_seen == m_setSize; }

private:
    std::uint32_t m_setSize;
    std::uint32_t m_seen = 0;
    Bytes m_partial; // the prefix or an entry split between pieces
    bool m_ok = true;
};

// The 13-byte stat block of a large answer: 00, size, size, 4 unknown bytes.
Bytes buildStatBlock(std::uint32_t size);
std::optional<std::uint32_t> parseStatBlock(const Bytes &data);

// ---- Status block of GET_FREE_SIZES: 92 bytes of 4-byte counters ----
inline constexpr std::size_t kStatusBlockSize = 92;
// Offset of counter kind k in the block, or nothing for a kind the block does not hold.
std::optional<std::size_t> statusOffset(int kind);
// True when `data` has the shape of a status block: its 92 bytes at least, and zero in
// every reserved slot (an option text or a log is not a block of counters).
bool isStatusBlock(const Bytes &data);

struct StatusCounters {
    std::uint32_t admins = 0, users = 0, templates = 0, passwords = 0, operationRecords = 0,
                  attRecords = 0, templateCapacity = 0, userCapacity = 0, attCapacity = 0,
                  templatesFree = 0, usersFree = 0, attFree = 0, faces = 0, faceCapacity = 0;
};
Bytes buildStatusBlock(const StatusCounters &c);

// ---- Real-time event data ----
inline constexpr std::size_t kAttLogEventSize = 32;

// [0..8] id, [9..23] zeros, [24] verify method and [25] state (as in a log entry: 0
// password, 1 fingerprint, 2 card; 0 in, 1 out ...), [26..31] YY MM DD hh mm ss.
struct AttLogEvent {
    std::string id;
    DateTime time;
    std::uint8_t verify = 0;
    std::uint8_t state = 0;
};
Bytes buildAttLogEvent(const AttLogEvent &e);
std::optional<AttLogEvent> parseAttLogEvent(const Bytes &data);

struct EnrollFingerEvent {
    std::uint16_t result = 0; // 0 = stored
    std::uint16_t templateLength = 0;
    std::string id;
    std::uint8_t finger = 0;
};
Bytes buildEnrollFingerEvent(const EnrollFingerEvent &e);
std::optional<EnrollFingerEvent> parseEnrollFingerEvent(const Bytes &data);

} // namespace velmor::zk
