#pragma once
// A live enrolment of one finger at a ZK-family terminal: the user is checked (and
// created when missing), the terminal is told to take three presses, and the template it
// then holds is stored as the employee's ZK row. The terminal object's events drive it.

#include "FingerprintStore.h"

#include <QObject>
#include <QString>

namespace velmor {

class TCZKEM;

// After a finished enrolment: reads the template of the finger the terminal took (slot 15
// when that finger has none) and stores it as the employee's ZK row. A template that cannot
// be read is said; true once the row is stored.
bool storeEnrolledTemplate(TCZKEM &zkem, FingerprintStore &store, int machine, const QString &user, int finger,
                           const QString &code, const QString &dni);

struct EnrolmentTarget {
    int nreloj = 0;     // terminal number
    QString cusuario;   // employee code
    QString cTipo;      // family
    QString cNameReloj;
    QString cDni;
    QString cIp;
};

class ZkEnrolment : public QObject {
    Q_OBJECT
public:
    ZkEnrolment(TCZKEM &zkem, FingerprintStore &store, EnrolmentTarget target, QObject *parent = nullptr);
    ~ZkEnrolment() override;

    // "Registrar Huella": connects, checks the user and starts the enrolment; false when
    // it did not start.
    bool start();
    // Ends a pending enrolment and closes the connection.
    void stop();

    const EnrolmentTarget &target() const { return m_target; }
    int nEstado = 0;  // 0 no template of this enrolment on the terminal, 1 the user held one
    int nCount = 0;   // presses of this enrolment
    int fingerIndex() const { return m_finger; }
    bool createdByRun() const { return m_created; }
    bool waiting() const { return m_waiting; }

signals:
    void fingerPicture(const QString &picture);   // "Sindedo", "Condedo"
    void terminalPicture(const QString &picture); // "fondoenrolarreloj..."
    void message(const QString &text);
    void countText(const QString &text);
    void finished(bool stored);

public slots:
    void OnFinger();
    void OnEnrollFingerEx(const QString &cEnrollNumber, int nFingerIndex, int nActionResult, int nTemplateLength);

private:
    bool startFinger();
    void idlePictures();
    void bindEvents();
    // Removes the user this enrolment created; true (and no longer created) once he is gone.
    bool removeCreatedUser();
    QString user() const;

    TCZKEM &m_zkem;
    FingerprintStore &m_store;
    EnrolmentTarget m_target;
    int m_finger = 0;
    bool m_created = false;
    bool m_waiting = false;
    bool m_bound = false;
};

} // namespace velmor
