/*
 * Exercises the removal watcher with events made in memory, so plugging and unplugging need no
 * hardware. The fixture hands an injected source to the watcher and keeps a raw pointer to it; a
 * test injects events, dispatches them on its own thread, then compares the close count and the
 * remaining watches. The matching rule is also checked alone through a table. The last tests use
 * the system itself, opening a udev monitor and asking for the USB identity of files that have
 * none.
 */
#include "UdevEventSource.h"
#include "UsbRemovalWatcher.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>

using namespace velmor::usbwatch;

namespace {

// Events the test puts in; the descriptor polls readable while one waits, like udev's.
class InjectedEventSource : public DeviceEventSource {
public:
    InjectedEventSource()
    {
        // Non-blocking, so a read from an empty pipe fails an expectation instead of hanging the
        // test.
        if (pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            m_pipe[0] = m_pipe[1] = -1;
    }
    ~InjectedEventSource() override
    {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

    // Writes one byte for each queued event, which keeps the descriptor readable exactly as long
    // as the queue holds something.
    void inject(DeviceEvent event)
    {
        m_events.push_back(std::move(event));
        const char one = 1;
        EXPECT_EQ(::write(m_pipe[1], &one, 1), 1);
    }

    int descriptor() const override { return m_pipe[0]; }

    // Takes one byte and one event together, so pipe and queue stay in step. An empty queue
    // returns before the read, as no byte is there to take.
    std::optional<DeviceEvent> nextEvent() override
    {
        if (m_events.empty())
            return std::nullopt;
        char one;
        EXPECT_EQ(::read(m_pipe[0], &one, 1), 1);
        // A copy, not a reference: pop_front() destroys the queued element.
        auto event = m_events.front();
        m_events.pop_front();
        return event;
    }

private:
    int m_pipe[2];
    std::deque<DeviceEvent> m_events;
};

const std::string kBus = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
// Both devices extend kBus, so removing the bus is removing an ancestor of either. These constants
// build on each other and must stay in this order.
const std::string kTerminal = kBus + "/1-2";
const std::string kOtherDevice = kBus + "/1-3";
const UsbDeviceIdentity kTerminalDevice{kTerminal, "/dev/ttyACM0"};

// The defaults describe a whole USB device, so a test names only what differs, such as an
// interface or a serial line.
DeviceEvent event(DeviceAction action, std::string sysPath, std::string subsystem = "usb",
                  std::string devType = "usb_device", std::string devNode = "")
{
    return {action, std::move(sysPath), std::move(subsystem), std::move(devType), std::move(devNode)};
}

// What the kernel reports when a USB serial device is unplugged: its serial line, its
// interface, then the device itself.
std::vector<DeviceEvent> unplugging(const std::string &device, const std::string &tty)
{
    return {event(DeviceAction::Remove, device + "/1-2:1.0/tty/" + tty, "tty", "", "/dev/" + tty),
            event(DeviceAction::Remove, device + "/1-2:1.0", "usb", "usb_interface"),
            event(DeviceAction::Remove, device, "usb", "usb_device", "/dev/bus/usb/001/004")};
}

// The watcher owns the source, so the raw pointer is valid only while the watcher lives.
struct UsbRemovalWatcherTest : ::testing::Test {
    UsbRemovalWatcherTest()
    {
        auto owned = std::make_unique<InjectedEventSource>();
        // Taken before the move, which leaves the unique_ptr null.
        source = owned.get();
        watcher = std::make_unique<UsbRemovalWatcher>(std::move(owned));
    }
    void injectAll(const std::vector<DeviceEvent> &events)
    {
        for (const auto &e : events)
            source->inject(e);
    }
    InjectedEventSource *source;
    std::unique_ptr<UsbRemovalWatcher> watcher;
};

} // namespace

TEST(UsbRemoval, WhichRemovalsConcernTheTerminal)
{
    // The serial line's path lies outside the terminal's, so only its device file can match. The
    // lookalike is ".../1-20" against ".../1-2": a bare prefix comparison would accept it, so a
    // match has to end at a path separator.
    const struct {
        const char *what;
        DeviceEvent event;
        bool concerns;
    } cases[] = {
        {"the device itself", event(DeviceAction::Remove, kTerminal), true},
        {"its interface", event(DeviceAction::Remove, kTerminal + "/1-2:1.0", "usb", "usb_interface"), true},
        {"its serial line by device file", event(DeviceAction::Remove, "/sys/class/x", "tty", "", "/dev/ttyACM0"), true},
        {"the hub it hangs from", event(DeviceAction::Remove, kBus), true},
        {"another device", event(DeviceAction::Remove, kOtherDevice), false},
        {"a device whose name starts alike", event(DeviceAction::Remove, kTerminal + "0"), false},
        {"another serial line", event(DeviceAction::Remove, kOtherDevice + "/tty/ttyACM1", "tty", "", "/dev/ttyACM1"), false},
        {"the device arriving", event(DeviceAction::Add, kTerminal), false},
        {"another change of the device", event(DeviceAction::Other, kTerminal), false},
        {"no path at all", event(DeviceAction::Remove, ""), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(removalConcerns(c.event, kTerminalDevice), c.concerns) << c.what;
}

TEST_F(UsbRemovalWatcherTest, UnpluggingTheTerminalClosesItsLinkOnce)
{
    int closed = 0;
    ASSERT_GT(watcher->watch(kTerminalDevice, [&] { ++closed; }), 0);
    injectAll(unplugging(kTerminal, "ttyACM0"));
    // All three events count as handled, though the first already ends the watch; the two that
    // follow find none and close nothing.
    EXPECT_EQ(watcher->dispatchPending(), 3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(watcher->watchCount(), 0u);

    // Plugged in again and unplugged: no watch any more until the owner connects again.
    source->inject(event(DeviceAction::Add, kTerminal));
    injectAll(unplugging(kTerminal, "ttyACM0"));
    watcher->dispatchPending();
    EXPECT_EQ(closed, 1);
}

TEST_F(UsbRemovalWatcherTest, AnotherDevicesRemovalDoesNothing)
{
    int closed = 0;
    watcher->watch(kTerminalDevice, [&] { ++closed; });
    injectAll(unplugging(kOtherDevice, "ttyUSB0"));
    source->inject(event(DeviceAction::Remove, kBus + "/1-4", "usb", "usb_device"));  // a memory stick, say
    // Three events of the unplugging and one more: the result counts events read, not removals
    // that matched.
    EXPECT_EQ(watcher->dispatchPending(), 4);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(watcher->watchCount(), 1u);
}

TEST_F(UsbRemovalWatcherTest, RemovalsWithoutWatchesAndEndedWatchesDoNothing)
{
    injectAll(unplugging(kTerminal, "ttyACM0"));
    // Removals that come before the watch are drained here, so they cannot reach the one
    // registered next.
    EXPECT_EQ(watcher->dispatchPending(), 3);

    int closed = 0;
    const int number = watcher->watch(kTerminalDevice, [&] { ++closed; });
    watcher->unwatch(number);
    injectAll(unplugging(kTerminal, "ttyACM0"));
    watcher->dispatchPending();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(watcher->watch(UsbDeviceIdentity{}, [&] { ++closed; }), 0);
}

TEST_F(UsbRemovalWatcherTest, EachTerminalHasItsOwnWatch)
{
    std::vector<std::string> closed;
    watcher->watch(kTerminalDevice, [&] { closed.push_back("first"); });
    watcher->watch(UsbDeviceIdentity{kOtherDevice, "/dev/ttyACM1"}, [&] { closed.push_back("second"); });
    injectAll(unplugging(kOtherDevice, "ttyACM1"));
    watcher->dispatchPending();
    EXPECT_EQ(closed, std::vector<std::string>{"second"});
    EXPECT_EQ(watcher->watchCount(), 1u);
}

TEST_F(UsbRemovalWatcherTest, TheCloseMayReconnectAndWatchAgain)
{
    int closed = 0;
    // A named std::function, because the callback registers itself again and needs a name to refer
    // to.
    std::function<void()> reconnect = [&] {
        ++closed;
        watcher->watch(kTerminalDevice, reconnect);
    };
    watcher->watch(kTerminalDevice, reconnect);
    source->inject(event(DeviceAction::Remove, kTerminal));
    watcher->dispatchPending();
    // The watch added during the callback is not fired by the removal still being handled; it
    // stays for the next one.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(watcher->watchCount(), 1u);
}

TEST_F(UsbRemovalWatcherTest, EventsWaitOnTheDescriptor)
{
    int closed = 0;
    watcher->watch(kTerminalDevice, [&] { ++closed; });
    EXPECT_EQ(watcher->waitAndDispatch(0), 0);
    source->inject(event(DeviceAction::Remove, kTerminal));
    // The byte is already in the pipe, so the 2000 ms is only an upper limit.
    EXPECT_EQ(watcher->waitAndDispatch(2000), 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(UsbRemovalWatcherTest, ArrivalsAreTraced)
{
    std::string lines;
    watcher->setTrace([&](const std::string &line) { lines += line; });
    source->inject(event(DeviceAction::Add, kTerminal));
    source->inject(event(DeviceAction::Add, kTerminal + "/1-2:1.0", "usb", "usb_interface"));
    source->inject(event(DeviceAction::Add, "/sys", "usb", "usb_device"));  // too short a path
    watcher->dispatchPending();
    // Of three arrivals only the first leaves a line: the interface is not a whole device, and
    // "/sys" is too short.
    EXPECT_EQ(lines, "A new USB device has been plugged in and is now available.\r\nDevice path is: " + kTerminal
                         + ".\r\n\r\n");
}

TEST(UdevEventSource, OpensTheSystemMonitor)
{
    // Starts at -1 so that the later check for 0 proves open() wrote it.
    int error = -1;
    auto source = UdevEventSource::open(&error);
    // A machine without a udev monitor skips the test rather than failing it.
    if (!source)
        GTEST_SKIP() << "no udev monitor here, error " << error;
    EXPECT_EQ(error, 0);
    // Checked before the move below, after which source is null.
    EXPECT_GE(source->descriptor(), 0);
    UsbRemovalWatcher watcher(std::move(source));
    EXPECT_GE(watcher.descriptor(), 0);
    watcher.dispatchPending();  // whatever the system reports meanwhile, nothing is watched
}

TEST(UdevEventSource, FilesOfNoUsbDeviceHaveNoIdentity)
{
    EXPECT_FALSE(usbDeviceOf("/dev/null"));
    EXPECT_FALSE(usbDeviceOf("/no/such/device"));
    EXPECT_FALSE(usbDeviceOf("/proc/self/status"));
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // The master stays open during this check, since the slave's device file goes away with it.
    EXPECT_FALSE(usbDeviceOf(ptsname(master)));  // a pseudo-terminal, as the emulator offers
    ::close(master);
}
