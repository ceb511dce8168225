#pragma once
// The model name a ZK-family terminal gives of itself: the product name it answers for
// the option "~DeviceName" (what the terminal SDK calls its product code). A test through
// the controller reports the serial number and the counters only, so the register asks
// the terminal for its model once the test has succeeded.

#include <QString>

namespace velmor {

inline constexpr int kZkModelPort = 4370;

// Empty when the terminal cannot be reached or does not tell.
QString readZkModelName(const QString &ip, int port = kZkModelPort, int timeoutMs = 3000);

} // namespace velmor
