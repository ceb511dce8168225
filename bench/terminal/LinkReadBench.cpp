// Reading a 1.2 MB data block from the terminal emulator over loopback TCP, against the
// same bytes over a bare loopback socket pair: once in the link's own pattern (a 16-byte
// request per block, the pause the link keeps after each send, then the reply with its
// data back) and once as one plain stream. The ratio of the link read to the bare block
// exchange is printed at the end. The link pauses `netPostSendPauseMs` (2 ms) between a
// block's send and the scan of its reply, as the terminals need: the bare exchange keeps
// the same pause, so the ratio measures what the link adds to the exchange it must make.

#include "qwterm/Emulator.h"
#include "vemlink/LinkFrames.h"
#include "vemlink/QWViaDev.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kLength = 1200000;
constexpr std::uint8_t kReadCommand = 164;

// A loopback TCP connection: a listening socket, the accepted end and the client end.
struct SocketPair {
    int server = -1;
    int client = -1;
    SocketPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
        server = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~SocketPair()
    {
        ::close(client);
        ::close(server);
    }
};

bool readFully(int fd, std::uint8_t *data, std::size_t n)
{
    for (std::size_t done = 0; done < n;) {
        const ssize_t got = ::recv(fd, data + done, n - done, 0);
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool writeFully(int fd, const std::uint8_t *data, std::size_t n)
{
    for (std::size_t done = 0; done < n;) {
        const ssize_t put = ::send(fd, data + done, n - done, MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void linkRead(benchmark::State &state)
{
    qwterm::Emulator emulator;
    emulator.setRecording(false);
    const std::vector<std::uint8_t> image(kLength, 0x5A);
    emulator.withModel([&](qwterm::TerminalModel &m) { m.readAreas[kReadCommand] = image; });
    const auto port = emulator.listenTcp();
    vemlink::CQWViaDev link;
    link.timings().connectSettleMs = 0;
    link.blockSize = static_cast<std::int32_t>(state.range(0));
    if (link.QV_ConnectNet(1, "127.0.0.1", port, 0, 5000) != vemlink::kLinkSuccess) {
        state.SkipWithError("no connection to the emulator");
        return;
    }
    std::vector<std::uint8_t> buffer(kLength);
    for (auto _ : state) {
        const auto result = link.QV_ReadDataFromQW(1, kReadCommand, buffer.data(), kLength, 0, nullptr, nullptr, 0,
                                                   nullptr);
        if (result != vemlink::kLinkSuccess)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLength));
    link.QV_DisConnect(1);
}

// The same exchange without the link: the peer answers each 16-byte request with a
// reply, the marker and the block, read after the link's pause.
void bareBlocks(benchmark::State &state)
{
    const std::size_t block = static_cast<std::size_t>(state.range(0));
    const std::chrono::milliseconds pause(vemlink::CQWViaDev().timings().netPostSendPauseMs);
    SocketPair pair;
    std::atomic<bool> done{false};
    std::thread peer([&] {
        std::vector<std::uint8_t> answer(block + vemlink::kNetReadReplyOverhead, 0x5A);
        std::uint8_t request[vemlink::kHeaderSize];
        while (readFully(pair.server, request, sizeof request)) {
            const std::size_t n = vemlink::getU16(request + 12);
            if (!writeFully(pair.server, answer.data(), n + vemlink::kNetReadReplyOverhead))
                break;
        }
        done = true;
    });
    std::vector<std::uint8_t> buffer(kLength + vemlink::kNetReadReplyOverhead);
    std::uint8_t request[vemlink::kHeaderSize] = {0x55, 0xAA};
    for (auto _ : state) {
        for (std::size_t offset = 0; offset < kLength; offset += block) {
            const std::size_t n = std::min(block, kLength - offset);
            vemlink::putU16(request + 12, static_cast<std::uint16_t>(n));
            writeFully(pair.client, request, sizeof request);
            std::this_thread::sleep_for(pause);
            readFully(pair.client, buffer.data() + offset, n + vemlink::kNetReadReplyOverhead);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLength));
    ::shutdown(pair.client, SHUT_WR);
    peer.join();
}

// The same bytes as one stream.
void bareStream(benchmark::State &state)
{
    SocketPair pair;
    std::thread peer([&] {
        std::vector<std::uint8_t> data(kLength, 0x5A);
        std::uint8_t go = 0;
        while (readFully(pair.server, &go, 1))
            if (!writeFully(pair.server, data.data(), data.size()))
                break;
    });
    std::vector<std::uint8_t> buffer(kLength);
    for (auto _ : state) {
        std::uint8_t go = 1;
        writeFully(pair.client, &go, 1);
        readFully(pair.client, buffer.data(), kLength);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLength));
    ::shutdown(pair.client, SHUT_WR);
    peer.join();
}

BENCHMARK(linkRead)->Name("LinkRead1200KB")->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareBlocks)->Name("BareBlocks1200KB")->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareStream)->Name("BareStream1200KB")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    velmor::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *block : {"1024", "4096"}) {
        const std::string link = std::string("LinkRead1200KB/") + block + "/real_time";
        const std::string bare = std::string("BareBlocks1200KB/") + block + "/real_time";
        if (reporter.times.count(link) && reporter.times.count(bare))
            std::printf("block size %s: link read / bare block exchange with the link's %d ms pause after each"
                        " send = %.2f (target at most 3 at 1024)\n",
                        block, vemlink::CQWViaDev().timings().netPostSendPauseMs,
                        reporter.times[link] / reporter.times[bare]);
        const std::string stream = "BareStream1200KB/real_time";
        if (reporter.times.count(link) && reporter.times.count(stream))
            std::printf("block size %s: link read / bare stream copy = %.2f\n", block,
                        reporter.times[link] / reporter.times[stream]);
    }
    benchmark::Shutdown();
    return 0;
}
