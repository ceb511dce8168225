#pragma once
// An emulated ZK terminal on its real port 4370, on a loopback address of its own
// (127.x.y.z), so parallel tests and the controller program each find theirs.

#include "zkwire/ZkTerminalServer.h"

#include <QString>

namespace velmor::test {

// Starts `server` on port 4370 of a free loopback address and returns the address.
QString startOnLoopback(zk::ZkTerminalServer &server);
// A loopback address where nothing listens.
QString silentLoopbackAddress();

} // namespace velmor::test
