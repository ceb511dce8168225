/*
 * Gives each test its own emulator on a loopback port and a library handle to talk to it. SetUp
 * applies the timings and a default header before listening; a test then shapes the model,
 * connects and calls the library, and TearDown closes a handle that was opened.
 */
#pragma once
// A terminal emulator on loopback TCP for the command library's tests, and the quick
// timings every test connects with.

#include "QwTestTerminal.h"
#include "ondrasil/ondrasil.h"
#include "qwterm/Emulator.h"
#include "vemlink/LinkFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace apitest {

using qwtest::applyHeader;
using qwtest::HeaderSetup;
using qwtest::quickTimings;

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
        // Valid handles start at 1, so 0 means the test did not connect.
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
        // Drops what the connection itself sent, so headers() starts with the test's own commands.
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
