/*
 * Enrols one finger on a USB sensor, tests it with a further press and stores the template as the
 * employee's ZK row. Showing the dialog opens the sensor through mIniciar; mRegistrar then fills
 * m_cache, and mChequear verifies that cached template and hands it to m_store. An empty m_cache
 * makes mChequear refuse, so a successful mRegistrar has to come first. The caller sets cUsuario,
 * cDni and cNombre before the check, because the stored row and the replace question are built
 * from them.
 */
#include "TEnroladorsensor.h"

#include "FingerprintPictures.h"
#include "FingerprintSensor.h"
#include "dialogs/FormBackground.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
// A stored ZK row that long holds more than one finger.
constexpr int kSeveralFingersLength = 2400;
} // namespace

TEnroladorsensor::TEnroladorsensor(QWidget *owner) : TEnroladorsensor(makeUsbSensor(), owner) {}

// A null sensor is accepted: the methods that use m_sensor test it first, and mIniciar reports it
// like a device that is not connected.
TEnroladorsensor::TEnroladorsensor(std::unique_ptr<FingerprintSensor> sensor, QWidget *owner)
    : QDialog(owner), m_sensor(std::move(sensor)), m_modulo(std::make_unique<TModulo>(this))
{
    setObjectName(QStringLiteral("TEnroladorsensor"));
    m_store = std::make_unique<FingerprintStore>(*m_modulo);
    build();
    applyFormBackground(this);
}

// mChequear leaves through close() alone, so after a stored finger the device is released here.
TEnroladorsensor::~TEnroladorsensor()
{
    if (m_sensor)
        m_sensor->close();
}

void TEnroladorsensor::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *mantenimiento = menuBar->addMenu(QStringLiteral("Mantenimiento "));
    mantenimiento->addAction(QStringLiteral("Registrar Huella"), this, &TEnroladorsensor::mRegistrar);
    mantenimiento->addAction(QStringLiteral("Chequear Huella"), this, &TEnroladorsensor::mChequear);
    menuBar->addAction(QStringLiteral("Salir"), this, &TEnroladorsensor::mSalir);
    layout->setMenuBar(menuBar);
    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral("Registrar Huella"), this, &TEnroladorsensor::mRegistrar);
    tools->addAction(QStringLiteral("Chequear"), this, &TEnroladorsensor::mChequear);
    tools->addAction(QStringLiteral("Salir"), this, &TEnroladorsensor::mSalir);
    if (helpAvailable(QStringLiteral("Enroladorsensor")))
        tools->addAction(QStringLiteral("Ayuda"), this, [this] {
            help()->show(QStringLiteral("Enroladorsensor"), QStringLiteral("Ayuda"), this);
        });
    layout->addWidget(tools);
    m_message = new QLabel(this);
    m_count = new QLabel(this);
    m_quality = new QLabel(this);
    layout->addWidget(m_message);
    auto *row = new QHBoxLayout;
    row->addWidget(m_count);
    row->addWidget(m_quality);
    layout->addLayout(row);
    auto *views = new QHBoxLayout;
    auto *vistaSensor = new QGroupBox(QStringLiteral("Vista Reloj"), this);
    auto *vistaHuella = new QGroupBox(QStringLiteral("Vista Huella"), this);
    m_finger = new QLabel(vistaSensor);
    m_picture = new QLabel(vistaHuella);
    (new QVBoxLayout(vistaSensor))->addWidget(m_finger);
    (new QVBoxLayout(vistaHuella))->addWidget(m_picture);
    views->addWidget(vistaSensor);
    views->addWidget(vistaHuella);
    layout->addLayout(views, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Registrar Huella de Usuario"));
    layout->addWidget(status);
    m_finger->setPixmap(fingerprintPicture(QStringLiteral("Sindedo"), QSize(140, 140)));
    setPicture(QStringLiteral("fondoenrolarreloj"));
}

// The name is kept beside the pixmap because terminalPicture() reports which picture is on show.
void TEnroladorsensor::setPicture(const QString &name)
{
    m_pictureName = name;
    m_picture->setPixmap(fingerprintPicture(name, QSize(140, 140)));
}

