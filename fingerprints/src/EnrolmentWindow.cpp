/*
 * Builds the common frame of the enrolment dialogs in one vertical layout, which a derived form
 * fills from top to bottom. The form calls addCommands(), adds its own widgets to body() and then
 * calls addViews(), because the order of these calls is the order on screen. The picture setters
 * need the labels that addViews() creates, so they must come after it.
 */
#include "EnrolmentWindow.h"

#include "FingerprintPictures.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

// The store works on the connection object passed to it, so m_modulo has to be declared before
// m_store: it is then built first and destroyed last.
EnrolmentWindow::EnrolmentWindow(QWidget *owner)
    : QDialog(owner), m_modulo(std::make_unique<TModulo>(this)),
      m_store(std::make_unique<FingerprintStore>(*m_modulo)), m_body(new QVBoxLayout(this))
{
}

EnrolmentWindow::~EnrolmentWindow() = default;

QToolBar *EnrolmentWindow::addCommands(const std::function<void()> &registrar, const std::function<void()> &salir)
{
    auto *menuBar = new QMenuBar(this);
    QMenu *mantenimiento = menuBar->addMenu(QStringLiteral("Mantenimiento "));
    mantenimiento->addAction(QStringLiteral("Registrar Huella"), this, registrar);
    menuBar->addAction(QStringLiteral("Salir"), this, salir);
    // The layout keeps the menu bar above all its items, outside their order.
    m_body->setMenuBar(menuBar);
    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Registrar Huella"), this, registrar)->setToolTip(QStringLiteral("Registrar Huella"));
    tools->addAction(QStringLiteral("Salir"), this, salir);
    m_body->addWidget(tools);
    m_message = new QLabel(this);
    m_body->addWidget(m_message);
    return tools;
}

void EnrolmentWindow::addViews()
{
    auto *views = new QHBoxLayout;
    auto *vistaReloj = new QGroupBox(QStringLiteral("Vista Reloj"), this);
    auto *vistaHuella = new QGroupBox(QStringLiteral("Vista Huella"), this);
    m_finger = new QLabel(vistaReloj);
    m_terminal = new QLabel(vistaHuella);
    (new QVBoxLayout(vistaReloj))->addWidget(m_finger);
    (new QVBoxLayout(vistaHuella))->addWidget(m_terminal);
    views->addWidget(vistaReloj);
    views->addWidget(vistaHuella);
    // The stretch of 1 gives the views the spare height.
    m_body->addLayout(views, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Registrar Huella de Usuario"));
    m_body->addWidget(status);
}

void EnrolmentWindow::setFinger(const QString &name)
{
    // The name is kept beside the pixmap, which cannot tell it, so that fingerPicture() can report
    // what is shown.
    m_fingerName = name;
    m_finger->setPixmap(fingerprintPicture(name, QSize(140, 140)));
}

void EnrolmentWindow::setTerminal(const QString &name)
{
    m_terminalName = name;
    m_terminal->setPixmap(fingerprintPicture(name, QSize(140, 140)));
}

} // namespace velmor
