/*
 * Runs the enrolment of one user's fingerprint on a "ZK" terminal. mRegistrar connects, looks the
 * user up and counts his templates, then either asks which finger to replace or goes straight to
 * enrolFinger. From there the terminal's events take over: OnFinger follows the touches, and
 * OnEnrollFingerEx closes the attempt, stores the template and emits enrolmentEnded. The flag
 * m_waiting lets those events count only while an attempt is open, and m_created records whether
 * the user was added by this window and may be removed if the attempt fails.
 */
#include "TEnroladorHuella.h"

#include "FingerprintTransfer.h"
#include "TCZKEM.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace velmor {

TEnroladorHuella::TEnroladorHuella(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner)
    : EnrolmentWindow(owner), nreloj(target.nreloj), cusuario(target.cusuario), cTipo(target.cTipo),
      cNameReloj(target.cNameReloj), cDni(target.cDni), cIp(target.cIp), m_zkem(zkem)
{
    setObjectName(QStringLiteral("TEnroladorHuella"));
    QToolBar *tools = addCommands([this] { mRegistrar(); }, [this] { mSalir(); });
    if (helpAvailable(QStringLiteral("Enrolador")))
        tools->addAction(QStringLiteral("Ayuda"), this, [this] {
               help()->show(QStringLiteral("Enrolador"), QStringLiteral("Ayuda"), this);
           })->setToolTip(QStringLiteral("Ayuda del programa"));
    auto *huellas = new QHBoxLayout;
    huellas->addWidget(new QLabel(QStringLiteral("Nro. Huellas :"), this));
    m_count = new QLabel(this);
    m_edit = new QLineEdit(this);
    m_edit->hide();
    huellas->addWidget(m_count);
    huellas->addWidget(m_edit);
    huellas->addStretch();
    body()->addLayout(huellas);
    addViews();
    idle();
    connect(m_edit, &QLineEdit::textEdited, this, &TEnroladorHuella::editChanged);
    connect(m_edit, &QLineEdit::editingFinished, this, &TEnroladorHuella::editFinished);
    applyFormBackground(this);
}

// done() normally disconnects first, and the connection test then makes this a no-op. The terminal
// object is held by reference and must still exist here.
TEnroladorHuella::~TEnroladorHuella()
{
    // Gone without being closed (its owner went first): the terminal is released all the same.
    if (cTipo == QLatin1String("ZK") && m_zkem.isConnected()) {
        m_zkem.CANCELOPERATION();
        m_zkem.DISCONNECT();
    }
}

// Terminal calls take this form of the user, while messages and the stored template also use
// cusuario as given.
QString TEnroladorHuella::user() const
{
    return terminalUser(cusuario);
}

void TEnroladorHuella::idle()
{
    setFinger(QStringLiteral("Sindedo"));
    setTerminal(QStringLiteral("fondoenrolarreloj"));
}

void TEnroladorHuella::showEvent(QShowEvent *event)
{
    messageLabel()->setText(QStringLiteral("Se conecto con el Reloj ") + cNameReloj);
    m_count->clear();
    m_edit->hide();
    QDialog::showEvent(event);
}

