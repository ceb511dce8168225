#pragma once
// "Registrar Huella de Usuario": the live enrolment of one finger at a ZK terminal,
// opened by the fingerprint form with the employee and the terminal preset.

#include "ZkEnrolment.h"
#include "db/TModulo.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace velmor {

class TCZKEM;

class TEnroladorHuella2 : public QDialog {
    Q_OBJECT
public:
    TEnroladorHuella2(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner = nullptr);
    ~TEnroladorHuella2() override;

    void mRegistrar();
    void mSalir();

    ZkEnrolment &enrolment() { return *m_enrolment; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *countLabel() const { return m_count; }
    QString fingerPicture() const { return m_fingerName; }
    QString terminalPicture() const { return m_terminalName; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void setFinger(const QString &name);
    void setTerminal(const QString &name);

    TCZKEM &m_zkem;
    std::unique_ptr<TModulo> m_modulo;
    std::unique_ptr<FingerprintStore> m_store;
    std::unique_ptr<ZkEnrolment> m_enrolment;
    QLabel *m_message = nullptr;
    QGroupBox *m_huellas = nullptr;
    QLabel *m_count = nullptr;
    QLineEdit *m_countEdit = nullptr;
    QLabel *m_finger = nullptr;
    QLabel *m_terminal = nullptr;
    QString m_fingerName;
    QString m_terminalName;
};

} // namespace velmor
