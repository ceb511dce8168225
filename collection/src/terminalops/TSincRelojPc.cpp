/*
 * Compares a terminal's clock with the PC's and sets the terminal's clock on request. mConectar
 * first reads both clocks through a controller run in readClocks, then opens a direct link in
 * connectDirectly. mSincronizar needs that link: it sets the time, closes the link and reads the
 * clocks again, after which the user must connect anew. m_zk and m_qn hold the link, m_current the
 * terminal it belongs to, and setConnected keeps lconectado and the buttons in step.
 */
#include "TSincRelojPc.h"

#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "TerminalOpsForm.h"
#include "TerminalOpsStore.h"
#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "security/Scramble.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

const QString kSeleccione = QStringLiteral("[SELECCIONE UN RELOJ]");

// Setting a terminal's clock is an edit: access level above 2.
bool mayEdit()
{
    return globals().NNIVELACCESO > 2;
}

// Waits in a local event loop rather than sleeping, so the window keeps repainting during the
// wait.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QLineEdit *readOnlyField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

} // namespace

std::optional<ClockReading> readClockResult(const QString &resultText)
{
    // A text of ten characters or fewer is taken as no reading at all.
    if (resultText.size() <= 10)
        return std::nullopt;
    const QStringList lines = resultText.split(QRegularExpression(QStringLiteral("\r?\n")));
    // value() gives an empty string for a line that is not there, so a longer text of only two
    // lines yields two filled and two empty fields.
    return ClockReading{lines.value(0).trimmed(), lines.value(1).trimmed(), lines.value(2).trimmed(),
                        lines.value(3).trimmed()};
}

TSincRelojPc::TSincRelojPc(QWidget *owner) : QDialog(owner), m_modulo(this)
{
    setWindowTitle(QStringLiteral("Sincronizar Reloj a la Pc"));
    m_options.pauseMs = 500;
    auto *toolBar = new QToolBar(this);
    connect(toolBar->addAction(QStringLiteral(" Conectar ")), &QAction::triggered, this, &TSincRelojPc::mConectar);
    QAction *sincronizar = toolBar->addAction(QStringLiteral(" Sincronizar "));
    connect(sincronizar, &QAction::triggered, this, &TSincRelojPc::mSincronizar);
    connect(toolBar->addAction(QStringLiteral(" Salir ")), &QAction::triggered, this, &TSincRelojPc::mSalir);
    if (helpAvailable(QStringLiteral("Sincronizar Reloj PC")))
        connect(toolBar->addAction(QStringLiteral("Ayuda")), &QAction::triggered, this,
                [this] { help()->show(QStringLiteral("Sincronizar Reloj PC"), windowTitle(), this); });

    m_terminals = new QComboBox(this);
    m_terminals->setMinimumContentsLength(30);
    m_serial = readOnlyField(this);
    m_model = readOnlyField(this);
    // The loop variable is a reference to the pointer, so the new fields are stored in m_fields.
    // Slots 0 and 1 show the terminal's date and time, 2 and 3 the PC's.
    for (QLineEdit *&f : m_fields)
        f = readOnlyField(this);
    auto *equipo = new QGroupBox(QStringLiteral("Equipo"), this);
    auto *equipoForm = new QFormLayout(equipo);
    equipoForm->addRow(QStringLiteral("Serie :"), m_serial);
    equipoForm->addRow(QStringLiteral("Modelo :"), m_model);
    equipoForm->addRow(QStringLiteral("Fecha"), m_fields[0]);
    equipoForm->addRow(QStringLiteral("Hora :"), m_fields[1]);
    auto *pc = new QGroupBox(QStringLiteral("Computador "), this);
    auto *pcForm = new QFormLayout(pc);
    pcForm->addRow(QStringLiteral("Fecha"), m_fields[2]);
    pcForm->addRow(QStringLiteral("Hora "), m_fields[3]);
    m_conectar = new QPushButton(QStringLiteral("Conectar"), this);
    m_sincronizar = new QPushButton(QStringLiteral("Sincronizar"), this);
    auto *salir = new QPushButton(QStringLiteral("Salir"), this);
    connect(m_conectar, &QPushButton::clicked, this, &TSincRelojPc::mConectar);
    connect(m_sincronizar, &QPushButton::clicked, this, &TSincRelojPc::mSincronizar);
    connect(salir, &QPushButton::clicked, this, &TSincRelojPc::mSalir);

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Equipos "), m_terminals);
    auto *groups = new QHBoxLayout;
    groups->addWidget(equipo);
    groups->addWidget(pc);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_conectar);
    buttons->addWidget(m_sincronizar);
    buttons->addWidget(salir);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    setConnected(false);
    mCargarRelojes();
}

TSincRelojPc::~TSincRelojPc()
{
    closeConnection();
}

void TSincRelojPc::mCargarRelojes()
{
    bool ok = true;
    m_register = TerminalOpsStore(m_modulo).terminals(&ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al cargar relojes"));
        // The combo stays empty here, without even the placeholder, and mConectar recognises that
        // by its index of -1.
        return;
    }
    // The placeholder takes index 0 and shifts the terminals by one against m_register. That is
    // why chosen() finds the terminal by its text and not by its index.
    m_terminals->addItem(kSeleccione);
    addTerminalEntries(m_terminals, m_register);
}

