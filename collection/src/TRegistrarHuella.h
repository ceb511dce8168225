#pragma once
// "Registrar  Huella": the ten fingers of one employee enrolled at a ZK terminal, each
// finger a spot on a hand picture coloured by whether its template is stored.

#include "FingerprintStore.h"
#include "db/TModulo.h"

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QPushButton;

namespace velmor {

class TCZKEM;

class TRegistrarHuella : public QDialog {
    Q_OBJECT
public:
    explicit TRegistrarHuella(QWidget *owner = nullptr);
    ~TRegistrarHuella() override;

    int nusuario = 0;
    QString cUsuario;
    QString cDni;
    int nReloj = 0;
    std::array<bool, 10> ldedo{}; // finger already stored
    int nlenhuella = 0;
    bool lconectado = false;

    bool mConectar();
    void mDedo(int finger);
    // "azul", "blanco" or "naranja".
    QString spotColour(int finger) const { return m_colours.at(static_cast<std::size_t>(finger)); }
    QLabel *connectionLabel() const { return m_connection; }
    TCZKEM &zkem() { return *m_zkem; }
    bool waiting() const { return m_enrolling >= 0; }

signals:
    void fingerEnded(int finger, bool stored);

protected:
    void done(int result) override;

private:
    void colour(int finger, const QString &name);
    void colourStored();
    // Terminals without a colour screen: STARTENROLL, answered by OnEnrollFinger.
    void enrolWithoutColourScreen(int finger);
    void OnEnrollFinger(int nEnrollNumber, int nFingerIndex, int nActionResult, int nTemplateLength);
    void OnEnrollFingerEx(const QString &cEnrollNumber, int nFingerIndex, int nActionResult, int nTemplateLength);
    void fingerDone(int nActionResult, int nTemplateLength);
    QString user() const;

    std::unique_ptr<TModulo> m_modulo;
    std::unique_ptr<FingerprintStore> m_store;
    TCZKEM *m_zkem = nullptr;
    std::array<QPushButton *, 10> m_spots{};
    std::array<QString, 10> m_colours;
    QLabel *m_connection = nullptr;
    int m_enrolling = -1;
    bool m_created = false;
    bool m_plainEnrolment = false; // the finger under way was started with STARTENROLL
};

} // namespace velmor
