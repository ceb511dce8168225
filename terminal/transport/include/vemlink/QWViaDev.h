#pragma once
// CQWViaDev: one link to one QW-family terminal over a serial line (with or without
// modem), the USB virtual serial port, TCP or UDP. It runs the frame procedures through
// the transport of the open link, holds its own lock around every link operation and
// turns outcomes into signed result codes. It never throws to the caller.

#include "vemlink/LinkHooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemlink {

// Result codes of the link operations.
enum LinkResult : std::int32_t {
    kLinkSuccess = 1,
    kLinkNoAddress = 0,   // QV_ConnectNet without an address
    kLinkNotOpen = -2,    // the link could not be opened, is not open, or the lock failed
    kLinkNoAnswer = -3,   // plain command, power-off header or data write failed
    kLinkReadFailed = -4, // data read failed
    kLinkRefused = -6,    // the terminal answered with status 0
    kLinkNoTransport = -9,
};

// Link types (the call type and the connected link).
enum LinkType : std::int32_t { kLinkNone = 0, kLinkSerial = 1, kLinkTcp = 2, kLinkUdp = 3, kLinkUsb = 4 };

// Waits, attempts and pauses of the frame procedures. The defaults are those terminals
// expect; tests and slow lines may change them between operations.
struct LinkTimings {
    int serialAttempts = 3;           // per command or block on serial links
    int netAttempts = 10;             // per command or block on network links
    int ackWaitMs = 3000;             // serial acknowledgement wait
    int serialHeaderWriteMs = 1000;   // serial header write limit (plus 2 ms per byte)
    int serialFrameWriteMs = 3000;    // serial data frame write limit (plus 2 ms per byte)
    int netSendLimitMs = 10000;       // network send limit
    int netPostSendPauseMs = 2;       // pause between a block's send and its reply scan
    int retryPauseMs = 3;             // pause before a network retry
    int connectSettleMs = 100;        // pause after a network connect or host lookup
    int socketClosePauseMs = 100;     // pause after closing a socket
    int modemHangupGuardMs = 3000;    // a modem link stays up at least this long
    int waitSliceMs = 10;             // waits poll in slices this long, pumping between
};

class CSerialTransport;
class SystemLock;
class CNetTransport;
class LinkTransport;

class CQWViaDev {
public:
    // Bytes per block in data transfers; the owner may change it between operations.
    std::int32_t blockSize = 1024;

    explicit CQWViaDev(const char *settingsPath = nullptr);
    ~CQWViaDev();
    CQWViaDev(const CQWViaDev &) = delete;
    CQWViaDev &operator=(const CQWViaDev &) = delete;

