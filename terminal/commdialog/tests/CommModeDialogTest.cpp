// The COMM Mode dialog on the offscreen platform: how it opens for each link choice,
// what Set hands back, and the whole road from the link object through the hook.

#include "CommModeDialog.h"
#include "vemlink/QWViaDev.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The defaults pass through the dialog unchanged: 38400 is in the rate list and 5000 is exactly
// the smallest timeout. Tests that want an adjustment pass other values.
vemlink::CommSettings settingsFor(int callType, int rate = 38400, int timeout = 5000)
{
    vemlink::CommSettings s;
    s.machine = 3;
    s.comPort = 4;
    s.baudRate = rate;
    std::strcpy(s.ipAddress, "127.0.0.9");
    s.netPort = 5005;
    s.password = 1234;
    s.timeout = timeout;
    s.callType = callType;
    return s;
}

bool serialEnabled(const CQWViaDeviceDlg &d)
{
    return d.portList()->isEnabled() && d.rateList()->isEnabled();
}

bool networkEnabled(const CQWViaDeviceDlg &d)
{
    return d.addressField()->isEnabled() && d.netPortField()->isEnabled() && d.passwordField()->isEnabled() &&
           d.timeoutField()->isEnabled() && d.udpCheck()->isEnabled();
}

// Not the negation of networkEnabled(), which already fails when a single control is off; this one
// demands that all five are off.
bool networkDisabled(const CQWViaDeviceDlg &d)
{
    return !d.addressField()->isEnabled() && !d.netPortField()->isEnabled() && !d.passwordField()->isEnabled() &&
           !d.timeoutField()->isEnabled() && !d.udpCheck()->isEnabled();
}

} // namespace

// Type 9 stands for a value the dialog does not know and has to open as serial. Only type 3 may
// tick UDP, although 2 and 3 both select the network.
TEST(CommModeDialog, OpensOnTheChoiceOfTheCallType)
{
    struct Case {
        int callType;
        bool serial, network, usb, udp;
    };
    const Case cases[] = {
        {1, true, false, false, false}, {2, false, true, false, false}, {3, false, true, false, true},
        {4, false, false, true, false}, {9, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.callType);
        CQWViaDeviceDlg dialog(settingsFor(c.callType));
        EXPECT_EQ(dialog.windowTitle(), "COMM Mode");
        EXPECT_EQ(dialog.serialChoice()->isChecked(), c.serial);
        EXPECT_EQ(dialog.networkChoice()->isChecked(), c.network);
        EXPECT_EQ(dialog.usbChoice()->isChecked(), c.usb);
        EXPECT_EQ(dialog.udpCheck()->isChecked(), c.udp);
        EXPECT_EQ(serialEnabled(dialog), c.serial);
        EXPECT_EQ(networkEnabled(dialog), c.network);
        // networkEnabled() being false would also hold for a half-disabled group, so the stricter
        // check is added here.
        if (!c.network) {
            EXPECT_TRUE(networkDisabled(dialog));
        }
        // These two belong to no link and stay usable with every choice.
        EXPECT_TRUE(dialog.deviceIdField()->isEnabled());
        EXPECT_TRUE(dialog.setButton()->isEnabled());
    }
}

TEST(CommModeDialog, ShowsTheSettings)
{
    // Both values need adjusting: 4800 is missing from the five standard rates and becomes the
    // sixth, and a timeout of 1000 is shown as 5000.
    CQWViaDeviceDlg dialog(settingsFor(1, 4800, 1000));
    EXPECT_EQ(dialog.portList()->count(), 10);
    EXPECT_EQ(dialog.portList()->currentText(), "COM4");
    EXPECT_EQ(dialog.rateList()->count(), 6) << "a rate not in the list is added";
    EXPECT_EQ(dialog.rateList()->currentText(), "4800");
    EXPECT_EQ(dialog.timeoutField()->text(), "5000");
    EXPECT_EQ(dialog.addressField()->text(), "127.0.0.9");
    EXPECT_EQ(dialog.deviceIdField()->text(), "3");
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
}

TEST(CommModeDialog, SetHandsBackTheEditedValues)
{
    // Set without an edit must return the same call type, which for 3 depends on the UDP tick
    // having been restored.
    CQWViaDeviceDlg unchanged(settingsFor(3));
    unchanged.setButton()->click();
    EXPECT_EQ(unchanged.result(), QDialog::Accepted);
    EXPECT_EQ(unchanged.values().callType, 3);
    EXPECT_EQ(unchanged.values().password, 1234);

    CQWViaDeviceDlg dialog(settingsFor(1));
    // click() emits the signal that leads to choose(); setChecked() would check the button without
    // enabling the network controls.
    dialog.networkChoice()->click();
    EXPECT_TRUE(networkEnabled(dialog));
    EXPECT_FALSE(serialEnabled(dialog));
    // Typed below the minimum after opening, so this exercises the limit on the way back rather
    // than the one on display.
    dialog.timeoutField()->setText("1000");
    dialog.addressField()->setText("127.0.0.7");
    dialog.deviceIdField()->setText("42");
    dialog.setButton()->click();
    // The dialog opened as serial with UDP unticked, so choosing the network gives 2, not 3.
    EXPECT_EQ(dialog.values().callType, 2);
    EXPECT_EQ(dialog.values().timeout, 5000);
    EXPECT_STREQ(dialog.values().ipAddress, "127.0.0.7");
    EXPECT_EQ(dialog.values().machine, 42);

    CQWViaDeviceDlg serial(settingsFor(4));
    serial.serialChoice()->click();
    // Index 6 is the seventh entry, COM7, which comes back as port 7.
    serial.portList()->setCurrentIndex(6);
    serial.rateList()->setCurrentText("115200");
    serial.setButton()->click();
    EXPECT_EQ(serial.values().callType, 1);
    EXPECT_EQ(serial.values().comPort, 7);
    EXPECT_EQ(serial.values().baudRate, 115200);
}

TEST(CommModeDialog, ReachedFromTheLinkObject)
{
    registerCommModeDialog();
    vemlink::CQWViaDev link;
    // The dialog blocks its caller, so the key presses have to be queued beforehand. The zero
    // timer fires inside the dialog's own event loop, when it is already the active modal window.
    // The pointer is captured, not the text, so the argument must outlive the timer; a literal
    // does.
    auto pressSet = [](const char *deviceId) {
        QTimer::singleShot(0, [deviceId] {
            auto *dialog = qobject_cast<CQWViaDeviceDlg *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test body.
            ASSERT_NE(dialog, nullptr);
            dialog->deviceIdField()->setText(deviceId);
            dialog->usbChoice()->click();
            dialog->setButton()->click();
        });
    };
    pressSet("17");
    std::int32_t machine = 0;
    EXPECT_EQ(link.QW_ShowComPropertyDlgWindow(1, &machine, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr),
              17);
    EXPECT_EQ(link.callType(), vemlink::kLinkUsb);

    // Closes the dialog without Set after an edit: the 99 must be lost and the link must still
    // report the 17 from the first round.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<CQWViaDeviceDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->deviceIdField()->setText("99");
        dialog->reject();
    });
    EXPECT_EQ(link.QW_ShowComPropertyDlgWindow(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr),
              17)
        << "closed without Set";
    // The hook is global to the link library, so it is removed to keep the dialog out of tests
    // that run later in this process.
    vemlink::setCommDialogHook(nullptr, nullptr);
}
