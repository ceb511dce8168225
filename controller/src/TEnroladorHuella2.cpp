/*
 * Binds one ZkEnrolment to the window: mRegistrar starts it, and its signals then bring the finger
 * picture, the terminal picture, the message and the count to the screen. The exit command, done()
 * and the destructor each stop it before going on.
 */
#include "TEnroladorHuella2.h"

#include "TCZKEM.h"
#include "dialogs/FormBackground.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace velmor {

TEnroladorHuella2::TEnroladorHuella2(TCZKEM &zkem, const EnrolmentTarget &target, QWidget *owner)
    : EnrolmentWindow(owner), m_zkem(zkem)
{
    setObjectName(QStringLiteral("TEnroladorHuella2"));
    m_enrolment = std::make_unique<ZkEnrolment>(zkem, *m_store, target);
    addCommands([this] { mRegistrar(); }, [this] { mSalir(); });
    m_huellas = new QGroupBox(QStringLiteral("Nro. Huellas :"), this);
    auto *huellasLayout = new QHBoxLayout(m_huellas);
    m_count = new QLabel(m_huellas);
    m_countEdit = new QLineEdit(m_huellas);
    m_countEdit->hide();
    huellasLayout->addWidget(m_count);
    huellasLayout->addWidget(m_countEdit);
    // The group stays hidden here, yet m_count inside it still takes every countText, and
    // countLabel() hands it out.
    m_huellas->hide();
    body()->addWidget(m_huellas);
    addViews();

    setFinger(QStringLiteral("Sindedo"));
    setTerminal(QStringLiteral("fondoenrolarreloj"));
    connect(m_enrolment.get(), &ZkEnrolment::fingerPicture, this, &TEnroladorHuella2::setFinger);
    connect(m_enrolment.get(), &ZkEnrolment::terminalPicture, this, &TEnroladorHuella2::setTerminal);
    connect(m_enrolment.get(), &ZkEnrolment::message, messageLabel(), &QLabel::setText);
    connect(m_enrolment.get(), &ZkEnrolment::countText, m_count, &QLabel::setText);
    connect(m_enrolment.get(), &ZkEnrolment::finished, this, [this] { m_countEdit->clear(); });
    applyFormBackground(this);
}

TEnroladorHuella2::~TEnroladorHuella2()
{
    // Stopped while the labels and the store that the enrolment was given still exist; they go
    // after this body.
    m_enrolment->stop();
}

void TEnroladorHuella2::showEvent(QShowEvent *event)
{
    messageLabel()->setText(QStringLiteral("Se conecto con el Reloj "));
    m_count->clear();
    QDialog::showEvent(event);
}

void TEnroladorHuella2::mRegistrar()
{
    m_enrolment->start();
}

void TEnroladorHuella2::mSalir()
{
    // close() on the visible dialog leads to done(), which stops again, so stop() has to bear
    // repeated calls.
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
