#pragma once
// The terminal bell "Alarma ": a ZK-family terminal rings its bell every 6 seconds, for
// about one minute ("1 Minuto", 11 rings) or until it is stopped ("Permanente").

#include "db/TModulo.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QRadioButton;

namespace velmor {

class TCZKEM;

class TAlarma : public QDialog {
    Q_OBJECT
public:
    explicit TAlarma(QWidget *owner = nullptr);
    ~TAlarma() override;

    void mActivar();
    void mDesactivar();
    void mSalir();
    // The bell's interval (6000 ms; tests make it short).
    void setRingInterval(int ms) { m_timer.setInterval(ms); }

    QComboBox *terminals() const { return m_terminals; }
    QRadioButton *permanente() const { return m_permanente; }
    QRadioButton *unMinuto() const { return m_unMinuto; }
    QLabel *bellPicture() const { return m_picture; }
    bool lconectado = false;
    int nVeces = 0;

protected:
    void done(int result) override;

private:
    void mCargarRelojes();
    void tick();
    void disconnectTerminal();

    TModulo m_modulo;
    std::unique_ptr<TCZKEM> m_zk;
    QTimer m_timer;
    QComboBox *m_terminals = nullptr;
    QRadioButton *m_permanente = nullptr;
    QRadioButton *m_unMinuto = nullptr;
    QLabel *m_picture = nullptr;
};

} // namespace velmor
