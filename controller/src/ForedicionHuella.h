#pragma once
// One employee's fingerprint form in the device-controller program: extraction of his
// templates from one terminal, sending them to several, and the live ZK enrolment.

#include "FingerprintStore.h"
#include "FingerprintTerminalPanel.h"
#include "FingerprintTransfer.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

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

    FingerprintTerminalPanel *panel() const { return m_panel; }
    QListWidget *terminals() const { return m_panel->terminals(); }
    QLabel *selectedLabel() const { return m_panel->selectedLabel(); }
    QLabel *statusLabel() const { return m_panel->processLabel(); }
    QLabel *fingerprintState() const { return m_panel->fingerprintState(); }
    QPlainTextEdit *notes() const { return m_panel->notes(); }
    QPushButton *enrolButton() const { return m_panel->enrolButton(); }
    QPushButton *sendButton() const { return m_panel->sendButton(); }
    QPushButton *extractButton() const { return m_panel->extractButton(); }
    QLineEdit *idEdit() const { return m_panel->idEdit(); }
    QLineEdit *cardEdit() const { return m_panel->cardEdit(); }
    QLineEdit *nameEdit() const { return m_panel->nameEdit(); }
    QRadioButton *userOption() const { return m_panel->userOption(); }
    QRadioButton *adminOption() const { return m_panel->adminOption(); }
    // Selects the terminals with these numbers (the last one becomes the current item).
    void chooseTerminals(const QList<int> &numbers) { m_panel->chooseTerminals(numbers); }

protected:
    void done(int result) override;

private:
    void build();
    bool refreshState() { return m_panel->refreshState(cCodperson); }
    TransferEmployee employee() const;

    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    std::unique_ptr<TModulo> m_modulo;
    std::unique_ptr<FingerprintStore> m_store;
    FingerprintTerminalPanel *m_panel = nullptr;
    EnrolmentRunner m_runEnrolment;
};

} // namespace velmor