    std::int32_t QV_ConnectComm(std::int32_t machine, std::int32_t comPort, std::int32_t baudRate,
                                const char *dialString, std::int32_t dialWait);
    std::int32_t QV_ConnectNet(std::int32_t machine, const char *ipAddress, std::int32_t port, std::int32_t udpFlag,
                               std::int32_t timeoutMs);
    std::int32_t QV_ConnectUSB(std::int32_t machine);
    // `name` holds a host name on entry and its dotted IPv4 address on success; it is a
    // 256-character buffer. A name that cannot be resolved stays unchanged; the result is
    // 1 (-2 only when the link's lock cannot be had or there is no buffer).
    std::int32_t QV_ConnectGetIp(char *name);
    void QV_DisConnect(std::int32_t machine);
    void QV_PowerOnAllDevice();
    std::int32_t QV_PowerOffDevice(std::int32_t machine, std::int32_t command);
    // `status` and `value` may be null; the low 16 bits of *value go to the terminal.
    // A time-out of 0 selects 6000 ms.
    std::int32_t QV_SendCommandToQW(std::int32_t machine, std::int32_t command, std::uint32_t parameter,
                                    std::uint16_t *status, std::uint32_t *value, std::int32_t timeoutMs);
    // A time-out of 0 selects 9000 ms; `progress` may be null.
    std::int32_t QV_ReadDataFromQW(std::int32_t machine, std::int32_t command, void *buffer, std::int32_t length,
                                   std::uint32_t parameter, std::uint16_t *status, std::uint32_t *value,
                                   std::int32_t timeoutMs, const LinkProgress *progress);
    // As QV_ReadDataFromQW, into `buffer`, which is emptied first and then grows block by
    // block as the data arrives, up to `length` bytes.
    std::int32_t QV_ReadDataInto(std::int32_t machine, std::int32_t command, std::vector<std::uint8_t> &buffer,
                                 std::int32_t length, std::uint32_t parameter, std::uint16_t *status,
                                 std::uint32_t *value, std::int32_t timeoutMs, const LinkProgress *progress);
    std::int32_t QV_WriteDataToQW(std::int32_t machine, std::int32_t command, const void *buffer,
                                  std::int32_t length, std::uint32_t parameter, std::uint16_t *status,
                                  std::uint32_t *value, std::int32_t timeoutMs, const LinkProgress *progress);
    // Connects with the stored settings according to the call type.
    std::int32_t QW_OpenCommPort(std::int32_t unused);
    // With a non-zero show flag opens the COMM Mode dialog; then reports every setting to
    // its non-null output (ipAddress: 256 characters) and returns the machine number.
    std::int32_t QW_ShowComPropertyDlgWindow(std::int32_t show, std::int32_t *machine, std::int32_t *comPort,
                                             std::int32_t *baudRate, char *ipAddress, std::int32_t *netPort,
                                             std::int32_t *password, std::int32_t *timeout,
                                             std::int32_t *reserved);

    LinkTimings &timings() { return m_timings; }
    std::int32_t connectedLink() const { return m_connectedLink; }
    std::int32_t callType() const { return m_callType; }
    // The device file of the open USB link (its virtual serial port); empty otherwise.
    const std::string &usbDevicePath() const { return m_usbDevicePath; }
    // Name of the object's lock: "mutx_ONDRASIL-<n>", n counting the link objects of every
    // process of the computer; the lock is a named semaphore of that name.
    const std::string &lockName() const;

protected:
    std::int32_t InitializeFirstApp();
    void CleanupApp();
    SystemLock *FP_GetMutexHandle() { return m_lock.get(); }
    std::int32_t InnerCreateClass(std::int32_t linkType);
    // Sets the rate of a port in the ports profile; returns the former rate, 0 when the
    // profile cannot be read, -1 when it cannot be written.
    std::int32_t SetCOMMBaudRate(std::int32_t port, std::int32_t rate);
    // 2 for the identity that needs chunked writes (and sets the flag), 1 for the other
    // two, 0 otherwise.
    std::int32_t FindOfUSBSerialDevice(const char *hardwareId);
    // COM port of an attached terminal, 0 when one was found but its port not confirmed,
    // -1 when none was found.
    std::int32_t FindExistingAndGetComPortOfUSBSerialDevice(const char *devicePathPrefix);

    std::int32_t m_usbChunking = 0;

private:
    void readSettings();
    void writeSettings() const;
    void closeLink();
    LinkTransport *activeTransport();
    template <typename Call>
    std::int32_t onConnectedTransport(Call &&call);

    std::int32_t m_callType = kLinkSerial;
    std::unique_ptr<CSerialTransport> m_serial;
    std::unique_ptr<CNetTransport> m_net;
    std::string m_settingsPath;
    char m_ipAddress[256] = {};
    std::int32_t m_connectedLink = kLinkNone;
    std::int32_t m_machine = 1;
    std::int32_t m_comPort = 1;
    std::int32_t m_baudRate = 38400;
    std::int32_t m_netPort = 5005;
    std::int32_t m_password = 0;
    std::int32_t m_timeout = 5000;
    std::int32_t m_reserved = 0;
    std::int32_t m_changedPort = 0;
    std::int32_t m_formerRate = 0;
    std::unique_ptr<SystemLock> m_lock;
    LinkTimings m_timings;
    std::string m_usbDevicePath;
};

} // namespace vemlink
