#pragma once
// "Registrar Huella de Usuario" over a USB fingerprint sensor: enrolment of one finger,
// a check press against it, and the template stored as the employee's ZK row.

#include "FingerprintStore.h"
#include "db/TModulo.h"

#include <QDialog>

#include <memory>

class QLabel;

namespace velmor {

class FingerprintSensor;

class TEnroladorsensor : public QDialog {
    Q_OBJECT
public:
    explicit TEnroladorsensor(QWidget *owner = nullptr);
    TEnroladorsensor(std::unique_ptr<FingerprintSensor> sensor, QWidget *owner = nullptr);
    ~TEnroladorsensor() override;

    QString cUsuario;
    QString cDni;
    QString cNombre;

    // Starts the sensor; false (told) when there is none, and the form closes.
    bool mIniciar();
    void mRegistrar();
    void mChequear();
    void mSalir();

    QLabel *messageLabel() const { return m_message; }
    QLabel *countLabel() const { return m_count; }
    QLabel *qualityLabel() const { return m_quality; }
    QString terminalPicture() const { return m_pictureName; }
    bool hasTemplate() const { return !m_cache.isEmpty(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void setPicture(const QString &name);

    std::unique_ptr<FingerprintSensor> m_sensor;
    std::unique_ptr<TModulo> m_modulo;
    std::unique_ptr<FingerprintStore> m_store;
    QString m_cache; // the template of this enrolment
    int m_presses = 0;
    bool m_started = false;
    QLabel *m_message = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_quality = nullptr;
    QLabel *m_finger = nullptr;
    QLabel *m_picture = nullptr;
    QString m_pictureName;
};

} // namespace velmor
