/*
 * Enrols the fingers of one employee at a ZK terminal and keeps the resulting templates in the
 * store. mConectar must succeed before mDedo will start a finger, and it already needs nReloj and
 * cUsuario set by the caller. mDedo only starts an enrolment: the result comes later as a TCZKEM
 * signal, and both handlers end in fingerDone, which stores the template, repaints the hands and
 * emits fingerEnded. m_enrolling, m_plainEnrolment and m_created carry the state from the start to
 * that signal, while ldedo mirrors the store.
 */
#include "TRegistrarHuella.h"

#include "FingerprintTransfer.h"
#include "TCZKEM.h"
#include "TerminalModelName.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "ui/MessageService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

// A name other than the two tested, "blanco" included, comes out white.
QString cssColour(const QString &name)
{
    if (name == QLatin1String("azul"))
        return QStringLiteral("#3060c0");
    if (name == QLatin1String("naranja"))
        return QStringLiteral("#f08020");
    return QStringLiteral("#ffffff");
}

// Two digits, so finger 3 is stored as "03". colourStored skips a finger text of another length,
// so a row saved without the padding would not turn its spot blue.
QString fingerText(int finger)
{
    return QStringLiteral("%1").arg(finger, 2, 10, QLatin1Char('0'));
}

} // namespace

