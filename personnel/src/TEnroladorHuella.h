#pragma once
// The remote enrolment form of the employee form's terminal page: one finger of the
// employee enrolled at a ZK terminal, a new finger or (after choosing it) one he already
// has there. The terminal's events drive the presses.

#include "EnrolmentWindow.h"
#include "ZkEnrolment.h"

class QLabel;
class QLineEdit;

namespace velmor {

class TCZKEM;

class TEnroladorHuella : public EnrolmentWindow {
    Q_OBJECT
public:
    TEnroladorHuella(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner = nullptr);
    ~TEnroladorHuella() override;

    int nreloj = 0;
    QString cusuario, cTipo, cNameReloj, cDni, cIp;
    QString nHuella;
    int nEstado = 0;
    int nCount = 0;
    int nCountEditHuella = 0;

    void mRegistrar();
    void mSalir();
    // The operator left the finger number box.
    void editFinished();

    QLabel *countLabel() const { return m_count; }
    QLineEdit *countEdit() const { return m_edit; }
    bool waiting() const { return m_waiting; }

signals:
    void enrolmentEnded(bool stored);

protected:
    // Steps a variant of the form tells the operator about.
    virtual void beforeRegistering() {}
    virtual void connectedTo(const QString &) {}
    virtual void userChecked(bool, int) {}
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void idle();
    void enrolFinger(int index);
    void resetCountBox();
    void editChanged(const QString &text);
    void OnFinger();
    void OnEnrollFingerEx(const QString &cEnrollNumber, int nFingerIndex, int nActionResult, int nTemplateLength);
    QString user() const;

    TCZKEM &m_zkem;
    QLabel *m_count = nullptr;
    QLineEdit *m_edit = nullptr;
    int m_fingerIndex = 0;
    bool m_created = false;
    bool m_waiting = false;
    bool m_bound = false;
};

} // namespace velmor
