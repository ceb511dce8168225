#pragma once
// The terminal panel of the one-employee fingerprint forms (the controller's fingerprint form
// and the employee edit form's terminal page): the terminal list, "Tipo Usuario", "Datos
// Reloj", the three operations with their notes under "Precauciones", the process label and
// the fingerprint state. The forms keep their own confirmations, logs and rules.

#include "FingerprintTerminalSteps.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace velmor {

class FingerprintTerminalPanel : public QWidget {
    Q_OBJECT
public:
    struct Rules {
        bool readOnlyData = false; // "Datos Reloj" only shows what a terminal gave
        bool widenList = false;    // the list as wide as its widest line, with room for its scroll bar
    };

    FingerprintTerminalPanel(TCZKEM &zkem, TONDRASIL &tqw, FingerprintStore &store, Rules rules,
                             QWidget *parent = nullptr);

    FingerprintTerminalSteps &steps() { return m_steps; }

    // Fills the list from the register; false when the statement failed.
    bool loadTerminals();
    // Shows whether the employee has templates; told and false when that cannot be read.
    bool refreshState(const QString &code);
    bool stateShowsPrints() const;
    // Selects the terminals with these numbers (the last one becomes the current item).
    void chooseTerminals(const QList<int> &numbers);
    QList<int> chosenNumbers() const;
    QString currentItemText() const;
    // The list line of the terminal with that number; empty when it is not listed.
    QString itemText(int number) const;
    // "Datos Reloj" and "Tipo Usuario" after an extraction.
    void showTerminalUser(const ExtractResult &result);
    void setProcess(const QString &text);
    // A button of the form's own, placed after the three operations.
    void addOption(QPushButton *button);

    QListWidget *terminals() const { return m_terminals; }
    QLabel *selectedLabel() const { return m_selected; }
    QLabel *processLabel() const { return m_process; }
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

signals:
    // An entry of the list was chosen: its terminal number.
    void terminalChosen(int number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void itemChosen();

    FingerprintTerminalSteps m_steps;
    FingerprintStore &m_store;
    Rules m_rules;
    QListWidget *m_terminals = nullptr;
    QLabel *m_selected = nullptr;
    QLabel *m_process = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_statePicture = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_options = nullptr;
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
};

} // namespace velmor
