#pragma once
// The COMM Mode dialog: how a link object reaches its terminal (serial line, network or
// USB) and the settings of each. A thin form over vemlink::CommSettings.

#include "vemlink/LinkHooks.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CQWViaDeviceDlg : public QDialog {
    Q_OBJECT
public:
    explicit CQWViaDeviceDlg(const vemlink::CommSettings &settings, QWidget *parent = nullptr);

    // The values as the dialog holds them; after Set, the edited settings.
    const vemlink::CommSettings &values() const { return m_values; }

    QRadioButton *serialChoice() const { return m_serial; }
    QRadioButton *networkChoice() const { return m_network; }
    QRadioButton *usbChoice() const { return m_usb; }
    QComboBox *portList() const { return m_port; }
    QComboBox *rateList() const { return m_rate; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *netPortField() const { return m_netPort; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *timeoutField() const { return m_timeout; }
    QCheckBox *udpCheck() const { return m_udp; }
    QLineEdit *deviceIdField() const { return m_deviceId; }
    QPushButton *setButton() const { return m_set; }

private:
    void buildControls();
    void fill();
    void takeControls();
    void choose(QRadioButton *choice);
    void mSet();

    vemlink::CommSettings m_values;
    QButtonGroup *m_choices = nullptr;
    QRadioButton *m_serial = nullptr;
    QRadioButton *m_network = nullptr;
    QRadioButton *m_usb = nullptr;
    QLabel *m_portLabel = nullptr;
    QComboBox *m_port = nullptr;
    QLabel *m_rateLabel = nullptr;
    QComboBox *m_rate = nullptr;
    QLabel *m_addressLabel = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_netPortLabel = nullptr;
    QLineEdit *m_netPort = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_timeoutLabel = nullptr;
    QLineEdit *m_timeout = nullptr;
    QLabel *m_msLabel = nullptr;
    QCheckBox *m_udp = nullptr;
    QLineEdit *m_deviceId = nullptr;
    QPushButton *m_set = nullptr;
};

// Registers the dialog as the link library's COMM Mode dialog.
void registerCommModeDialog();
