#pragma once
// Command, reply and event codes of the ZK-family terminal wire protocol (port 4370).

#include <cstdint>

namespace velmor::zk {

inline constexpr std::uint16_t kDefaultPort = 4370;

namespace cmd {
inline constexpr std::uint16_t CONNECT = 1000;
inline constexpr std::uint16_t EXIT = 1001;
inline constexpr std::uint16_t ENABLEDEVICE = 1002;
inline constexpr std::uint16_t DISABLEDEVICE = 1003;
inline constexpr std::uint16_t REFRESHDATA = 1013;
inline constexpr std::uint16_t TESTVOICE = 1017;
inline constexpr std::uint16_t AUTH = 1102;
inline constexpr std::uint16_t PREPARE_DATA = 1500;
inline constexpr std::uint16_t DATA = 1501;
inline constexpr std::uint16_t FREE_DATA = 1502;
inline constexpr std::uint16_t DATA_WRRQ = 1503;
inline constexpr std::uint16_t DATA_RDY = 1504;
inline constexpr std::uint16_t USER_WRQ = 8;
inline constexpr std::uint16_t USERTEMP_RRQ = 9;
inline constexpr std::uint16_t OPTIONS_RRQ = 11;
inline constexpr std::uint16_t OPTIONS_WRQ = 12;
inline constexpr std::uint16_t CLEAR_ATTLOG = 15;
inline constexpr std::uint16_t DELETE_USER = 18;
inline constexpr std::uint16_t DELETE_USERTEMP = 19;
inline constexpr std::uint16_t CLEAR_ADMIN = 20;
inline constexpr std::uint16_t GET_FREE_SIZES = 50;
inline constexpr std::uint16_t STARTVERIFY = 60;
inline constexpr std::uint16_t STARTENROLL = 61;
inline constexpr std::uint16_t CANCELCAPTURE = 62;
inline constexpr std::uint16_t VERIFY_WRQ = 79;
inline constexpr std::uint16_t TMP_WRITE = 87;
inline constexpr std::uint16_t CHECKSUM_BUFFER = 119;
inline constexpr std::uint16_t DEL_FPTMP = 134;
inline constexpr std::uint16_t GET_TIME = 201;
inline constexpr std::uint16_t SET_TIME = 202;
inline constexpr std::uint16_t REG_EVENT = 500;
} // namespace cmd

namespace reply {
inline constexpr std::uint16_t ACK_OK = 2000;
inline constexpr std::uint16_t ACK_ERROR = 2001;
inline constexpr std::uint16_t ACK_DATA = 2002;
inline constexpr std::uint16_t ACK_RETRY = 2003;
inline constexpr std::uint16_t ACK_REPEAT = 2004;
inline constexpr std::uint16_t ACK_UNAUTH = 2005;
inline constexpr std::uint16_t ACK_UNKNOWN = 65535;
inline constexpr std::uint16_t ACK_ERROR_CMD = 65533;
inline constexpr std::uint16_t ACK_ERROR_INIT = 65532;
inline constexpr std::uint16_t ACK_ERROR_DATA = 65531;
} // namespace reply

// Real-time events: the frame's command is REG_EVENT, the event code rides in the
// session field, and the mask of REG_EVENT is a set of these bits.
namespace event {
inline constexpr std::uint16_t ATTLOG = 1;
inline constexpr std::uint16_t FINGER = 2;
inline constexpr std::uint16_t ENROLLUSER = 4;
inline constexpr std::uint16_t ENROLLFINGER = 8;
inline constexpr std::uint16_t BUTTON = 16;
inline constexpr std::uint16_t UNLOCK = 32;
inline constexpr std::uint16_t VERIFY = 128;
inline constexpr std::uint16_t FPFTR = 256;
inline constexpr std::uint16_t ALARM = 512;
} // namespace event

// Failures the client finds on its own side, kept for GETLASTERROR beside the
// terminal's reply codes (which are all positive).
namespace localerror {
inline constexpr int NO_DATA = 0;        // nothing (more) to return
inline constexpr int NOT_CONNECTED = -1; // no session, or the socket failed
inline constexpr int TIMEOUT = -2;       // no reply in time
inline constexpr int BAD_REPLY = -3;     // a reply that does not parse
inline constexpr int BAD_ARGUMENT = -4;  // a value that does not fit the wire
inline constexpr int NOT_FOUND = -5;     // no such user among the entries read
} // namespace localerror

} // namespace velmor::zk
