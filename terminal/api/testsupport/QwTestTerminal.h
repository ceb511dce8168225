#pragma once
// The emulated QW terminal as the test suites set it up: the device header of a usual
// model and the command library's timings without its pauses.

#include "ondrasil/OndrasilTuning.h"
#include "qwterm/Emulator.h"
#include "vemlink/LinkFrames.h"

#include <cstdint>

namespace qwtest {

struct HeaderSetup {
    int attendanceFormat = 1; // 8-byte records without seconds
    int managementFormat = 1;
    int bellFormat = 1;
    std::uint16_t firmwareLevel = 300;
    std::uint16_t layoutKind = 0;
};

inline void applyHeader(qwterm::TerminalModel &m, const HeaderSetup &h = {})
{
    m.deviceHeader.fill(0);
    vemlink::putU16(m.deviceHeader.data() + 6, h.firmwareLevel);
    vemlink::putU16(m.deviceHeader.data() + 12, h.layoutKind);
    m.deviceHeader[14] = static_cast<std::uint8_t>(h.managementFormat);
    m.deviceHeader[15] = static_cast<std::uint8_t>(h.attendanceFormat);
    m.deviceHeader[43] = static_cast<std::uint8_t>(h.bellFormat);
}

// A usual terminal answering as terminal `machine`.
inline void usualTerminal(qwterm::Emulator &emulator, int machine)
{
    emulator.withModel([machine](qwterm::TerminalModel &m) {
        m.machine = machine;
        applyHeader(m);
    });
}

inline void quickTimings()
{
    ondrasil::DeviceTimings timings;
    timings.signOnFailurePauseMs = 0;
    timings.logSettleBaseMs = 0;
    timings.logSettlePer10000Ms = 0;
    timings.link.connectSettleMs = 0;
    timings.link.socketClosePauseMs = 0;
    ondrasil::setDeviceTimings(timings);
}

} // namespace qwtest
