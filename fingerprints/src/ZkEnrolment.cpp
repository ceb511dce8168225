/*
 * Runs a live enrolment of one employee on a ZK terminal. start() connects, makes sure the user
 * exists there and puts the terminal into enrolment mode; from then on the terminal's events drive
 * the work. OnFinger counts the presses, and OnEnrollFingerEx ends the attempt, stores the
 * template and emits finished. m_waiting links the two halves: events that arrive while it is
 * false have no effect on the enrolment. The connection stays open after the result until stop()
 * is called.
 */
#include "ZkEnrolment.h"

#include "FingerprintTransfer.h"
#include "TCZKEM.h"
#include "ui/MessageService.h"

namespace velmor {

ZkEnrolment::ZkEnrolment(TCZKEM &zkem, FingerprintStore &store, EnrolmentTarget target, QObject *parent)
    : QObject(parent), m_zkem(zkem), m_store(store), m_target(std::move(target))
{
}

ZkEnrolment::~ZkEnrolment() = default;

QString ZkEnrolment::user() const
{
    return terminalUser(m_target.cusuario);
}

void ZkEnrolment::idlePictures()
{
    emit fingerPicture(QStringLiteral("Sindedo"));
    emit terminalPicture(QStringLiteral("fondoenrolarreloj"));
}

// True means that the terminal is waiting for a finger and the result will come through events. On
// false no result follows, and for a ZK target the reason has been shown.
bool ZkEnrolment::start()
{
    emit fingerPicture(QStringLiteral("Condedo"));
    emit terminalPicture(QStringLiteral("fondoenrolarreloj"));
    nCount = 0;
    if (m_target.cTipo != QLatin1String("ZK"))
        return false;
    // A connection that is already open is used again, so a further attempt needs no reconnect.
    if (!m_zkem.isConnected() && !m_zkem.CONNECT_NET(m_target.cIp, kZkTerminalPort)) {
        msgStop(QStringLiteral("Fallo de Conexion "), QStringLiteral("Importante "));
        idlePictures();
        return false;
    }
    const int machine = m_target.nreloj;
    if (!m_zkem.ISTFTMACHINE(machine)) {
        msgStop(QStringLiteral("Equipo no Compatible con el Sistema"), QStringLiteral("Importante"));
        m_zkem.DISCONNECT();
        idlePictures();
        return false;
    }
    emit message(QStringLiteral("Procesando Datos y Obteniedo Huellas"));
    m_zkem.CANCELOPERATION();
    // Only a user this enrolment creates may be removed again when it fails; a user who
    // is already on the terminal keeps his name, password, card and privilege.
    m_created = false;
    // A successful enable is read as proof that the user is on the terminal; otherwise he is
    // created below.
    if (m_zkem.SSR_ENABLEUSER(machine, user(), true)) {
        m_zkem.ENABLEDEVICE(machine, false);
        m_zkem.ENABLEDEVICE(machine, true);
        QString text;
        int length = 0;
        if (m_zkem.SSR_GETUSERTMPSTR(machine, user(), 15, text, length)) {
            emit message(QStringLiteral("Ya tiene registradas huellas "));
            emit countText(QStringLiteral("1"));
            // 1 records that slot 15 already holds a template, 0 that it does not. Either way the
            // enrolment goes on.
            nEstado = 1;
        } else {
            msgInfo(QStringLiteral("Chequeando el usuario "), QStringLiteral(" Existe el Usuario pero sin huellas "));
            nEstado = 0;
            emit countText(QStringLiteral("0"));
        }
    } else {
        msgInfo(QStringLiteral("Chequeando el usuario "), QStringLiteral(" No Existe el Usuario "));
        nEstado = 0;
        if (!m_zkem.SSR_SETUSERINFO(machine, user(), m_target.cDni, QString(), 0, true)) {
            int code = 0;
            m_zkem.GETLASTERROR(code);
            msgStop(QStringLiteral("Error : %1 - Error al ingresar la huella").arg(code), QStringLiteral("Importante"));
            idlePictures();
            return false;
        }
        // Set only once the terminal has accepted the record, so a later clean-up cannot delete a
        // user from before this attempt.
        m_created = true;
        emit countText(QStringLiteral("0"));
    }
    emit terminalPicture(QStringLiteral("fondoenrolarreloj0"));
    return startFinger();
}

// Connects the slots once per object. A second connection would call OnFinger twice for each
// press, and nCount would reach 3 after two presses.
void ZkEnrolment::bindEvents()
{
    if (m_bound)
        return;
    connect(&m_zkem, &TCZKEM::OnFinger, this, &ZkEnrolment::OnFinger);
    connect(&m_zkem, &TCZKEM::OnEnrollFingerEx, this, &ZkEnrolment::OnEnrollFingerEx);
    m_bound = true;
}

bool ZkEnrolment::startFinger()
{
    nCount = 0;
    bindEvents();
    const int machine = m_target.nreloj;
    m_zkem.REGEVENT(machine, 65535);
    m_zkem.CANCELOPERATION();
    // Takes the first finger index for which the terminal starts an enrolment, and keeps it in
    // m_finger. If 0 and 1 are refused, 2 is used.
    for (int finger = 0; finger <= 9; ++finger) {
        if (m_zkem.STARTENROLLEX(user(), finger, 1)) {
            m_finger = finger;
            // Set before the box is shown, because OnFinger ignores presses while it is false.
            m_waiting = true;
            msgInfo(QStringLiteral("Enrolando Huella de ") + m_target.cusuario + QStringLiteral(", Ingrese Huella!!"),
                    QStringLiteral(" Por Favor Registre su Huella en el Reloj"));
            m_zkem.STARTIDENTIFY();
            return true;
        }
        int code = 0;
        m_zkem.GETLASTERROR(code);
    }
    msgStop(QStringLiteral("Error al Enrolar Huella"), QStringLiteral("Importante"));
    if (m_created)
        removeCreatedUser();
    idlePictures();
    return false;
}

bool ZkEnrolment::removeCreatedUser()
{
    // DELETEUSERINFOEX removes the user's record, and with it what the terminal keeps
    // under it (templates, card).
    if (!m_zkem.DELETEUSERINFOEX(m_target.nreloj, user()))
        return false;
    m_created = false;
    return true;
}

void ZkEnrolment::OnFinger()
{
    if (!m_waiting)
        return;
    ++nCount;
    // Presses 1 to 3 choose the pictures ending in 1 to 3; later presses are counted without a new
    // picture.
    if (nCount >= 1 && nCount <= 3)
        emit terminalPicture(QStringLiteral("fondoenrolarreloj%1").arg(nCount));
}

void ZkEnrolment::OnEnrollFingerEx(const QString &, int nFingerIndex, int nActionResult, int)
{
    // A failed enrolment ends it whatever the presses seen; a good one comes after the third.
    // Every event empties the count label.
    if (!m_waiting || (nActionResult == 0 && nCount < 3)) {
        emit countText(QString());
        return;
    }
    // Cleared before any box, so a second event that arrives meanwhile stops at the check above
    // and the result is handled once.
    m_waiting = false;
    const int machine = m_target.nreloj;
    bool stored = false;
    if (nActionResult != 0) {
        emit terminalPicture(QStringLiteral("fondoenrolarrelojerror"));
        msgInfo(QStringLiteral("Error : %1 - Error al ingresar la huella").arg(nActionResult), QStringLiteral("Aviso"));
        idlePictures();
        if (nEstado == 0 && m_created)
            removeCreatedUser();
    } else {
        emit terminalPicture(QStringLiteral("fondoenrolarrelojok"));
        msgInfo(QStringLiteral("La Huella se Grabo Correctamente"), QStringLiteral("Aviso"));
        idlePictures();
        m_zkem.REFRESHDATA(machine);
        // The template is read from the finger the terminal took and kept as the
        // employee's ZK row.
        const int finger = nFingerIndex >= 0 && nFingerIndex <= 9 ? nFingerIndex : m_finger;
        stored = storeEnrolledTemplate(m_zkem, m_store, machine, user(), finger, m_target.cusuario, m_target.cDni);
        // Cleared even if storing failed: the terminal has accepted the print, so the user is no
        // longer one to be removed.
        m_created = false;
    }
    m_zkem.CANCELOPERATION();
    emit countText(QString());
    emit finished(stored);
}

// Clearing m_waiting first makes late events harmless to the enrolment. finished is not emitted
// from here.
void ZkEnrolment::stop()
{
    if (m_target.cTipo != QLatin1String("ZK"))
        return;
    m_waiting = false;
    if (m_zkem.isConnected()) {
        m_zkem.CANCELOPERATION();
        m_zkem.DISCONNECT();
    }
}

// Tries the enrolled finger, then slot 15, and stores either one as "15", the slot that sendings
// write to. The box covers a template that could not be read; a refusal by the store is only
// returned as false.
bool storeEnrolledTemplate(TCZKEM &zkem, FingerprintStore &store, int machine, const QString &user, int finger,
                           const QString &code, const QString &dni)
{
    QString text;
    int length = 0;
    if (zkem.SSR_GETUSERTMPSTR(machine, user, finger, text, length) ||
        zkem.SSR_GETUSERTMPSTR(machine, user, 15, text, length))
        return store.storeTemplate({code, dni, QStringLiteral("15"), text, QStringLiteral("ZK")});
    int error = 0;
    zkem.GETLASTERROR(error);
    msgStop(QStringLiteral("Error : %1 - No se pudo extraer la Huella").arg(error), QStringLiteral("Importante"));
    return false;
}

} // namespace velmor
