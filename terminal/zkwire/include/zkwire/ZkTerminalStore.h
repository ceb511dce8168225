#pragma once
// What an emulated ZK-family terminal holds: users, templates, the attendance log, its
// clock, the voices it played. Optionally loaded from and saved to a text file.

#include "zkwire/ZkRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmor::zk {

struct ZkTerminalConfig {
    // Answers to OPTIONS_RRQ; a name missing here is answered ACK_ERROR.
    std::map<std::string, std::string> options{
        {"~SerialNumber", "EMU4370A000001"},
        {"~Platform", "ZEM560_TFT"},
        {"~PIN2Width", "9"},
    };
    // Sets up to this size go out in one DATA frame, larger ones by the large answer.
    std::size_t smallSetLimit = 1024;
    // The largest DATA frame the emulator puts in one datagram.
    std::size_t udpDataLimit = 16 * 1024;
    std::uint32_t userCapacity = 3000;
    std::uint32_t templateCapacity = 3000;
    std::uint32_t attCapacity = 100000;
    std::uint32_t faceCapacity = 0;
    // A record counter that says more than the log holds (a terminal with a damaged
    // counter); 0 counts the log.
    std::uint32_t claimedAttRecords = 0;
    // An older terminal that answers on UDP only (TCP connections are refused).
    bool tcp = true;
    // A terminal with a comm key set answers CONNECT with ACK_UNAUTH.
    bool commKey = false;
    bool recordFrames = true;
    // Enrolment after STARTENROLL + STARTVERIFY: three good presses, or one bad press.
    bool enrollSucceeds = true;
    int failedPresses = 1; // presses before a failed enrolment's result
    int pressDelayMs = 5;
};

class ZkTerminalStore {
public:
    std::vector<UserEntry> users; // ordered by sn
    std::vector<TemplateEntry> templates;
    std::vector<AttEntry> attLog;
    std::vector<std::uint32_t> voicesPlayed;
    std::int64_t clockOffset = 0; // seconds between the terminal's clock and the host's
    bool enabled = true;

    UserEntry *userBySn(std::uint16_t sn);
    UserEntry *userById(const std::string &id);
    const UserEntry *userById(const std::string &id) const;
    std::uint16_t nextSn() const;
    // Adds a user with a new sn (or replaces the one with the same id); returns its sn.
    std::uint16_t addUser(const std::string &id, const std::string &name, std::uint32_t card = 0,
                          int privilege = 0, const std::string &password = {});
    void upsertUser(const UserEntry &user);
    bool removeUser(std::uint16_t sn);

    TemplateEntry *templateOf(std::uint16_t sn, std::uint8_t finger);
    void putTemplate(const TemplateEntry &t);
    bool removeTemplate(std::uint16_t sn, std::uint8_t finger);
    int removeTemplates(std::uint16_t sn);

    // A punch of the user with that id (sn 0 when no such user).
    AttEntry &addPunch(const std::string &id, const DateTime &when, std::uint8_t verify = 1, std::uint8_t state = 0);

    DateTime terminalNow() const;
    std::uint32_t terminalTime() const;
    void setTerminalTime(std::uint32_t value);

    StatusCounters counters(const ZkTerminalConfig &config) const;

    // One line per record, fields separated by tabs; false (and why) on failure.
    bool save(const std::string &path, std::string *why = nullptr) const;
    bool load(const std::string &path, std::string *why = nullptr);
};

// Demo data: users "1".."users" named "USUARIO n" with cards 100000 + n, and `punches`
// punches spread over them, one a minute from 1 March 2024 07:00.
void addDemoData(ZkTerminalStore &store, int users, int punches);

} // namespace velmor::zk
