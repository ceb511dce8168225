#pragma once
// The employee edit form's terminal page: enrolling a finger at a ZK terminal through
// TEnroladorHuella, sending the employee with his templates to terminals and extracting
// his templates (and card) from one. The edit form creates it disabled.

#include "FingerprintStore.h"
#include "FingerprintTerminalPanel.h"
#include "FingerprintTransfer.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace velmor {

class TCZKEM;
class TModulo;
class TONDRASIL;
struct EnrolmentTarget;

class EmployeeTerminalPage : public QWidget {
    Q_OBJECT
public:
    // `employee` gives the employee as the form's pages show him (code, DNI, name, the
    // card of page 1, "Activo" of page 3).
    EmployeeTerminalPage(TCZKEM &zkem, TONDRASIL &tqw, TModulo &db, std::function<TransferEmployee()> employee,
                         QWidget *parent = nullptr);
    ~EmployeeTerminalPage() override;

    int nreloj = 0;
    int nCount = 0;
    int nCountError = 0;
    QString cLog;
    int nMessage = 0;

    // Fills the terminal list (from the register) and the fingerprint state.
    bool mCargar();
    void mEnrolar();
    void mEnviar();
    void mExtraer();
    void chooseTerminals(const QList<int> &numbers) { m_panel->chooseTerminals(numbers); }

    using EnrolmentRunner = std::function<void(const EnrolmentTarget &, const QString &caption)>;
    void setEnrolmentRunner(EnrolmentRunner runner) { m_runEnrolment = std::move(runner); }

    FingerprintTerminalPanel *panel() const { return m_panel; }
    QListWidget *terminals() const { return m_panel->terminals(); }
    QLabel *processLabel() const { return m_panel->processLabel(); }
    QLabel *fingerprintState() const { return m_panel->fingerprintState(); }
    QPlainTextEdit *notes() const { return m_panel->notes(); }
    QPushButton *enrolButton() const { return m_panel->enrolButton(); }
    QLineEdit *idEdit() const { return m_panel->idEdit(); }
    QLineEdit *cardEdit() const { return m_panel->cardEdit(); }

private:
    bool refreshState() { return m_panel->refreshState(m_employee().code); }

    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    std::unique_ptr<FingerprintStore> m_store;
    std::function<TransferEmployee()> m_employee;
    FingerprintTerminalPanel *m_panel = nullptr;
    EnrolmentRunner m_runEnrolment;
};

} // namespace velmor
