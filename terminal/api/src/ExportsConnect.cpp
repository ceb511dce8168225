// Connection exports: the three connects, the disconnect and the host-name lookup.

#include "HandleTable.h"
#include "UsbWatch.h"
#include "ondrasil/OndrasilText.h"
#include "ondrasil/OndrasilTuning.h"
#include "ondrasil/ondrasil.h"

#include <algorithm>
#include <cstring>
#include <string>

using ondrasil::handles;
using ondrasil::QWDevice;

namespace {

// Opens serial, network and USB links to terminals, closes them again, and passes a host name to
// the link layer for an answer. The three connects each hand a lambda to one helper, which takes a
// slot, runs the lambda on that slot's device, and returns either the handle or the error code. A
// slot counts as connected only after the open has succeeded, and it goes back to allocated after
// a failed open or a disconnect. Waiting USB events are dispatched before a connect takes a slot
// and before a disconnect looks at its state.
template <typename Open>
std::int32_t connectThrough(Open open)
{
    try {
        ondrasil::dispatchUsbEvents();
        const std::int32_t handle = handles().takeSlot();
        QWDevice *device = handles().device(handle);
        if (!device)
            return QW_NOT_CONNECTED;
        // Any USB watch still tied to this handle number is dropped before the open, so it cannot
        // act on the new link.
        ondrasil::unwatchUsbDevice(handle);
        const std::int32_t result = open(*device);
        if (result == QW_OK) {
            handles().setState(handle, ondrasil::kSlotConnected);
            return handle;
        }
        handles().setState(handle, ondrasil::kSlotAllocated);
        return result;
    } catch (...) {
        return QW_NOT_CONNECTED;
    }
}

// Host name as the lookup takes it: 8-bit ASCII, at most 127 characters, ended by the
// first character above 127, without blanks.
std::string hostNameFrom(QW_BSTR text)
{
    std::string name;
    const std::uint32_t length = ondrasil_SysStringLen(text);
    // The limit counts characters read, not characters kept, so skipped blanks use it up too.
    for (std::uint32_t i = 0; i < length && i < 127; ++i) {
        const QW_OLECHAR c = text[i];
        if (c == 0 || c > 127)
            break;
        if (c != ' ')
            name += static_cast<char>(c);
    }
    return name;
}

std::string cleanAnswer(const char *answer)
{
    std::string text;
    for (const char *p = answer; *p; ++p) {
        const char c = static_cast<unsigned char>(*p) >= 0x80 ? ' ' : *p;
        if (c != ' ')
            text += c;
    }
    return text;
}

} // namespace

namespace ondrasil {

std::int32_t connectGetIp(std::string &name)
{
    try {
        const std::int32_t handle = handles().takeSlot();
        QWDevice *device = handles().device(handle);
        if (!device)
            return QW_NOT_CONNECTED;
        char buffer[256] = {};
        // At most 255 bytes go into the zeroed 256, so the text stays terminated. The link call
        // writes its answer over the same buffer.
        std::memcpy(buffer, name.data(), std::min<std::size_t>(name.size(), 255));
        const std::int32_t result = device->link.QV_ConnectGetIp(buffer);
        const std::string answer = cleanAnswer(buffer);
        if (result != vemlink::kLinkSuccess || answer.empty() || name.empty()) {
            name = "No Host";
            return QW_ERR_LINK;
        }
        name = answer;
        return QW_OK;
    } catch (...) {
        return QW_NOT_CONNECTED;
    }
}

} // namespace ondrasil

extern "C" {

int32_t QW_ConnectComm(int32_t machine, int32_t comPort, int32_t baudRate, const char *dialString, int32_t dialWait)
{
    return connectThrough([&](QWDevice &d) { return d.connectComm(machine, comPort, baudRate, dialString, dialWait); });
}

int32_t QW_ConnectNet(int32_t machine, const char *ipAddress, int32_t port, int32_t timeoutMs, int32_t protocol,
                      int32_t password)
{
    return connectThrough(
        [&](QWDevice &d) { return d.connectNet(machine, ipAddress, port, timeoutMs, protocol, password); });
}

int32_t QW_ConnectUSB(int32_t machine)
{
    try {
        ondrasil::ensureUsbWatcher();
    } catch (...) {
        // A watcher that cannot be had leaves USB links working, only without the close.
    }
    const int32_t result = connectThrough([&](QWDevice &d) { return d.connectUsb(machine); });
    // Only a result of 1 or more is used as a handle. A failure to set up the watch is swallowed,
    // so the open link is still returned.
    if (result >= 1) {
        handles().usbHandle = result;
        try {
            ondrasil::watchUsbDevice(result, handles().device(result)->link.usbDevicePath());
        } catch (...) {
        }
    }
    return result;
}

void QW_DisConnect(int32_t handle)
{
    ondrasil::dispatchUsbEvents();
    if (handles().state(handle) != ondrasil::kSlotConnected)
        return;
    ondrasil::unwatchUsbDevice(handle);
    QWDevice *device = handles().device(handle);
    if (!device) {
        handles().setState(handle, ondrasil::kSlotFree);
        return;
    }
    device->disconnect();
    handles().setState(handle, ondrasil::kSlotAllocated);
}

int32_t QW_ConnectGetIP(QW_BSTR *name)
{
    if (name == nullptr || *name == nullptr)
        return QW_ERR_ARGUMENT;
    std::string text = hostNameFrom(*name);
    const int32_t result = ondrasil::connectGetIp(text);
    // This result leaves the caller's string untouched. A link error goes on instead, so the
    // caller finds "No Host" in the string.
    if (result == QW_NOT_CONNECTED)
        return result;
    std::u16string wide(text.begin(), text.end());
    QW_BSTR replacement = ondrasil_SysAllocStringLen(reinterpret_cast<const QW_OLECHAR *>(wide.data()),
                                                     static_cast<uint32_t>(wide.size()));
    if (!replacement)
        return QW_NOT_CONNECTED;
    // The old string is freed only once its replacement exists, so a failed allocation leaves the
    // caller with a valid string.
    ondrasil_SysFreeString(*name);
    *name = replacement;
    return result;
}

} // extern "C"
