// The creation of the library's USB-removal watcher, in a process of its own: the watcher
// is made once per process, by the first USB connect, so these cases need a process where
// no USB connect has run yet.

#include "ApiTestSupport.h"
#include "UsbWatch.h"
#include "ondrasil/OndrasilTuning.h"
#include "vemlink/LinkHooks.h"

#include <string>
#include <vector>

TEST(UsbWatchWithoutEvents, NoticeOnceAndUsbLinksStillWork)
{
    ondrasil::UsbWatchBackend backend;
    backend.openSource = [](int *error) -> std::unique_ptr<velmor::usbwatch::DeviceEventSource> {
        *error = 13;
        return nullptr;
    };
    ondrasil::setUsbWatchBackend(backend);
    std::vector<std::string> notices;
    ondrasil::setUsbWatchNotice([&](const std::string &text) { notices.push_back(text); });
    vemlink::setSysfsRoot("/nonexistent");
    EXPECT_FALSE(ondrasil::usbWatcherCreated()) << "no watcher before the first USB connect";
    EXPECT_EQ(QW_ConnectUSB(1), QW_ERR_LINK) << "no terminal attached";
    EXPECT_TRUE(ondrasil::usbWatcherCreated()) << "made by the first USB connect, even a failed one";
    EXPECT_EQ(QW_ConnectUSB(1), QW_ERR_LINK);
    EXPECT_EQ(notices, std::vector<std::string>{"RegisterDeviceNotification failed, errcode:0000000D\r\n"});
    EXPECT_EQ(ondrasil::usbWatchDescriptor(), -1);
    // The notice list ends with this test; the process-wide watcher must not keep it.
    ondrasil::setUsbWatchNotice({});
    ondrasil::setUsbWatchBackend({});
    vemlink::setSysfsRoot("");
}