void TEnroladorHuella::mRegistrar()
{
    beforeRegistering();
    setFinger(QStringLiteral("Condedo"));
    setTerminal(QStringLiteral("fondoenrolarreloj0"));
    nCount = 0;
    if (cTipo != QLatin1String("ZK"))
        return;
    // A connection that is already open is reused, and the compatibility test runs only on a new
    // one.
    if (!m_zkem.isConnected()) {
        if (!m_zkem.CONNECT_NET(cIp, kZkTerminalPort)) {
            msgStop(QStringLiteral("Fallo de Conexion "), QStringLiteral("Importante "));
            idle();
            return;
        }
        if (!m_zkem.ISTFTMACHINE(nreloj)) {
            msgStop(QStringLiteral("Equipo no Compatible con el Sistema"), QStringLiteral("Importante"));
            // Without this the next attempt would find the connection open and skip the
            // compatibility test.
            m_zkem.DISCONNECT();
            idle();
            return;
        }
    }
    QString serial;
    m_zkem.GETSERIALNUMBER(nreloj, serial);
    connectedTo(serial);
    messageLabel()->setText(QStringLiteral("Procesando Datos y Obteniedo Huellas"));
    m_count->show();
    m_edit->hide();
    m_zkem.CANCELOPERATION();
    QString name, password;
    int privilege = 0;
    bool enabled = true;
    // Both calls must succeed for the user to count as present; if the first fails, the second is
    // not made.
    const bool exists =
        m_zkem.SSR_ENABLEUSER(nreloj, user(), true) && m_zkem.SSR_GETUSERINFO(nreloj, user(), name, password, privilege, enabled);
    int templates = 0;
    if (exists) {
        // The terminal is disabled while the ten finger positions, 0 to 9, are read, and must be
        // enabled again afterwards. The count is the number of reads that succeed.
        m_zkem.ENABLEDEVICE(nreloj, false);
        for (int finger = 0; finger <= 9; ++finger) {
            QString text;
            int length = 0;
            templates += m_zkem.SSR_GETUSERTMPSTR(nreloj, user(), finger, text, length) ? 1 : 0;
        }
        m_zkem.ENABLEDEVICE(nreloj, true);
        m_count->setText(QString::number(templates));
    }
    userChecked(exists, templates);
    m_created = false;
    if (exists && templates > 0) {
        if (msgYesNo(QStringLiteral("Desea actualizar alguna Huella?"), QStringLiteral("Si para Confirmar"))) {
            nEstado = 1;
            nHuella = QString::number(templates);
            m_count->hide();
            m_edit->setText(nHuella);
            m_edit->show();
            msgInfo(QStringLiteral("El Usuario ") + cusuario + QStringLiteral(" tiene ") + nHuella +
                        QStringLiteral(" huellas"),
                    QStringLiteral("Aviso"));
            m_edit->clear();
            m_edit->setFocus();
            // QLineEdit does not emit textEdited for changes made in code, so the check is called
            // by hand. With the box empty it sets nCountEditHuella to 0 and shows the notice about
            // a valid number.
            editChanged(m_edit->text());
        } else if (templates + 1 <= 10) {
            nEstado = 1;
            enrolFinger(templates);
        } else {
            msgStop(QStringLiteral("No se puede ingresar mas Huellas"), QStringLiteral("Limite de huellas"));
            idle();
        }
        return;
    }
    nEstado = 0;
    // A user already on the terminal keeps his name, password, card and privilege; only a
    // user created here may be removed again when the enrolment fails.
    if (!exists) {
        // The DNI goes in the place of the name, with an empty password and privilege 0.
        if (!m_zkem.SSR_SETUSERINFO(nreloj, user(), cDni, QString(), 0, true)) {
            msgStop(QStringLiteral("Error al Enrolar Huella"), QStringLiteral("Importante"));
            idle();
            return;
        }
        m_created = true;
    }
    m_count->setText(QStringLiteral("0"));
    enrolFinger(0);
}

// Runs at each keystroke and only sets the flag that editFinished acts on. With 3 templates, "2"
// is accepted, "5" clears the box with a notice, and "0", "12" or letters bring the other notice.
void TEnroladorHuella::editChanged(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (ok && number >= 1 && number <= 10 && number <= nHuella.toInt()) {
        nCountEditHuella = 1;
    } else if (ok && number > nHuella.toInt() && number <= 10) {
        nCountEditHuella = 0;
        msgInfo(QStringLiteral("Tiene que ingresar un huella existente"), QStringLiteral("Aviso"));
        m_edit->clear();
        m_edit->setFocus();
    } else {
        nCountEditHuella = 0;
        msgInfo(QStringLiteral("Tiene que ingresar un numero valido!!"), QStringLiteral("Aviso"));
    }
}

void TEnroladorHuella::editFinished()
{
    if (nCountEditHuella != 1 || m_edit->isHidden())
        return;
    // Cleared before any message appears: losing the focus makes QLineEdit emit editingFinished
    // again, and that second call then returns at once. After a refusal the number must be typed
    // again.
    nCountEditHuella = 0;
    const int number = m_edit->text().trimmed().toInt();
    // Removing a template from a terminal: the delete level and the operator's consent.
    if (globals().NNIVELACCESO <= 3 ||
        !msgYesNo(QStringLiteral("Desea eliminar y tomar nueva Muestra?"), QStringLiteral("Si para Confirmar")))
        return;
    // The operator counts fingers from 1 and the terminal from 0, so finger 2 is index 1. The new
    // sample is then taken at the same index.
    if (!m_zkem.SSR_DELUSERTMPEXT(nreloj, user(), number - 1)) {
        int code = 0;
        m_zkem.GETLASTERROR(code);
        msgStop(QStringLiteral("Error : %1 - Este Nro de huella no existe").arg(code), QStringLiteral("Aviso"));
        return;
    }
    enrolFinger(number - 1);
}