TRegistrarHuella::TRegistrarHuella(QWidget *owner) : QDialog(owner), m_modulo(std::make_unique<TModulo>(this))
{
    setObjectName(QStringLiteral("TRegistrarHuella"));
    setWindowTitle(QStringLiteral("Registrar  Huella"));
    m_store = std::make_unique<FingerprintStore>(*m_modulo);
    m_zkem = new TCZKEM(this);
    auto *layout = new QVBoxLayout(this);
    m_connection = new QLabel(this);
    layout->addWidget(m_connection);
    auto *hands = new QHBoxLayout;
    for (int hand = 0; hand < 2; ++hand) {
        auto *box = new QGroupBox(hand == 0 ? QStringLiteral("Mano Izquierda") : QStringLiteral("Mano Derecha"), this);
        auto *row = new QHBoxLayout(box);
        for (int i = 0; i < 5; ++i) {
            // Fingers run from 0 to 9 over both hands and are labelled 1 to 10: the third button
            // of the right hand has hand 1 and i 2, giving finger 7 and label 8.
            const int finger = hand * 5 + i;
            auto *spot = new QPushButton(QString::number(finger + 1), box);
            spot->setFixedSize(34, 60 + (i == 2 || i == 7 ? 14 : 0));
            connect(spot, &QPushButton::clicked, this, [this, finger] { mDedo(finger); });
            row->addWidget(spot);
            // Filled before colour() is called, which dereferences the button held here.
            m_spots[static_cast<std::size_t>(finger)] = spot;
            colour(finger, QStringLiteral("blanco"));
        }
        hands->addWidget(box);
    }
    layout->addLayout(hands, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Registrar Huella de Usuario"));
    layout->addWidget(status);
    connect(m_zkem, &TCZKEM::OnEnrollFingerEx, this, &TRegistrarHuella::OnEnrollFingerEx);
    connect(m_zkem, &TCZKEM::OnEnrollFinger, this, &TRegistrarHuella::OnEnrollFinger);
    applyFormBackground(this);
}

// Covers a dialog destroyed without passing through done(), which otherwise has disconnected
// already.
TRegistrarHuella::~TRegistrarHuella()
{
    if (m_zkem->isConnected())
        m_zkem->DISCONNECT();
}

// The code in the form the terminal calls take. The store is read and written with cUsuario
// itself, so the two must not be swapped.
QString TRegistrarHuella::user() const
{
    return terminalUser(cUsuario);
}

void TRegistrarHuella::colour(int finger, const QString &name)
{
    m_colours[static_cast<std::size_t>(finger)] = name;
    m_spots[static_cast<std::size_t>(finger)]->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #555; border-radius: 12px;").arg(cssColour(name)));
}

void TRegistrarHuella::colourStored()
{
    // Cleared first, so a finger whose template is no longer stored goes back to white.
    ldedo.fill(false);
    for (const FingerRow &row : m_store->rows(cUsuario, QStringLiteral("ZK"))) {
        bool ok = false;
        const int finger = row.finger.toInt(&ok);
        // toInt gives 0 for text that is no number, so without the ok test such a row would mark
        // finger 0 as stored. The range test keeps the index inside the ten slots.
        if (ok && row.finger.size() == 2 && finger >= 0 && finger <= 9)
            ldedo[static_cast<std::size_t>(finger)] = true;
    }
    for (int f = 0; f < 10; ++f)
        colour(f, ldedo[static_cast<std::size_t>(f)] ? QStringLiteral("azul") : QStringLiteral("blanco"));
}

bool TRegistrarHuella::mConectar()
{
    const auto terminal = m_store->terminal(nReloj);
    if (!terminal) {
        msgInfo(QStringLiteral("No se puede registrar, No hay Dispositivos"), QStringLiteral("Aviso"));
        return false;
    }
    // The ZK object here speaks over the network only; a USB-attached terminal cannot be reached.
    if (terminal->tipo == QLatin1String("U") || !m_zkem->CONNECT_NET(terminal->ip, kZkTerminalPort)) {
        msgInfo(QStringLiteral("Fallo de Conexion "), QStringLiteral("Aviso "));
        return false;
    }
    m_zkem->REGEVENT(nReloj, 65535);
    // Reached only after the terminal was found and connected; mDedo refuses to work until this is
    // set.
    lconectado = true;
    m_connection->setText(QStringLiteral("Equipo ") + QString::number(nReloj) + QStringLiteral(" : ") +
                          readZkModelName(terminal->ip) + QStringLiteral(" Conectado ............ "));
    colourStored();
    return true;
}

void TRegistrarHuella::mDedo(int finger)
{
    if (!lconectado) {
        msgInfo(QStringLiteral("Debe Conectar Primero "), QStringLiteral("Aviso"));
        return;
    }
    if (ldedo[static_cast<std::size_t>(finger)] &&
        !msgYesNo(QStringLiteral("Desea enrolar Nuevamente este dedo"), QStringLiteral("Confirme ")))
        return;
    if (!m_zkem->ISTFTMACHINE(nReloj)) {
        enrolWithoutColourScreen(finger);
        return;
    }
    // Both flags are set anew for each finger, so that fingerDone does not act on what an earlier
    // one left behind.
    m_plainEnrolment = false;
    m_created = false;
    // A user who cannot be enabled is taken as not yet on the terminal and is created. m_created
    // remembers this, so that a failed enrolment can remove him again.
    if (!m_zkem->SSR_ENABLEUSER(nReloj, user(), true)) {
        if (!m_zkem->SSR_SETUSERINFO(nReloj, user(), cDni, QString(), 0, true)) {
            msgInfo(QStringLiteral("Error al Enrolar Huella"), QStringLiteral("Aviso"));
            return;
        }
        m_created = true;
    }
    QString text;
    int length = 0;
    // A template already on the terminal is deleted before a new one is taken. An operator of
    // level 3 or lower is turned back here without being asked, because the level is tested before
    // the question.
    if (m_zkem->SSR_GETUSERTMPSTR(nReloj, user(), finger, text, length)) {
        // Removing a template from the terminal: the delete level and the operator's consent.
        if (globals().NNIVELACCESO <= 3 ||
            !msgYesNo(QStringLiteral("Este Codigo de Usuario tiene registrada esta Huella "),
                      QStringLiteral("Desea eliminar y tomar nueva Muestra?")))
            return;
        if (!m_zkem->SSR_DELUSERTMPEXT(nReloj, user(), finger)) {
            msgInfo(QStringLiteral("No se ha podido eliminar la Huella "), QStringLiteral("Aviso"));
            return;
        }
    }
    m_zkem->CANCELOPERATION();
    if (!m_zkem->STARTENROLLEX(user(), finger)) {
        msgInfo(QStringLiteral("Error al Enrolar Huella"), QStringLiteral("Aviso"));
        return;
    }
    // Set only once the terminal has accepted the start, because waiting() and fingerDone read 0
    // or more as an enrolment under way.
    m_enrolling = finger;
    colour(finger, QStringLiteral("naranja"));
    msgInfo(QStringLiteral("Enrolando Huella ") + user() + QStringLiteral("  Dedo Nº : ") + QString::number(finger + 1),
            QStringLiteral("Aviso"));
    m_zkem->STARTIDENTIFY();
}

void TRegistrarHuella::enrolWithoutColourScreen(int finger)
{
    // These terminals take the user as a number and create him themselves with the finger.
    const int number = nusuario > 0 ? nusuario : cUsuario.trimmed().toInt();
    // Set before the start, as the handlers use it to decide which signal counts. m_created stays
    // false because the user is not created from here, so fingerDone will not delete him.
    m_plainEnrolment = true;
    m_created = false;
    if (!m_zkem->STARTENROLL(number, finger)) {
        msgInfo(QStringLiteral("Error al Enrolar Huella"), QStringLiteral("Aviso"));
        return;
    }
    m_enrolling = finger;
    colour(finger, QStringLiteral("naranja"));
    msgInfo(QStringLiteral("Enrolando Huella "), QStringLiteral("Por Favor Espere"));
}

// Each handler answers only for its own way of starting, so a terminal that raises both signals
// still ends the finger once.
void TRegistrarHuella::OnEnrollFinger(int, int, int nActionResult, int nTemplateLength)
{
    if (m_plainEnrolment)
        fingerDone(nActionResult, nTemplateLength);
}

void TRegistrarHuella::OnEnrollFingerEx(const QString &, int, int nActionResult, int nTemplateLength)
{
    if (!m_plainEnrolment)
        fingerDone(nActionResult, nTemplateLength);
}

void TRegistrarHuella::fingerDone(int nActionResult, int nTemplateLength)
{
    // A signal with no enrolment under way, such as a repeated one, is dropped.
    if (m_enrolling < 0)
        return;
    const int finger = m_enrolling;
    // Released before the message box below, whose event loop could deliver another signal while
    // it is open.
    m_enrolling = -1;
    bool stored = false;
    if (nActionResult == 0) {
        QString text;
        int length = 0;
        // A user the terminal created with the finger is not among the users read before.
        if (m_plainEnrolment)
            m_zkem->READALLUSERID(nReloj);
        // The result code alone is not enough: the template must be read back from the terminal
        // and saved. If either fails, stored remains false and the message reports an error with
        // code 0.
        if (m_zkem->SSR_GETUSERTMPSTR(nReloj, user(), finger, text, length)) {
            nlenhuella = nTemplateLength;
            stored = m_store->storeTemplate({cUsuario, cDni, fingerText(finger), text, QStringLiteral("ZK")});
        }
    } else if (m_created && m_zkem->SSR_DELETEENROLLDATA(nReloj, user(), 12)) {
        m_created = false;
    }
    if (stored)
        m_created = false;
    else
        msgInfo(QStringLiteral("Error : %1 - Error al ingresar la huella").arg(nActionResult), QStringLiteral("Aviso"));
    // Repaints from the store, which also takes away the orange. The signal goes out afterwards,
    // so a listener finds ldedo up to date and waiting() false.
    colourStored();
    emit fingerEnded(finger, stored);
}

void TRegistrarHuella::done(int result)
{
    // The terminal is enabled and put back to identifying while the connection still exists;
    // DISCONNECT has to come last.
    if (m_zkem->isConnected()) {
        m_zkem->ENABLEDEVICE(nReloj, true);
        m_zkem->STARTIDENTIFY();
        m_zkem->DISCONNECT();
    }
    lconectado = false;
    QDialog::done(result);
}

} // namespace velmor
