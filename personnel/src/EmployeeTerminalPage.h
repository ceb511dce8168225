#pragma once
// The employee edit form's terminal page: enrolling a finger at a ZK terminal through
// TEnroladorHuella, sending the employee with his templates to terminals and extracting
// his templates (and card) from one. The edit form creates it disabled.

#include "FingerprintStore.h"
#include "FingerprintTransfer.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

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
    void chooseTerminals(const QList<int> &numbers);

    using EnrolmentRunner = std::function<void(const EnrolmentTarget &, const QString &caption)>;
    void setEnrolmentRunner(EnrolmentRunner runner) { m_runEnrolment = std::move(runner); }

    QListWidget *terminals() const { return m_terminals; }
    QLabel *processLabel() const { return m_process; }
    QLabel *fingerprintState() const { return m_state; }
    QPlainTextEdit *notes() const { return m_notes; }
    QPushButton *enrolButton() const { return m_enrol; }
    QLineEdit *idEdit() const { return m_id; }
    QLineEdit *cardEdit() const { return m_card; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void itemChosen();
    bool refreshState();
    QList<int> chosenNumbers() const;
    QString currentItemText() const;

    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    std::unique_ptr<FingerprintStore> m_store;
    std::function<TransferEmployee()> m_employee;
    QListWidget *m_terminals = nullptr;
    QLabel *m_selected = nullptr;
    QLabel *m_process = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_statePicture = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_enrol = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_extract = nullptr;
    QRadioButton *m_user = nullptr;
    QRadioButton *m_admin = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_enabled = nullptr;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_card = nullptr;
    QLineEdit *m_name = nullptr;
    EnrolmentRunner m_runEnrolment;
};

} // namespace velmor
