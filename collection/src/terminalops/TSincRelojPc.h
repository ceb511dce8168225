#pragma once
// The terminal clock "Sincronizar Reloj a la Pc": a terminal's date and time beside the
// PC's, read through the device-controller program (verb "SINC"), and the terminal's
// clock set to the PC's.

#include "PunchStore.h"
#include "RunController.h"
#include "db/TModulo.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmor {

class TCZKEM;
class TONDRASIL;

// The four lines of a "SINC" result: terminal date and time, PC date and time.
struct ClockReading {
    QString terminalDate, terminalTime, pcDate, pcTime;
};
// Nothing for a result of 10 characters or fewer (no connection).
std::optional<ClockReading> readClockResult(const QString &resultText);

class TSincRelojPc : public QDialog {
    Q_OBJECT
public:
    explicit TSincRelojPc(QWidget *owner = nullptr);
    ~TSincRelojPc() override;

    void mConectar();
    void mSincronizar();
    void mSalir();
    void setControllerOptions(const ControllerRunOptions &options) { m_options = options; }

    QComboBox *terminals() const { return m_terminals; }
    QLineEdit *terminalDate() const { return m_fields[0]; }
    QLineEdit *terminalTime() const { return m_fields[1]; }
    QLineEdit *pcDate() const { return m_fields[2]; }
    QLineEdit *pcTime() const { return m_fields[3]; }
    QLineEdit *serial() const { return m_serial; }
    QLineEdit *model() const { return m_model; }
    QPushButton *conectarButton() const { return m_conectar; }
    QPushButton *sincronizarButton() const { return m_sincronizar; }
    bool lconectado = false;

protected:
    void done(int result) override;

private:
    void mCargarRelojes();
    // Reads both clocks through the controller; false when the terminal did not answer.
    bool readClocks(const TerminalRow &t);
    bool connectDirectly(const TerminalRow &t);
    void closeConnection();
    void setConnected(bool connected);
    std::optional<TerminalRow> chosen() const;

    TModulo m_modulo;
    ControllerRunOptions m_options;
    QList<TerminalRow> m_register;
    std::optional<TerminalRow> m_current;
    std::unique_ptr<TCZKEM> m_zk;
    std::unique_ptr<TONDRASIL> m_qn;
    QComboBox *m_terminals = nullptr;
    QLineEdit *m_serial = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_fields[4] = {};
    QPushButton *m_conectar = nullptr;
    QPushButton *m_sincronizar = nullptr;
};

} // namespace velmor
