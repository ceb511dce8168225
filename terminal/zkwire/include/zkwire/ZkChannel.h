#pragma once
// One connection to a terminal, over TCP or UDP, behind one small interface: the client
// never asks which transport it runs on.

#include "zkwire/ZkFrame.h"

#include <memory>
#include <string>

namespace velmor::zk {

enum class Transport { Tcp, Udp };

enum class ReceiveStatus { Ok, Timeout, Closed };

// The slowest rate at which a terminal is taken to still be sending (bytes per second):
// 24 kbit/s, a quarter below the 32 kbit/s of the slowest line an office reaches a
// terminal over, so such a line finishes a read of any size whatever its own framing
// costs, while a terminal that crawls far below it is cut within about its time-out.
inline constexpr std::size_t kSlowestRate = 3000;

class ZkChannel {
public:
    virtual ~ZkChannel() = default;
    virtual Transport transport() const = 0;
    // Resolves the host and connects; false when the terminal cannot be reached in time.
    virtual bool open(const std::string &host, std::uint16_t port, int timeoutMs) = 0;
    virtual bool send(const Packet &packet) = 0;
    // The next well-formed packet. Packets with a bad checksum, or shorter than a header,
    // are dropped. The call ends after timeoutMs without a packet, whatever arrives
    // meanwhile; only a packet on its way adds to that the time the bytes of it that came
    // during the call need at kSlowestRate, so a long transfer is not cut while it flows,
    // and neither bytes that are no packet nor a packet that trickles can hold the call
    // much longer.
    virtual ReceiveStatus receive(Packet &out, int timeoutMs) = 0;
    // True when a whole packet already waits in the channel's own buffer.
    virtual bool hasBuffered() const = 0;
    virtual void close() = 0;
    virtual int fd() const = 0;
};

std::unique_ptr<ZkChannel> makeChannel(Transport transport);

// The address for a host text. Dotted fields are read as decimal even with leading zeros
// ("010.000.000.001" is 10.0.0.1, as the terminal register stores what was typed).
// Other texts go to the resolver. Empty text when the host cannot be resolved.
std::string normalizeHost(const std::string &host);

} // namespace velmor::zk
