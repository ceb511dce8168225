/*
 * Rings the bell of one ZK terminal over the network at a timer's pace. mActivar opens the link,
 * rings once and starts the timer; tick rings again until the count runs out or the user stops it.
 * lconectado is true just while m_zk holds an open link, and the slots test it first, so a second
 * start or stop does nothing. Closing the dialog goes through done(), which ends the terminal link
 * and then the database connection.
 */
#include "TAlarma.h"

#include "TCZKEM.h"
#include "TerminalOpsStore.h"
#include "dialogs/FormLife.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
constexpr int kBellVoice = 13;
constexpr int kMinuteRings = 10; // rings after the first one
} // namespace

TAlarma::TAlarma(QWidget *owner) : QDialog(owner), m_modulo(this)
{
    setWindowTitle(QStringLiteral("Alarma "));
    m_timer.setInterval(6000);
    connect(&m_timer, &QTimer::timeout, this, &TAlarma::tick);

    auto *menuBar = new QMenuBar(this);
    QMenu *controles = menuBar->addMenu(QStringLiteral("Controles"));
    auto *toolBar = new QToolBar(this);
    const auto add = [&](const QString &menuText, const QString &toolText, void (TAlarma::*slot)()) {
        connect(controles->addAction(menuText), &QAction::triggered, this, slot);
        connect(toolBar->addAction(toolText), &QAction::triggered, this, slot);
    };
    add(QStringLiteral("Activar"), QStringLiteral(" Activar "), &TAlarma::mActivar);
    add(QStringLiteral("Desactivar"), QStringLiteral(" Desactivar "), &TAlarma::mDesactivar);
    add(QStringLiteral("Salir"), QStringLiteral(" Salir "), &TAlarma::mSalir);
    if (helpAvailable(QStringLiteral("Alarma")))
        connect(toolBar->addAction(QStringLiteral("Ayuda")), &QAction::triggered, this,
                [this] { help()->show(QStringLiteral("Alarma"), windowTitle(), this); });

    m_terminals = new QComboBox(this);
    auto *equipos = new QGroupBox(QStringLiteral("Equipos"), this);
    (new QVBoxLayout(equipos))->addWidget(m_terminals);
    auto *opciones = new QGroupBox(QStringLiteral("Opciones de Alarma"), this);
    auto *opcionesLayout = new QHBoxLayout(opciones);
    m_permanente = new QRadioButton(QStringLiteral("Permanente"), opciones);
    m_unMinuto = new QRadioButton(QStringLiteral("1 Minuto"), opciones);
    m_unMinuto->setChecked(true);
    opcionesLayout->addWidget(m_permanente);
    opcionesLayout->addWidget(m_unMinuto);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("timbre"));
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(64, 64));
    m_picture->setVisible(false);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Activar Timbre del Reloj"));
    status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(equipos);
    layout->addWidget(opciones);
    layout->addWidget(m_picture, 0, Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(status);
    resize(520, 300);
    mCargarRelojes();
}

TAlarma::~TAlarma()
{
    disconnectTerminal();
}

void TAlarma::mCargarRelojes()
{
    bool ok = true;
    const QList<TerminalRow> rows = TerminalOpsStore(m_modulo).terminals(&ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al cargar relojes"));
        endWhileBuilt(*this);
        return;
    }
    // The entry text begins with the terminal's number; mActivar gets the number back from it with
    // terminalNumberOf, so the layout of this text matters.
    for (const TerminalRow &t : rows)
        if (t.zfcom.trimmed().toUpper() == QLatin1String("ZK"))
            m_terminals->addItem(t.zfnumero + QStringLiteral("   ") + t.zfnombre.leftJustified(25) + QString(20, QLatin1Char(' '))
                                 + t.zfcom);
    if (m_terminals->count() > 0)
        m_terminals->setCurrentIndex(0);
}

void TAlarma::mActivar()
{
    if (lconectado || m_terminals->currentIndex() < 0)
        return;
    // The register is read again at each activation, so a changed address is taken up. A terminal
    // removed since the list was filled leaves t empty, and nothing happens.
    bool ok = true;
    const QString number = terminalNumberOf(m_terminals->currentText());
    std::optional<TerminalRow> t;
    for (const TerminalRow &r : TerminalOpsStore(m_modulo).terminals(&ok))
        if (r.zfnumero == number)
            t = r;
    if (!ok) {
        msgStop(QStringLiteral("Error al activar sonido de reloj"));
        mSalir();
        return;
    }
    if (!t)
        return;
    m_zk = std::make_unique<TCZKEM>();
    // A terminal on a USB cable ("U") cannot be reached by the network object.
    const bool connected = t->zftipo.trimmed().toUpper() != QLatin1String("U") && m_zk->CONNECT_NET(t->zfip.trimmed(), 4370);
    // A USB terminal ends here too with the same message, as the && skips CONNECT_NET for it.
    if (!connected) {
        m_zk.reset();
        msgInfo(QStringLiteral("Fallo de Conexion "), QStringLiteral("Aviso "));
        return;
    }
    lconectado = true;
    m_timer.start();
    m_zk->PLAYVOICEBYINDEX(kBellVoice);
    m_picture->setVisible(true);
    // The ring just played counts as the first, so the first tick makes it 2.
    nVeces = 1;
}

void TAlarma::tick()
{
    if (!lconectado)
        return;
    ++nVeces;
    m_zk->PLAYVOICEBYINDEX(kBellVoice);
    // From 1 in mActivar the tenth tick makes nVeces 11, rings and then stops: 11 rings over 10 x
    // 6 s = 60 s. The option is read at each tick, so changing to "1 Minuto" after a long
    // permanent run stops the bell at the next ring.
    if (nVeces > kMinuteRings && m_unMinuto->isChecked())
        mDesactivar();
}

void TAlarma::disconnectTerminal()
{
    // The timer stops before m_zk goes, since tick uses that pointer. Repeated calls do no harm:
    // done() and the destructor both come here.
    m_timer.stop();
    if (lconectado && m_zk)
        m_zk->DISCONNECT();
    m_zk.reset();
    lconectado = false;
}

void TAlarma::mDesactivar()
{
    if (!lconectado)
        return;
    disconnectTerminal();
    m_picture->setVisible(false);
}

void TAlarma::mSalir()
{
    close();
}

void TAlarma::done(int result)
{
    disconnectTerminal();
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
