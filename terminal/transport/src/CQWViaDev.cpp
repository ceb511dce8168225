/*
 * Turns the public link calls into work for one of two transports: serial and USB links share one,
 * TCP and UDP links the other. A connect call takes the link lock, creates the transport when
 * first needed, opens it and records the link type in m_connectedLink. Commands and transfers then
 * pass through onConnectedTransport, which picks the transport by that value and holds the lock
 * until the call is done. A successful connect also stores its link type as the call type, which
 * QW_OpenCommPort uses later. Settings are loaded by the constructor and written back by the
 * destructor when a settings path was given.
 */
#include "vemlink/QWViaDev.h"

#include "CNetTransport.h"
#include "CSerialTransport.h"
#include "PortProfile.h"
#include "ProfileFile.h"
#include "SystemLock.h"
#include "UsbSerialSearch.h"
#include "WaitClock.h"

#include <atomic>
#include <cstring>
#include <new>
#include <system_error>

namespace vemlink {

namespace {

constexpr const char *kMutexBaseName = "mutx_ONDRASIL";
constexpr const char *kDefaultAddress = "192.168.1.201";
constexpr const char *kSection = "TYPE";
// The least time-out in ms for network connects, applied to the stored setting, the dialog's value
// and the argument of QV_ConnectNet alike.
constexpr int kMinNetTimeout = 5000;
constexpr int kDefaultCommandTimeout = 6000;
constexpr int kDefaultTransferTimeout = 9000;

// Holds the link object's lock for one operation; `held()` is false when it could not
// be taken.
class LinkLock {
public:
    // The reference is taken from the pointer without a check, so the lock object must exist: from
    // InitializeFirstApp() until CleanupApp().
    explicit LinkLock(const std::unique_ptr<SystemLock> &lock) : m_lock(*lock)
    {
        // An exception from the lock becomes held() == false, which the link calls answer with a
        // result code or, where they return nothing, by doing nothing.
        try {
            m_held = m_lock.lock();
        } catch (const std::system_error &) {
            m_held = false;
        }
    }
    // Unlocks only what was really taken; a failed lock must not be released.
    ~LinkLock()
    {
        if (m_held)
            m_lock.unlock();
    }
    LinkLock(const LinkLock &) = delete;
    LinkLock &operator=(const LinkLock &) = delete;
    bool held() const { return m_held; }

private:
    SystemLock &m_lock;
    bool m_held = false;
};

// Fills the rest of the target with zeros, so the result is terminated even when the source is cut
// to size - 1 characters. A null source gives an empty text.
void copyText(char *target, const char *source, std::size_t size)
{
    std::memset(target, 0, size);
    if (source)
        std::memcpy(target, source, strnlen(source, size - 1));
}

bool hasControlCharacters(const char *text)
{
    // Read as unsigned, since a byte above 0x7F could be negative as a plain char and would then
    // wrongly count as below 0x20.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        if (*p < 0x20 || *p == 0x7F)
            return true;
    return false;
}

} // namespace

// The lock comes first because every link operation needs it. The default address is set before
// the settings are read and stays in place when there is no settings path; the other settings then
// keep their initial values.
CQWViaDev::CQWViaDev(const char *settingsPath)
{
    InitializeFirstApp();
    copyText(m_ipAddress, kDefaultAddress, sizeof m_ipAddress);
    if (settingsPath && *settingsPath) {
        m_settingsPath = settingsPath;
        readSettings();
    }
}

// Settings are written while all members are still intact, and the lock goes last, after both
// transports.
CQWViaDev::~CQWViaDev()
{
    if (!m_settingsPath.empty())
        writeSettings();
    // The owner disconnects first; a link still open is closed with its transport.
    m_serial.reset();
    m_net.reset();
    CleanupApp();
}

// The number makes the name unique to this object, as in "mutx_ONDRASIL-7" for number 7. The
// result tells whether the lock is shared; the constructor carries on in either case.
std::int32_t CQWViaDev::InitializeFirstApp()
{
    m_lock = std::make_unique<SystemLock>(std::string(kMutexBaseName) + "-" + std::to_string(nextLinkNumber()));
    return m_lock->shared() ? 1 : 0;
}

// No link operation may follow, because LinkLock would dereference an empty pointer.
void CQWViaDev::CleanupApp()
{
    m_lock.reset();
}

const std::string &CQWViaDev::lockName() const
{
    return m_lock->name();
}

// Replaces values outside the accepted ranges instead of rejecting the file: COM port 12 becomes
// 1, a rate of 4800 becomes 38400 and a time-out of 3000 becomes 5000. The rate is checked for its
// range only, so 10000 passes.
void CQWViaDev::readSettings()
{
    const ProfileFile file(m_settingsPath);
    m_machine = file.getInt(kSection, "DEVICEID", 1);
    m_comPort = file.getInt(kSection, "COMMPORT", 1);
    if (m_comPort < 1 || m_comPort > 10)
        m_comPort = 1;
    m_baudRate = file.getInt(kSection, "BAUDRATE", 38400);
    if (m_baudRate < 9600 || m_baudRate > 115200)
        m_baudRate = 38400;
    copyText(m_ipAddress, file.getString(kSection, "IPADDRESS", kDefaultAddress).c_str(), sizeof m_ipAddress);
    m_netPort = file.getInt(kSection, "NETPORTNUM", 5005);
    m_password = file.getInt(kSection, "NETPASSWORD", 0);
    m_timeout = file.getInt(kSection, "TIMEOUT", 5000);
    if (m_timeout < kMinNetTimeout)
        m_timeout = kMinNetTimeout;
    // Only values above 100 are replaced. Another unknown type, such as 50, is kept, and
    // QW_OpenCommPort then answers kLinkNotOpen.
    m_callType = file.getInt(kSection, "CALLTYPE", kLinkSerial);
    if (m_callType > 100)
        m_callType = kLinkSerial;
}

// Uses the section and keys that readSettings() reads, so a later object with the same path starts
// from these values.
void CQWViaDev::writeSettings() const
{
    ProfileFile file(m_settingsPath);
    file.setString(kSection, "DEVICEID", std::to_string(m_machine));
    file.setString(kSection, "COMMPORT", std::to_string(m_comPort));
    file.setString(kSection, "BAUDRATE", std::to_string(m_baudRate));
    file.setString(kSection, "IPADDRESS", m_ipAddress);
    file.setString(kSection, "NETPORTNUM", std::to_string(m_netPort));
    file.setString(kSection, "NETPASSWORD", std::to_string(m_password));
    file.setString(kSection, "TIMEOUT", std::to_string(m_timeout));
    file.setString(kSection, "CALLTYPE", std::to_string(m_callType));
    // The file holds the terminal's communication password: readable by its owner only.
    file.save(true);
}

// Creates a transport on first use and keeps it until the destructor, so reconnecting reuses it.
// Both kinds get m_timings, the same object that timings() hands out for changes. Running out of
// memory is reported as 0 instead of an exception.
std::int32_t CQWViaDev::InnerCreateClass(std::int32_t linkType)
{
    try {
        if ((linkType == kLinkSerial || linkType == kLinkUsb) && !m_serial)
            m_serial = std::make_unique<CSerialTransport>(m_timings);
        if ((linkType == kLinkTcp || linkType == kLinkUdp) && !m_net)
            m_net = std::make_unique<CNetTransport>(m_timings);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return (linkType == kLinkTcp || linkType == kLinkUdp) ? (m_net ? 1 : 0) : (m_serial ? 1 : 0);
}

std::int32_t CQWViaDev::SetCOMMBaudRate(std::int32_t port, std::int32_t rate)
{
    return setPortProfileRate(port, rate);
}

// The match may set m_usbChunking, which the connect calls later pass to the serial transport. A
// null identity is treated as an empty one.
std::int32_t CQWViaDev::FindOfUSBSerialDevice(const char *hardwareId)
{
    return matchUsbIdentity(hardwareId ? hardwareId : "", m_usbChunking);
}

std::int32_t CQWViaDev::FindExistingAndGetComPortOfUSBSerialDevice(const char *devicePathPrefix)
{
    return findUsbSerialPort(devicePathPrefix, m_usbChunking);
}

// The result is null when no link is open, which onConnectedTransport() rules out before calling.
LinkTransport *CQWViaDev::activeTransport()
{
    switch (m_connectedLink) {
    case kLinkSerial:
    case kLinkUsb:
        return m_serial.get();
    case kLinkTcp:
    case kLinkUdp:
        return m_net.get();
    default:
        return nullptr;
    }
}

// The steps build on each other: set the port's rate in the ports profile, open the port, then
// record the link. If the open fails, the profile is restored, so the attempt leaves no changed
// rate behind.
std::int32_t CQWViaDev::QV_ConnectComm(std::int32_t machine, std::int32_t comPort, std::int32_t baudRate,
                                       const char *dialString, std::int32_t dialWait)
{
    LinkLock lock(m_lock);
    if (!lock.held())
        return kLinkNotOpen;
    // Any open link counts as success, whatever its type, port or machine; to change over, the
    // caller has to disconnect first.
    if (m_connectedLink != kLinkNone)
        return kLinkSuccess;
    if (!InnerCreateClass(kLinkSerial))
        return kLinkNoTransport;
    // A null or empty dial string means a direct cable without a modem.
    const bool modem = dialString && *dialString;
    if (modem && hasControlCharacters(dialString))
        return kLinkNotOpen; // would smuggle further commands to the modem
    m_changedPort = comPort;
    // open() takes no rate, so the rate is set in the ports profile beforehand. A result of 0 or
    // -1 means the profile could not be read or written.
    const std::int32_t former = SetCOMMBaudRate(comPort, baudRate);
    if (former <= 0)
        return kLinkNotOpen;
    // Zero means nothing to restore. Changing from 9600 to 38400 keeps 9600 for later; asking for
    // 38400 when it was already set keeps 0.
    m_formerRate = former == baudRate ? 0 : former;
    char dial[255] = {};
    // Copies at most 254 characters, so the zero-filled array stays terminated.
    if (modem)
        std::memcpy(dial, dialString, strnlen(dialString, sizeof dial - 1));
    if (!m_serial->open(comPort, modem, dial, dialWait)) {
        // Put the port's rate back as it was before this attempt.
        if (m_formerRate > 0)
            SetCOMMBaudRate(m_changedPort, m_formerRate);
        m_changedPort = 0;
        m_formerRate = 0;
        return kLinkNotOpen;
    }
    m_serial->setUsbChunking(m_usbChunking);
    // Recorded only after a successful open, so a failed attempt leaves the machine number, rate
    // and call type as they were.
    m_machine = machine;
    m_baudRate = baudRate;
    m_connectedLink = m_callType = kLinkSerial;
    return kLinkSuccess;
}

// For TCP the address must be in dotted form, so a host name goes through QV_ConnectGetIp first.
// For UDP, success does not show that a terminal is there, since nothing has been sent to it yet.
std::int32_t CQWViaDev::QV_ConnectNet(std::int32_t machine, const char *ipAddress, std::int32_t port,
                                      std::int32_t udpFlag, std::int32_t timeoutMs)
{
    LinkLock lock(m_lock);
    if (!lock.held())
        return kLinkNotOpen;
    if (m_connectedLink != kLinkNone)
        return kLinkSuccess;
    // Only the exact value 1 selects UDP; 0, 2 or any other number gives TCP.
    const std::int32_t linkType = udpFlag == 1 ? kLinkUdp : kLinkTcp;
    if (!InnerCreateClass(linkType))
        return kLinkNoTransport;
    if (ipAddress == nullptr)
        return kLinkNoAddress;
    // Raises short time-outs: 2000 becomes 5000. The transport also derives its reply wait factor
    // from this value, and 5000 gives the factor 1.
    const int timeout = timeoutMs < kMinNetTimeout ? kMinNetTimeout : timeoutMs;
    if (!m_net->connect(ipAddress, port, timeout, linkType == kLinkUdp))
        return kLinkNotOpen;
    pauseMs(m_timings.connectSettleMs);
    m_machine = machine;
    copyText(m_ipAddress, ipAddress, sizeof m_ipAddress);
    m_netPort = port;
    m_connectedLink = m_callType = linkType;
    return kLinkSuccess;
}

// Finds the terminal's virtual serial port by itself and opens it without a modem. The ports
// profile is not changed, so m_formerRate stays 0 and closeLink() has no rate to put back.
std::int32_t CQWViaDev::QV_ConnectUSB(std::int32_t machine)
{
    LinkLock lock(m_lock);
    if (!lock.held())
        return kLinkNotOpen;
    if (m_connectedLink != kLinkNone)
        return kLinkSuccess;
    if (!InnerCreateClass(kLinkUsb))
        return kLinkNoTransport;
    // Three kinds of result: 1 to 100 is the port, -1 means that no terminal was found, and 0
    // means that one was found but its port is not confirmed.
    int port = FindExistingAndGetComPortOfUSBSerialDevice(kUsbSerialDevicePrefix);
    if (port < 0 || port > 100)
        return kLinkNotOpen;
    if (port == 0) {
        // For an unconfirmed port, takes the lowest port from 1 to 99 whose device path has the
        // USB serial prefix; the loop stops at the first match.
        for (int candidate = 1; candidate <= 99 && port == 0; ++candidate)
            if (portPathHasPrefix(candidate, kUsbSerialDevicePrefix))
                port = candidate;
        if (port == 0)
            return kLinkNotOpen;
    }
    if (!m_serial->open(port, false, nullptr, 0))
        return kLinkNotOpen;
    // The port search above may have set the flag, so it is passed on only now.
    m_serial->setUsbChunking(m_usbChunking);
    m_machine = machine;
    m_connectedLink = m_callType = kLinkUsb;
    m_usbDevicePath = comDevicePath(port);
    return kLinkSuccess;
}

// Needs no open link, since the lookup is static. The result is 1 whether or not the name was
// resolved, so a caller can tell only by looking at the text in the buffer.
std::int32_t CQWViaDev::QV_ConnectGetIp(char *name)
{
    LinkLock lock(m_lock);
    if (!lock.held() || name == nullptr)
        return kLinkNotOpen;
    // Guarantees an end to the text before the lookup reads it; this write is also why the buffer
    // must hold 256 characters.
    name[255] = '\0';
    // A name that cannot be resolved stays as it is: the caller connects with it as given.
    if (name[0] != '\0')
        CLinkSocket::hostLookup(name);
    pauseMs(m_timings.connectSettleMs);
    return kLinkSuccess;
}

// The caller must hold the link lock. With no link open it closes nothing, so a repeated
// disconnect does no harm.
void CQWViaDev::closeLink()
{
    switch (m_connectedLink) {
    case kLinkTcp:
    case kLinkUdp:
        if (m_net)
            m_net->closeLink();
        break;
    case kLinkSerial:
    case kLinkUsb:
        if (m_serial)
            m_serial->closePort();
        // The rate goes back only after the port is closed, and only if connecting changed it: a
        // port moved from 9600 to 38400 returns to 9600. Both fields are then cleared so that a
        // later USB link does not restore an old rate.
        if (m_formerRate > 0)
            SetCOMMBaudRate(m_changedPort, m_formerRate);
        m_changedPort = 0;
        m_formerRate = 0;
        break;
    default:
        break;
    }
    m_connectedLink = kLinkNone;
    m_usbDevicePath.clear();
}

// The machine number is ignored, as the object has a single link. When the lock cannot be had, the
// link stays open and the caller is not told.
void CQWViaDev::QV_DisConnect(std::int32_t)
{
    LinkLock lock(m_lock);
    if (!lock.held())
        return;
    closeLink();
}

// Does nothing on network links or without an open link, and the result of the wake-up is not
// reported.
void CQWViaDev::QV_PowerOnAllDevice()
{
    LinkLock lock(m_lock);
    if (!lock.held())
        return;
    if ((m_connectedLink == kLinkSerial || m_connectedLink == kLinkUsb) && m_serial)
        m_serial->wakeUp();
}

// Runs one call on the open link's transport under the link lock; a closed link or a
// missing transport answers before the call.
template <typename Call>
std::int32_t CQWViaDev::onConnectedTransport(Call &&call)
{
    // Held during the whole call, which for a transfer covers all its blocks and retries.
    LinkLock lock(m_lock);
    if (!lock.held() || m_connectedLink == kLinkNone)
        return kLinkNotOpen;
    LinkTransport *transport = activeTransport();
    if (!transport)
        return kLinkNoTransport;
    return call(*transport);
}

// Machine and command are cut to their low 8 bits, so machine 257 would address machine 1. Over a
// network link, success means that the header was sent, not that the terminal confirmed it.
std::int32_t CQWViaDev::QV_PowerOffDevice(std::int32_t machine, std::int32_t command)
{
    return onConnectedTransport([&](LinkTransport &transport) -> std::int32_t {
        return transport.powerOffHeader(static_cast<std::uint8_t>(machine), static_cast<std::uint8_t>(command))
                   ? kLinkSuccess
                   : kLinkNoAnswer;
    });
}

// Separates silence from refusal: no usable answer gives kLinkNoAnswer, an answer with status 0
// gives kLinkRefused. The caller's outputs are written in the second case too, but stay untouched
// in the first.
std::int32_t CQWViaDev::QV_SendCommandToQW(std::int32_t machine, std::int32_t command, std::uint32_t parameter,
                                           std::uint16_t *status, std::uint32_t *value, std::int32_t timeoutMs)
{
    // Only an exact 0 selects the default. On a network link the transport multiplies this time by
    // its factor.
    const int timeout = timeoutMs == 0 ? kDefaultCommandTimeout : timeoutMs;
    return onConnectedTransport([&](LinkTransport &transport) -> std::int32_t {
        // Works on a local copy cut to 16 bits: 0x12345678 goes out as 0x5678. A null pointer
        // sends 0.
        std::uint32_t io = value ? (*value & 0xFFFF) : 0;
        std::uint16_t answer = 0;
        if (!transport.plainCommand(static_cast<std::uint8_t>(machine), static_cast<std::uint8_t>(command), parameter,
                                    io, answer, timeout))
            return kLinkNoAnswer;
        if (status)
            *status = answer;
        if (value)
            *value = io;
        return answer == 0 ? kLinkRefused : kLinkSuccess;
    });
}

namespace {
// One data transfer as the transports take it.
TransferRequest transferRequest(std::uint8_t *buffer, std::int32_t length, std::int32_t machine, std::int32_t command,
                                std::uint32_t parameter, const std::uint32_t *value, int timeoutMs, std::int32_t blockSize,
                                const LinkProgress *progress)
{
    // Length and block size become unsigned here, so callers must reject negative ones first; -1
    // would turn into a huge size.
    TransferRequest request;
    request.buffer = buffer;
    request.length = static_cast<std::size_t>(length);
    request.machine = static_cast<std::uint8_t>(machine);
    request.command = static_cast<std::uint8_t>(command);
    request.parameter = parameter;
    request.value = value ? *value : 0;
    request.timeoutMs = timeoutMs;
    request.blockSize = static_cast<std::size_t>(blockSize);
    request.progress = progress;
    return request;
}

// The terminal's answer to a finished transfer, handed to the caller.
std::int32_t transferResult(const TransferRequest &request, std::uint16_t *status, std::uint32_t *value)
{
    // Reached only after the transport reported a finished transfer, so a failed one leaves the
    // caller's variables alone. Status 0 means that the terminal refused, and its value is still
    // handed over.
    if (status)
        *status = request.status;
    if (value)
        *value = request.value;
    return request.status == 0 ? kLinkRefused : kLinkSuccess;
}
} // namespace

// The buffer must have room for `length` bytes, because the transport writes straight into it.
std::int32_t CQWViaDev::QV_ReadDataFromQW(std::int32_t machine, std::int32_t command, void *buffer,
                                          std::int32_t length, std::uint32_t parameter, std::uint16_t *status,
                                          std::uint32_t *value, std::int32_t timeoutMs, const LinkProgress *progress)
{
    const int timeout = timeoutMs == 0 ? kDefaultTransferTimeout : timeoutMs;
    return onConnectedTransport([&](LinkTransport &transport) -> std::int32_t {
        // Checked before the conversion to unsigned sizes. blockSize is public and may have been
        // set to anything, and blocks of 0 bytes would never get a transfer done.
        if (length < 0 || blockSize <= 0)
            return kLinkReadFailed;
        TransferRequest request = transferRequest(static_cast<std::uint8_t *>(buffer), length, machine, command,
                                                  parameter, value, timeout, blockSize, progress);
        if (!transport.dataRead(request))
            return kLinkReadFailed;
        return transferResult(request, status, value);
    });
}

std::int32_t CQWViaDev::QV_ReadDataInto(std::int32_t machine, std::int32_t command, std::vector<std::uint8_t> &buffer,
                                        std::int32_t length, std::uint32_t parameter, std::uint16_t *status,
                                        std::uint32_t *value, std::int32_t timeoutMs, const LinkProgress *progress)
{
    const int timeout = timeoutMs == 0 ? kDefaultTransferTimeout : timeoutMs;
    // Emptied before the lock is tried, so the caller sees no old data even when the link turns
    // out not to be open.
    buffer.clear();
    return onConnectedTransport([&](LinkTransport &transport) -> std::int32_t {
        if (length < 0 || blockSize <= 0)
            return kLinkReadFailed;
        TransferRequest request =
            transferRequest(nullptr, length, machine, command, parameter, value, timeout, blockSize, progress);
        // With a null buffer in the request, the sink is the place where the data is gathered.
        request.sink = &buffer;
        // Growing the vector may run out of memory in mid-transfer. That is caught here, so it
        // reaches the caller as a failed read with an empty buffer and not as an exception.
        try {
            if (!transport.dataRead(request))
                return kLinkReadFailed;
        } catch (const std::bad_alloc &) {
            buffer.clear();
            return kLinkReadFailed;
        }
        return transferResult(request, status, value);
    });
}

// Follows the same path as a read, but failures return kLinkNoAnswer, the code of plain commands,
// so a caller cannot test for one common transfer error.
std::int32_t CQWViaDev::QV_WriteDataToQW(std::int32_t machine, std::int32_t command, const void *buffer,
                                         std::int32_t length, std::uint32_t parameter, std::uint16_t *status,
                                         std::uint32_t *value, std::int32_t timeoutMs, const LinkProgress *progress)
{
    const int timeout = timeoutMs == 0 ? kDefaultTransferTimeout : timeoutMs;
    return onConnectedTransport([&](LinkTransport &transport) -> std::int32_t {
        if (length < 0 || blockSize <= 0)
            return kLinkNoAnswer;
        // The transports only read from a write buffer.
        TransferRequest request = transferRequest(
            const_cast<std::uint8_t *>(static_cast<const std::uint8_t *>(buffer)), length, machine, command, parameter,
            value, timeout, blockSize, progress);
        if (!transport.dataWrite(request))
            return kLinkNoAnswer;
        return transferResult(request, status, value);
    });
}

// Picks the connect call by m_callType, which comes from the settings, the dialog or the last
// successful connect. It takes no lock itself, since the connect calls do. A serial link opened
// this way never dials, as no dial string is stored.
std::int32_t CQWViaDev::QW_OpenCommPort(std::int32_t)
{
    switch (m_callType) {
    case kLinkSerial:
        return QV_ConnectComm(m_machine, m_comPort, m_baudRate, nullptr, 0);
    case kLinkTcp:
        return QV_ConnectNet(m_machine, m_ipAddress, m_netPort, 0, m_timeout);
    case kLinkUdp:
        return QV_ConnectNet(m_machine, m_ipAddress, m_netPort, 1, m_timeout);
    case kLinkUsb:
        return QV_ConnectUSB(m_machine);
    default:
        return kLinkNotOpen;
    }
}

// The dialog works on a copy, so a cancelled one changes nothing. Accepted values do not affect an
// open link; they serve the next QW_OpenCommPort and are saved by the destructor. With show = 0
// the call only reports the current settings.
std::int32_t CQWViaDev::QW_ShowComPropertyDlgWindow(std::int32_t show, std::int32_t *machine, std::int32_t *comPort,
                                                    std::int32_t *baudRate, char *ipAddress, std::int32_t *netPort,
                                                    std::int32_t *password, std::int32_t *timeout,
                                                    std::int32_t *reserved)
{
    if (show) {
        CommSettings settings;
        settings.machine = m_machine;
        settings.comPort = m_comPort;
        settings.baudRate = m_baudRate;
        copyText(settings.ipAddress, m_ipAddress, sizeof settings.ipAddress);
        settings.netPort = m_netPort;
        settings.password = m_password;
        settings.timeout = m_timeout;
        settings.callType = m_callType;
        if (runCommDialog(settings)) {
            m_machine = settings.machine;
            m_comPort = settings.comPort;
            m_baudRate = settings.baudRate;
            copyText(m_ipAddress, settings.ipAddress, sizeof m_ipAddress);
            m_netPort = settings.netPort;
            m_password = settings.password;
            // The same lower limit as in readSettings(): an entered 1000 becomes 5000.
            m_timeout = settings.timeout < kMinNetTimeout ? kMinNetTimeout : settings.timeout;
            m_callType = settings.callType;
        }
    }
    if (machine)
        *machine = m_machine;
    if (comPort)
        *comPort = m_comPort;
    if (baudRate)
        *baudRate = m_baudRate;
    // Copies the text and its terminator without knowing the size of the target, which therefore
    // needs room for up to 256 characters.
    if (ipAddress)
        std::memcpy(ipAddress, m_ipAddress, std::strlen(m_ipAddress) + 1);
    if (netPort)
        *netPort = m_netPort;
    if (password)
        *password = m_password;
    if (timeout)
        *timeout = m_timeout;
    if (reserved)
        *reserved = m_reserved;
    return m_machine;
}

} // namespace vemlink
