/*
 * Asks a ZK terminal for its device name over a short connection of its own, trying one transport
 * after the other.
 */
#include "TerminalModelName.h"

#include "security/Scramble.h"

#include "zkwire/ZkClient.h"

namespace velmor {

QString readZkModelName(const QString &ip, int port, int timeoutMs)
{
    // TCP first; older terminals answer on UDP only.
    for (const zk::Transport transport : {zk::Transport::Tcp, zk::Transport::Udp}) {
        zk::ClientSettings settings;
        settings.transport = transport;
        settings.connectTimeoutMs = timeoutMs;
        settings.replyTimeoutMs = timeoutMs;
        zk::ZkClient client(settings);
        // Only a failed connection leads on to UDP; the timeouts apply to each attempt anew.
        if (!client.connect(ip.trimmed().toStdString(), static_cast<std::uint16_t>(port)))
            continue;
        const auto name = client.readOption("~DeviceName");
        client.disconnect();
        // A terminal that connected but gave no name ends the search, without a try over the other
        // transport.
        if (!name)
            return {};
        QString text = fromLegacyBytes(QByteArray::fromStdString(*name));
        text.remove(QChar(0));
        return text.trimmed();
    }
    return {};
}

} // namespace velmor