std::optional<TerminalRow> TSincRelojPc::chosen() const
{
    return terminalOfEntry(m_register, m_terminals->currentText());
}

void TSincRelojPc::setConnected(bool connected)
{
    lconectado = connected;
    m_conectar->setEnabled(!connected);
    // Enabled only when both conditions hold: an open link and an access level that may edit.
    m_sincronizar->setEnabled(connected && mayEdit());
}

bool TSincRelojPc::readClocks(const TerminalRow &t)
{
    const ControllerBlock block = controllerBlockFor(t, t.zfnombre.trimmed().toUpper());
    WAITON(QStringLiteral("Verificando ") + t.zfnombre.trimmed());
    const ControllerResult result = runController(QStringLiteral("SINC"), block, m_options);
    WAITOFF();
    // Removed before the result is examined, so the file does not stay behind after a failed run
    // either.
    QFile::remove(QStringLiteral("data.vel"));
    if (!result.ok)
        return false;
    const std::optional<ClockReading> reading = readClockResult(result.text);
    if (!reading) {
        msgInfo(QStringLiteral("No hay Conexion "), QStringLiteral("Verifique cableado"));
        return false;
    }
    m_fields[0]->setText(reading->terminalDate);
    m_fields[1]->setText(reading->terminalTime);
    m_fields[2]->setText(reading->pcDate);
    m_fields[3]->setText(reading->pcTime);
    return true;
}

// Any earlier link is closed first, and a failed opening is followed by another close, so no
// half-opened link remains in m_zk or m_qn.
bool TSincRelojPc::connectDirectly(const TerminalRow &t)
{
    closeConnection();
    WAITON(QStringLiteral("Reconectando "));
    const bool connected = openTerminalLink(t, m_zk, m_qn, false) == LinkOpening::Open;
    WAITOFF();
    if (!connected)
        closeConnection();
    return connected;
}

void TSincRelojPc::mConectar()
{
    if (m_terminals->currentText() == kSeleccione || m_terminals->currentIndex() < 0) {
        msgInfo(QStringLiteral("Debe seleccionar un reloj primero"), QStringLiteral("Aviso"));
        return;
    }
    const std::optional<TerminalRow> t = chosen();
    if (!t) {
        msgInfo(QStringLiteral("No hay Dispositivos Registrados "), QStringLiteral("Ingrese Dispositivos"));
        return;
    }
    // The old link and the old readings go before the new attempt. If it fails, the form shows
    // itself as disconnected and no clock values of the previous terminal remain beside the new
    // serial and model.
    closeConnection();
    setConnected(false);
    for (QLineEdit *f : m_fields)
        f->clear();
    m_serial->setText(DECRY(t->zfserie.trimmed()).trimmed());
    m_model->setText(t->zfmodelo.trimmed());
    if (!readClocks(*t))
        return;
    pause(1000);
    // Remembered apart from the combo, so choosing another entry later does not change which
    // terminal mSincronizar works on.
    m_current = t;
    setConnected(connectDirectly(*t));
}

void TSincRelojPc::mSincronizar()
{
    if (!lconectado || !m_current) {
        msgInfo(QStringLiteral("Debe Conectar el reloj Primero "), QStringLiteral("Verifique conexion"));
        return;
    }
    // The toolbar action stays enabled whatever the access level, unlike the button, so the level
    // is checked here as well.
    if (!mayEdit())
        return;
    if (!msgYesNo(QStringLiteral("Esta seguro de Actualizar los Datos de Fecha y Hora?"), QStringLiteral("Confirme para aceptar ")))
        return;
    bool set = false;
    // The QN call is handed the PC's current time as an OLE date and reports success with 1; the
    // ZK call is given only the terminal number. With neither link open, set stays false and the
    // error is shown.
    if (m_qn)
        set = m_qn->SETDEVICETIME(TONDRASIL::toOleDate(QDateTime::currentDateTime())) == 1;
    else if (m_zk)
        set = m_zk->SETDEVICETIME(m_current->zfnumero.toInt());
    if (!set) {
        msgStop(QStringLiteral("Error al sincronizar reloj"));
        return;
    }
    // The direct link is closed before the controller run, the same order as in mConectar. The new
    // reading shows the clocks after the change.
    closeConnection();
    readClocks(*m_current);
    setConnected(false);
    if (msgYesNo(QStringLiteral("Sincronizacion realizada correctamente , ¿Desea salir?"), QStringLiteral("Aviso")))
        mSalir();
}

void TSincRelojPc::closeConnection()
{
    closeTerminalLinks(m_zk, m_qn, false);
}

void TSincRelojPc::mSalir()
{
    close();
}

void TSincRelojPc::done(int result)
{
    // The destructor closes the link too, which covers a form destroyed without passing through
    // here.
    closeConnection();
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
