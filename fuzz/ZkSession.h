#pragma once
// The session the ZK targets run against their scripted terminal: connect, read the user
// and attendance sets, a template, the status block, the clock and an option, take the
// events, say goodbye.

#include "zkwire/ZkClient.h"

namespace velmor::fuzz {

inline void runZkSession(velmor::zk::ZkClient &client, std::uint16_t port)
{
    using velmor::zk::DataSet;
    // The scripted terminal answers at once or never: a short wait is enough, and it is
    // what keeps a run to thousands of inputs a minute.
    client.settings().replyTimeoutMs = 5;
    client.settings().connectTimeoutMs = 1000;
    if (!client.connect("127.0.0.1", port))
        return;
    client.readDataSet(DataSet::Users);
    client.readDataSet(DataSet::Attendance);
    client.readTemplate(1, 0);
    client.readStatusBlock();
    client.getTime();
    client.readOption("~SerialNumber");
    client.processEvents(0);
    client.disconnect();
}

} // namespace velmor::fuzz
