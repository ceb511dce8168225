/*
 * Lets a user edit a private copy of the link settings in a modal form and gives the copy back
 * only when Set is pressed. The registered hook opens the form; building creates the controls,
 * filling loads them, and each later choice of link first reads the controls back into the copy
 * and then switches which group is enabled. The controls must therefore exist before they are
 * filled, and must be completely filled before the first choice is made. Set reads everything once
 * more, derives the call type from the checked button and accepts.
 */
#include "CommModeDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstring>

namespace {

// In milliseconds. The limit is applied when a value is shown and again when it is read back, so
// 1000 becomes 5000 on both paths.
constexpr int kMinTimeout = 5000;

// The dialog's texts in its two languages, chosen by the user-interface language.
struct Texts {
    const char *caption, *serial, *port, *baudrate, *network, *address, *portNo, *password, *timeout, *ms, *udp,
        *usb, *deviceId, *set;
};

const Texts &texts()
{
    // The initialisers are positional and must follow the field order of Texts in both tables;
    // swapping two of them would still compile and mislabel the controls.
    static const Texts english{"COMM Mode", "RS - 232/485", "Port", "Baudrate", "Network", "IP Address",
                               "Port No.", "Password", "TimeOut", "(ms)", "UDP", "USB", "Device ID", "Set"};
    static const Texts chinese{"通讯方式", "RS - 232/485", "端口", "波特率", "网络", "IP地址", "端口号",
                               "密码", "超时", "(毫秒)", "UDP", "USB", "机号", "设置"};
    // The machine's language, not the programs' default locale (always Spanish).
    return QLocale::system().language() == QLocale::Chinese ? chinese : english;
}

int atLeastMinTimeout(int timeout)
{
    return timeout < kMinTimeout ? kMinTimeout : timeout;
}

// Blocks in exec() until the form closes. The caller's settings are written only after Set; on any
// other way of closing they stay untouched and the result is false.
bool showCommModeDialog(vemlink::CommSettings &settings, void *)
{
    CQWViaDeviceDlg dialog(settings, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.values();
    return true;
}

} // namespace

void registerCommModeDialog()
{
    // showCommModeDialog ignores its second parameter, so no context is registered with it.
    vemlink::setCommDialogHook(&showCommModeDialog, nullptr);
}

CQWViaDeviceDlg::CQWViaDeviceDlg(const vemlink::CommSettings &settings, QWidget *parent)
    : QDialog(parent), m_values(settings)
{
    buildControls();
    fill();
}

void CQWViaDeviceDlg::buildControls()
{
    const Texts &t = texts();
    setWindowTitle(QString::fromUtf8(t.caption));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    auto text = [](const char *s) { return QString::fromUtf8(s); };

    m_serial = new QRadioButton(text(t.serial));
    m_network = new QRadioButton(text(t.network));
    m_usb = new QRadioButton(text(t.usb));
    m_choices = new QButtonGroup(this);
    // The three buttons end up under different parents (two group boxes and the dialog), where
    // Qt's automatic exclusivity does not reach; this group is what keeps just one of them
    // checked.
    m_choices->setExclusive(true);
    for (QRadioButton *choice : {m_serial, m_network, m_usb}) {
        m_choices->addButton(choice);
        // clicked is emitted for a click but not for setChecked(), so choose() can check the
        // button itself without being called again.
        connect(choice, &QRadioButton::clicked, this, [this, choice] { choose(choice); });
    }

    auto *serialBox = new QGroupBox;
    auto *serialGrid = new QGridLayout(serialBox);
    m_portLabel = new QLabel(text(t.port));
    m_port = new QComboBox;
    m_rateLabel = new QLabel(text(t.baudrate));
    m_rate = new QComboBox;
    serialGrid->addWidget(m_serial, 0, 0, 1, 2);
    serialGrid->addWidget(m_portLabel, 1, 0);
    serialGrid->addWidget(m_port, 1, 1);
    serialGrid->addWidget(m_rateLabel, 2, 0);
    serialGrid->addWidget(m_rate, 2, 1);

    auto *networkBox = new QGroupBox;
    auto *networkGrid = new QGridLayout(networkBox);
    m_addressLabel = new QLabel(text(t.address));
    m_address = new QLineEdit;
    m_netPortLabel = new QLabel(text(t.portNo));
    m_netPort = new QLineEdit;
    // The validator limits typing only; text placed with setText() is not checked by it.
    m_netPort->setValidator(new QIntValidator(0, 65535, m_netPort));
    m_passwordLabel = new QLabel(text(t.password));
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setValidator(new QIntValidator(m_password));
    m_timeoutLabel = new QLabel(text(t.timeout));
    m_timeout = new QLineEdit;
    m_timeout->setValidator(new QIntValidator(0, 0x7FFFFFFF, m_timeout));
    m_msLabel = new QLabel(text(t.ms));
    m_udp = new QCheckBox(text(t.udp));
    networkGrid->addWidget(m_network, 0, 0, 1, 3);
    networkGrid->addWidget(m_addressLabel, 1, 0);
    networkGrid->addWidget(m_address, 1, 1, 1, 2);
    networkGrid->addWidget(m_netPortLabel, 2, 0);
    networkGrid->addWidget(m_netPort, 2, 1, 1, 2);
    networkGrid->addWidget(m_passwordLabel, 3, 0);
    networkGrid->addWidget(m_password, 3, 1, 1, 2);
    networkGrid->addWidget(m_timeoutLabel, 4, 0);
    networkGrid->addWidget(m_timeout, 4, 1);
    networkGrid->addWidget(m_msLabel, 4, 2);
    networkGrid->addWidget(m_udp, 5, 0, 1, 3);

    auto *bottom = new QGridLayout;
    m_deviceId = new QLineEdit;
    m_deviceId->setValidator(new QIntValidator(m_deviceId));
    m_set = new QPushButton(text(t.set));
    m_set->setDefault(true);
    connect(m_set, &QPushButton::clicked, this, &CQWViaDeviceDlg::mSet);
    bottom->addWidget(m_usb, 0, 0, 1, 2);
    bottom->addWidget(new QLabel(text(t.deviceId)), 1, 0);
    bottom->addWidget(m_deviceId, 1, 1);
    bottom->addWidget(m_set, 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(serialBox);
    layout->addWidget(networkBox);
    layout->addLayout(bottom);
}

void CQWViaDeviceDlg::fill()
{
    for (int port = 1; port <= 10; ++port)
        m_port->addItem(QStringLiteral("COM%1").arg(port));
    // Entry 0 is COM1, so port 4 selects index 3; takeControls() adds the 1 back.
    m_port->setCurrentIndex(m_values.comPort - 1);
    for (const char *rate : {"9600", "19200", "38400", "57600", "115200"})
        m_rate->addItem(QString::fromLatin1(rate));
    // A rate outside the usual five is appended and selected, so pressing Set without touching the
    // list returns it unchanged: 4800 becomes the sixth entry.
    const QString rate = QString::number(m_values.baudRate);
    if (m_rate->findText(rate) < 0)
        m_rate->addItem(rate);
    m_rate->setCurrentIndex(m_rate->findText(rate));

    m_deviceId->setText(QString::number(m_values.machine));
    m_address->setText(QString::fromLatin1(m_values.ipAddress));
    m_netPort->setText(QString::number(m_values.netPort));
    m_password->setText(QString::number(m_values.password));
    m_timeout->setText(QString::number(atLeastMinTimeout(m_values.timeout)));

    // Only call type 3 ticks the box. takeControls() does not read it, so its state matters again
    // only in mSet().
    m_udp->setChecked(m_values.callType == 3);
    // This must stay the last step: choose() calls takeControls(), and a field not yet filled
    // would overwrite its setting with 0 or an empty text. An unknown call type such as 9 opens as
    // serial, and Set then returns 1.
    switch (m_values.callType) {
    case 2:
    case 3:
        choose(m_network);
        break;
    case 4:
        choose(m_usb);
        break;
    default:
        choose(m_serial);
        break;
    }
}

// Reads the disabled controls too, so the settings of the links that are not chosen survive. Empty
// or unreadable numbers become 0, except the timeout, which is raised to the minimum. The call
// type is left for mSet().
void CQWViaDeviceDlg::takeControls()
{
    m_values.machine = m_deviceId->text().toInt();
    m_values.comPort = m_port->currentIndex() + 1;
    m_values.baudRate = m_rate->currentText().toInt();
    // Clearing the whole array and copying at most its size less one keeps the address terminated
    // and leaves no tail of a longer earlier one.
    std::memset(m_values.ipAddress, 0, sizeof m_values.ipAddress);
    const QByteArray address = m_address->text().toLatin1().left(sizeof m_values.ipAddress - 1);
    std::memcpy(m_values.ipAddress, address.constData(), static_cast<std::size_t>(address.size()));
    m_values.netPort = m_netPort->text().toInt();
    m_values.password = m_password->text().toInt();
    m_values.timeout = atLeastMinTimeout(m_timeout->text().toInt());
}

// Disables both groups and then enables that of the choice. USB has no controls of its own, so
// both stay disabled; the device ID and the Set button are in neither list and remain usable.
void CQWViaDeviceDlg::choose(QRadioButton *choice)
{
    takeControls();
    const QList<QWidget *> serialControls{m_portLabel, m_port, m_rateLabel, m_rate};
    const QList<QWidget *> networkControls{m_addressLabel, m_address, m_netPortLabel, m_netPort, m_passwordLabel,
                                           m_password,     m_timeoutLabel, m_timeout, m_msLabel,     m_udp};
    for (QWidget *w : serialControls + networkControls)
        w->setEnabled(false);
    // Needed when fill() makes the choice, since no click has checked the button then.
    choice->setChecked(true);
    if (choice == m_serial)
        for (QWidget *w : serialControls)
            w->setEnabled(true);
    if (choice == m_network)
        for (QWidget *w : networkControls)
            w->setEnabled(true);
}

// Maps the choice to the call type: serial 1, network 2, network with UDP ticked 3, USB 4.
// accept() ends exec() with the result that showCommModeDialog waits for.
void CQWViaDeviceDlg::mSet()
{
    takeControls();
    if (m_network->isChecked())
        m_values.callType = m_udp->isChecked() ? 3 : 2;
    else if (m_usb->isChecked())
        m_values.callType = 4;
    else
        m_values.callType = 1;
    accept();
}