void TEnroladorsensor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The rejection is queued so that showing finishes first; a dialog run with exec() has no
    // event loop to end yet at this point.
    if (!m_started && !mIniciar())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool TEnroladorsensor::mIniciar()
{
    // Set before the attempt, so a later show event neither opens the sensor again nor repeats the
    // message after a failure.
    m_started = true;
    if (!m_sensor || !m_sensor->open()) {
        msgInfo(QStringLiteral("El dispositivo no esta Conectado \r\nConecte y Vuelva a Intentarlo "),
                QStringLiteral("Aviso Muy Importante"));
        return false;
    }
    m_message->setText(QStringLiteral("El Sensor esta Conectado "));
    return true;
}

void TEnroladorsensor::mRegistrar()
{
    if (!m_sensor || !m_sensor->isOpen())
        return;
    // Dropping the old template first means a failed enrolment leaves m_cache empty, and mChequear
    // cannot store the previous finger.
    m_cache.clear();
    m_presses = 0;
    m_message->setText(QStringLiteral("Procesando Datos y Obteniendo Huellas"));
    m_finger->setPixmap(fingerprintPicture(QStringLiteral("Condedo"), QSize(140, 140)));
    setPicture(QStringLiteral("fondoenrolarreloj0"));
    // Paints the new texts and pictures before enroll() takes over; user input is held back so a
    // click cannot start a second run inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto text = m_sensor->enroll([this](int press, int quality) {
        m_presses = press;
        m_count->setText(QString::number(press));
        // The picture number stops at 3: press 2 shows fondoenrolarreloj2, while a press 4 would
        // still show fondoenrolarreloj3.
        setPicture(QStringLiteral("fondoenrolarreloj%1").arg(std::min(press, 3)));
        m_quality->setText(QStringLiteral("%1 %").arg(quality));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_finger->setPixmap(fingerprintPicture(QStringLiteral("Sindedo"), QSize(140, 140)));
    // Both tests must pass before the text reaches m_cache: enroll() returned something, and the
    // sensor recognises it as a template.
    if (text && m_sensor->isTemplate(*text)) {
        m_cache = *text;
        setPicture(QStringLiteral("fondoenrolarrelojok"));
    } else {
        setPicture(QStringLiteral("fondoenrolarrelojerror"));
    }
}

void TEnroladorsensor::mChequear()
{
    if (!m_sensor || !m_sensor->isOpen() || m_cache.isEmpty()) {
        msgInfo(QStringLiteral(" No se ha verificado ni Grabado la Huella"), QStringLiteral("Aviso"));
        return;
    }
    // The result has three outcomes: no value, false and true. The first two are treated alike
    // below, and nothing is stored.
    const auto match = m_sensor->verify(m_cache, [this](int, int quality) {
        m_quality->setText(QStringLiteral("%1 %").arg(quality));
    });
    // Only a template the check press matched is kept.
    if (!match || !*match) {
        setPicture(QStringLiteral("fondoenrolarrelojerror"));
        msgInfo(QStringLiteral(" No se ha verificado ni Grabado la Huella"), QStringLiteral("Aviso"));
        return;
    }
    setPicture(QStringLiteral("fondoenrolarrelojok"));
    msgInfo(QStringLiteral("Presione Dedo"), QStringLiteral("Check "));
    const QList<FingerRow> stored = m_store->rows(cUsuario, QStringLiteral("ZK"));
    // Only the first ZK row is measured: 2400 characters or more bring up the question, 2399 or an
    // absent row are stored over without asking.
    const bool several = !stored.isEmpty() && stored.first().text.size() >= kSeveralFingersLength;
    // Answering no leaves the form open with m_cache intact, so the same template can be checked
    // again.
    if (several && !msgYesNo(QStringLiteral("Probablemente Existe mas de 2 huellas registradas \r\n Para ") + cNombre,
                             QStringLiteral("Desea Reemplazar por esta unica Huella ?")))
        return;
    if (!m_store->storeTemplate({cUsuario, cDni, QStringLiteral("15"), m_cache, QStringLiteral("ZK")})) {
        msgInfo(QStringLiteral(" No se ha verificado ni Grabado la Huella"), QStringLiteral("Aviso"));
        return;
    }
    msgInfo(QStringLiteral("Se ha almacenado la Huella Digital "), QStringLiteral("Aviso"));
    close();
}

void TEnroladorsensor::mSalir()
{
    if (m_sensor)
        m_sensor->close();
    close();
}

} // namespace velmor
