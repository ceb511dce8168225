#pragma once
// The enrolment records of the QW-family terminals as they travel on the link and lie in
// the USB-stick enrolment file: fingerprint templates (1608 bytes, scrambled as a whole),
// password and card records (16 bytes), user-ID records (8 bytes); the refusal reasons of
// an enrolment write; the terminal's unlock-combination codes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ondrasil {

inline constexpr std::size_t kTemplateSize = 1608;
inline constexpr std::size_t kValueRecordSize = 16;
inline constexpr std::size_t kUserIdRecordSize = 8;
inline constexpr std::size_t kTemplateHeadSize = 8;
inline constexpr int kPasswordBackup = 10;
inline constexpr int kCardBackup = 11;

// The one-byte key of the terminals' template format: byte i of a template is XOR-ed with
// the low byte of i and with this key. Templates move between terminals and enrolment
// files in the scrambled form, so the key is part of the format.
inline constexpr std::uint8_t kTemplateKey = 0x5A;

inline bool validBackupNumber(std::int32_t backup) { return backup >= 0 && backup <= kCardBackup; }
inline bool isTemplateBackup(std::int32_t backup) { return backup >= 0 && backup < kPasswordBackup; }
inline bool validPrivilege(std::int32_t privilege) { return privilege == 0 || privilege == 1; }

// Scrambling and descrambling are the same operation.
void scrambleTemplate(std::uint8_t *bytes, std::size_t n = kTemplateSize);

// Template record for a write: the caller's template scrambled, then the plain head
// (1, privilege, 40, backup number, enrol number) written over its first eight bytes.
void buildTemplateRecord(const std::uint8_t *caller, std::uint8_t privilege, std::uint8_t backup,
                         std::uint32_t enrolNumber, std::uint8_t *record);

// Password or card record: byte 0 = first, byte 1 = privilege, byte 2 = 0, byte 3 = third,
// bytes 4..7 = enrol number, bytes 8..11 = value, bytes 12..15 = 0. The link form has
// first = 1 and third = the backup number; the enrolment file has first = the enabled code
// and third = 0.
void buildValueRecord(std::uint8_t first, std::uint8_t privilege, std::uint8_t third, std::uint32_t enrolNumber,
                      std::uint32_t value, std::uint8_t *record);

struct UserIdRecord {
    std::int32_t enrolNumber = 0;
    std::int32_t backupNumber = 0;
    std::int32_t privilege = 0;
    std::int32_t enabled = 0;
};
UserIdRecord decodeUserIdRecord(const std::uint8_t *record);

// The result of a refused enrolment write by the terminal's reason (the value word).
std::int32_t enrollRefusalResult(std::uint32_t reason);

// Unlock combinations: a link code (bits 0, 1, 2 and 4 for groups 1, 2, 3 and 5) and the
// caller's value spelling the groups as decimal digits. Unknown values map to 0.
std::uint16_t groupMatchValue(std::uint8_t code);
std::uint8_t groupMatchCode(std::uint16_t value);

} // namespace ondrasil
