#pragma once
// An emulated terminal on its real port (ZK 4370, QW 5005), on a loopback address of its
// own (127.x.y.z), so parallel tests and the controller program each find theirs.

#include "zkwire/ZkTerminalServer.h"

#include <QString>

#include <functional>
#include <string>

namespace velmor::test {

// Starts `server` on port 4370 of a free loopback address and returns the address.
QString startOnLoopback(zk::ZkTerminalServer &server);
// Calls `listen` with loopback addresses until it succeeds; the address, or empty.
QString startOnLoopback(const std::function<bool(const std::string &address)> &listen);
// A loopback address where nothing listens.
QString silentLoopbackAddress();

} // namespace velmor::test
