#pragma once
// The window of a live enrolment at a ZK terminal, as both enrolment forms show it: the menu
// bar and tool bar with "Registrar Huella" and "Salir", the message label, the views "Vista
// Reloj" and "Vista Huella" with their pictures and the status bar. Each form places its
// finger count between the message and the views and runs its own enrolment.

#include "FingerprintStore.h"
#include "db/TModulo.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QToolBar;
class QVBoxLayout;

namespace velmor {

class EnrolmentWindow : public QDialog {
    Q_OBJECT
public:
    ~EnrolmentWindow() override;

    QLabel *messageLabel() const { return m_message; }
    QString fingerPicture() const { return m_fingerName; }
    QString terminalPicture() const { return m_terminalName; }

protected:
    explicit EnrolmentWindow(QWidget *owner);

    // The menu bar, the tool bar (handed back for a form's own actions) and the message label.
    QToolBar *addCommands(const std::function<void()> &registrar, const std::function<void()> &salir);
    // The views and the status bar, below what the form placed after the message.
    void addViews();
    QVBoxLayout *body() const { return m_body; }
    void setFinger(const QString &name);
    void setTerminal(const QString &name);

    std::unique_ptr<TModulo> m_modulo;
    std::unique_ptr<FingerprintStore> m_store;

private:
    QVBoxLayout *m_body = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_finger = nullptr;
    QLabel *m_terminal = nullptr;
    QString m_fingerName;
    QString m_terminalName;
};

} // namespace velmor