void TEnroladorHuella::enrolFinger(int index)
{
    nCount = 0;
    m_fingerIndex = index;
    m_zkem.CANCELOPERATION();
    // Connected once per window; a second connection would deliver each event twice and make
    // nCount advance by two per touch.
    if (!m_bound) {
        connect(&m_zkem, &TCZKEM::OnFinger, this, &TEnroladorHuella::OnFinger);
        connect(&m_zkem, &TCZKEM::OnEnrollFingerEx, this, &TEnroladorHuella::OnEnrollFingerEx);
        m_bound = true;
    }
    m_zkem.REGEVENT(nreloj, 65535);
    if (m_zkem.STARTENROLLEX(user(), index)) {
        // Set before the message, so that events arriving while it is shown are accepted.
        m_waiting = true;
        msgInfo(QStringLiteral("Enrolando Huella de ") + cusuario + QStringLiteral(", Ingrese Huella!!"),
                QStringLiteral(" Por Favor Registre su Huella en el Reloj"));
        m_zkem.REFRESHDATA(nreloj);
        m_zkem.STARTIDENTIFY();
    } else {
        int code = 0;
        m_zkem.GETLASTERROR(code);
        msgStop(QStringLiteral("Error al Enrolar Huella"), QStringLiteral("Importante"));
        // The flag is dropped only if the removal succeeded.
        if (m_created && m_zkem.DELETEUSERINFOEX(nreloj, user()))
            m_created = false;
        idle();
    }
}

void TEnroladorHuella::OnFinger()
{
    if (!m_waiting)
        return;
    ++nCount;
    if (nCount >= 1 && nCount <= 3)
        setTerminal(QStringLiteral("fondoenrolarreloj%1").arg(nCount));
}

void TEnroladorHuella::OnEnrollFingerEx(const QString &, int nFingerIndex, int nActionResult, int)
{
    // A result of 0 before the third touch does not end the attempt: with nCount at 2 only the
    // boxes are reset and m_waiting stays set. A non-zero result ends it at any count.
    if (!m_waiting || (nActionResult == 0 && nCount < 3)) {
        resetCountBox();
        return;
    }
    // Cleared first, so that another event during the messages below cannot handle the same
    // attempt twice.
    m_waiting = false;
    bool stored = false;
    if (nActionResult != 0) {
        setTerminal(QStringLiteral("fondoenrolarrelojerror"));
        msgInfo(QStringLiteral("Error : %1 - Error al ingresar la huella").arg(nActionResult), QStringLiteral("Aviso"));
        idle();
        // DELETEUSERINFOEX removes the user created for this enrolment, and with him what
        // the terminal keeps under him.
        if (nEstado == 0 && m_created && m_zkem.DELETEUSERINFOEX(nreloj, user()))
            m_created = false;
    } else {
        setTerminal(QStringLiteral("fondoenrolarrelojok"));
        msgInfo(QStringLiteral("La Huella se Grabo Correctamente"), QStringLiteral("Aviso"));
        idle();
        m_zkem.REFRESHDATA(nreloj);
        // Falls back to the requested index when the event reports one outside 0 to 9.
        const int finger = nFingerIndex >= 0 && nFingerIndex <= 9 ? nFingerIndex : m_fingerIndex;
        stored = storeEnrolledTemplate(m_zkem, *m_store, nreloj, user(), finger, cusuario, cDni);
        // The enrolment succeeded on the terminal, so the user stays there even if storing the
        // template did not work.
        m_created = false;
        m_zkem.CANCELOPERATION();
    }
    resetCountBox();
    emit enrolmentEnded(stored);
}

void TEnroladorHuella::resetCountBox()
{
    // After every event of the enrolment: the finger number box hidden and empty, the count
    // label shown and empty.
    m_edit->hide();
    m_edit->clear();
    m_count->show();
    m_count->clear();
}

void TEnroladorHuella::mSalir()
{
    m_modulo->mDesconectar();
    // Closing a visible QDialog goes through reject() to done(), where the terminal is released.
    close();
}

// Accepting, rejecting and closing all pass here. Clearing m_waiting makes events that still
// arrive afterwards leave the attempt alone.
void TEnroladorHuella::done(int result)
{
    if (cTipo == QLatin1String("ZK") && m_zkem.isConnected()) {
        m_zkem.CANCELOPERATION();
        m_zkem.DISCONNECT();
    }
    m_waiting = false;
    QDialog::done(result);
}

} // namespace velmor
