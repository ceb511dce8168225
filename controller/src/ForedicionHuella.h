#pragma once
// One employee's fingerprint form in the device-controller program: extraction of his
// templates from one terminal, sending them to several, and the live ZK enrolment.

#include "FingerprintStore.h"
#include "FingerprintTransfer.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QStringList>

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
class TONDRASIL;
struct EnrolmentTarget;

class ForedicionHuella : public QDialog {
    Q_OBJECT
public:
    ForedicionHuella(TCZKEM &zkem, TONDRASIL &tqw, QWidget *owner = nullptr);
    ~ForedicionHuella() override;

    bool lagregar = true;
    QString cCodperson;
    int nreloj = 0;
    int nCount = 0;
    int nCountError = 0;
    QString cLog;
    int nMessage = 0;
    bool lPendiente = false;

    // Loads the terminals and the fingerprint state; false (told, form to be closed) on a
    // failed statement.
    bool mCargar();
    void mExtraer();
    void mEnviar();
    void mEnrolar();

    // How the enrolment form is run; tests replace it.
    using EnrolmentRunner = std::function<void(const EnrolmentTarget &, const QString &caption)>;
    void setEnrolmentRunner(EnrolmentRunner runner) { m_runEnrolment = std::move(runner); }

    QListWidget *terminals() const { return m_terminals; }
    QLabel *selectedLabel() const { return m_selected; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *fingerprintState() const { return m_state; }
    QPlainTextEdit *notes() const { return m_notes; }
    QPushButton *enrolButton() const { return m_enrol; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *extractButton() const { return m_extract; }
    QLineEdit *idEdit() const { return m_id; }
    QLineEdit *cardEdit() const { return m_card; }
    QLineEdit *nameEdit() const { return m_name; }
    QRadioButton *userOption() const { return m_user; }
    QRadioButton *adminOption() const { return m_admin; }
    // Selects the terminals with these numbers (the last one becomes the current item).
    void chooseTerminals(const QList<int> &numbers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void build();
    void itemChosen();
    bool refreshState();
    TransferEmployee employee() const;
    QList<int> chosenNumbers() const;
    QString currentItemText() const;
    void showTerminalUser(const ExtractResult &result);

    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    std::unique_ptr<TModulo> m_modulo;
    std::unique_ptr<FingerprintStore> m_store;
    QList<FingerTerminal> m_rows;
    QListWidget *m_terminals = nullptr;
    QLabel *m_selected = nullptr;
    QLabel *m_status = nullptr;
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

// A terminal list item: number, three blanks, name, twenty blanks, family.
QString terminalItemText(const FingerTerminal &row);

} // namespace velmor
