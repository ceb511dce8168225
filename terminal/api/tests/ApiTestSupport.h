#pragma once
// A terminal emulator on loopback TCP for the command library's tests, and the quick
// timings every test connects with.

#include "ondrasil/OndrasilTuning.h"
#include "ondrasil/ondrasil.h"
#include "qwterm/Emulator.h"
#include "vemlink/LinkFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace apitest {

struct HeaderSetup {
    int attendanceFormat = 1;
    int managementFormat = 1;
    int bellFormat = 1;
    std::uint16_t firmwareLevel = 300;
    std::uint16_t layoutKind = 0;
};

inline void applyHeader(qwterm::TerminalModel &m, const HeaderSetup &h)
{
    m.deviceHeader.fill(0);
    vemlink::putU16(m.deviceHeader.data() + 6, h.firmwareLevel);
    vemlink::putU16(m.deviceHeader.data() + 12, h.layoutKind);
    m.deviceHeader[14] = static_cast<std::uint8_t>(h.managementFormat);
    m.deviceHeader[15] = static_cast<std::uint8_t>(h.attendanceFormat);
    m.deviceHeader[43] = static_cast<std::uint8_t>(h.bellFormat);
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

class TerminalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        quickTimings();
        setHeader(HeaderSetup{});
        port = emulator.listenTcp();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        if (handle > 0)
            QW_DisConnect(handle);
    }
    void setHeader(const HeaderSetup &h)
    {
        emulator.withModel([&](qwterm::TerminalModel &m) { applyHeader(m, h); });
    }
    std::int32_t connect(std::int32_t password = 0)
    {
        return QW_ConnectNet(1, "127.0.0.1", port, 5000, 0, password);
    }
    void connectOrFail()
    {
        handle = connect();
        ASSERT_GE(handle, 1);
        emulator.clearLog();
    }
    std::vector<vemlink::Header> headers() const
    {
        std::vector<vemlink::Header> list;
        for (const auto &r : emulator.headers())
            list.push_back(r.header);
        return list;
    }
    template <typename F>
    auto model(F &&f)
    {
        return emulator.withModel(std::forward<F>(f));
    }

    qwterm::Emulator emulator;
    std::uint16_t port = 0;
    std::int32_t handle = 0;
};

} // namespace apitest
