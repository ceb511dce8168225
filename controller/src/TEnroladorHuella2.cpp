#include "TEnroladorHuella2.h"

#include "FingerprintPictures.h"
#include "TCZKEM.h"
#include "dialogs/FormBackground.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

TEnroladorHuella2::TEnroladorHuella2(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner)
    : QDialog(owner), m_zkem(zkem), m_modulo(std::make_unique<TModulo>(this))
{
    setObjectName(QStringLiteral("TEnroladorHuella2"));
    m_store = std::make_unique<FingerprintStore>(*m_modulo);
    m_enrolment = std::make_unique<ZkEnrolment>(zkem, *m_store, target);

    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *mantenimiento = menuBar->addMenu(QStringLiteral("Mantenimiento "));
    mantenimiento->addAction(QStringLiteral("Registrar Huella"), this, &TEnroladorHuella2::mRegistrar);
    menuBar->addAction(QStringLiteral("Salir"), this, &TEnroladorHuella2::mSalir);
    layout->setMenuBar(menuBar);
    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Registrar Huella"), this, &TEnroladorHuella2::mRegistrar);
    tools->addAction(QStringLiteral("Salir"), this, &TEnroladorHuella2::mSalir);
    layout->addWidget(tools);

    m_message = new QLabel(this);
    layout->addWidget(m_message);
    m_huellas = new QGroupBox(QStringLiteral("Nro. Huellas :"), this);
    auto *huellasLayout = new QHBoxLayout(m_huellas);
    m_count = new QLabel(m_huellas);
    m_countEdit = new QLineEdit(m_huellas);
    m_countEdit->hide();
    huellasLayout->addWidget(m_count);
    huellasLayout->addWidget(m_countEdit);
    m_huellas->hide();
    layout->addWidget(m_huellas);

    auto *views = new QHBoxLayout;
    auto *vistaReloj = new QGroupBox(QStringLiteral("Vista Reloj"), this);
    auto *vistaHuella = new QGroupBox(QStringLiteral("Vista Huella"), this);
    m_finger = new QLabel(vistaReloj);
    m_terminal = new QLabel(vistaHuella);
    (new QVBoxLayout(vistaReloj))->addWidget(m_finger);
    (new QVBoxLayout(vistaHuella))->addWidget(m_terminal);
    views->addWidget(vistaReloj);
    views->addWidget(vistaHuella);
    layout->addLayout(views, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Registrar Huella de Usuario"));
    layout->addWidget(status);

    setFinger(QStringLiteral("Sindedo"));
    setTerminal(QStringLiteral("fondoenrolarreloj"));
    connect(m_enrolment.get(), &ZkEnrolment::fingerPicture, this, &TEnroladorHuella2::setFinger);
    connect(m_enrolment.get(), &ZkEnrolment::terminalPicture, this, &TEnroladorHuella2::setTerminal);
    connect(m_enrolment.get(), &ZkEnrolment::message, m_message, &QLabel::setText);
    connect(m_enrolment.get(), &ZkEnrolment::countText, m_count, &QLabel::setText);
    connect(m_enrolment.get(), &ZkEnrolment::finished, this, [this] { m_countEdit->clear(); });
    applyFormBackground(this);
}

TEnroladorHuella2::~TEnroladorHuella2()
{
    m_enrolment->stop();
}

void TEnroladorHuella2::setFinger(const QString &name)
{
    m_fingerName = name;
    m_finger->setPixmap(fingerprintPicture(name, QSize(140, 140)));
}

void TEnroladorHuella2::setTerminal(const QString &name)
{
    m_terminalName = name;
    m_terminal->setPixmap(fingerprintPicture(name, QSize(140, 140)));
}

void TEnroladorHuella2::showEvent(QShowEvent *event)
{
    m_message->setText(QStringLiteral("Se conecto con el Reloj "));
    m_count->clear();
    QDialog::showEvent(event);
}

void TEnroladorHuella2::mRegistrar()
{
    m_enrolment->start();
}

void TEnroladorHuella2::mSalir()
{
    m_enrolment->stop();
    m_modulo->mDesconectar();
    close();
}

void TEnroladorHuella2::done(int result)
{
    m_enrolment->stop();
    QDialog::done(result);
}

} // namespace velmor
