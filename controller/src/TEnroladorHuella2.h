#pragma once
// "Registrar Huella de Usuario": the live enrolment of one finger at a ZK terminal,
// opened by the fingerprint form with the employee and the terminal preset.

#include "EnrolmentWindow.h"
#include "ZkEnrolment.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace velmor {

class TCZKEM;

class TEnroladorHuella2 : public EnrolmentWindow {
    Q_OBJECT
public:
    TEnroladorHuella2(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner = nullptr);
    ~TEnroladorHuella2() override;

    void mRegistrar();
    void mSalir();

    ZkEnrolment &enrolment() { return *m_enrolment; }
    QLabel *countLabel() const { return m_count; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TCZKEM &m_zkem;
    std::unique_ptr<ZkEnrolment> m_enrolment;
    QGroupBox *m_huellas = nullptr;
    QLabel *m_count = nullptr;
    QLineEdit *m_countEdit = nullptr;
};

} // namespace velmor
