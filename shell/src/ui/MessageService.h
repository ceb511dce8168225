#pragma once
// Every operator message of the programs goes through one service: stop boxes
// ("Importante"), information boxes ("Aviso") and yes/no questions. The programs
// install boxes, unattended programs a logging service, tests a recorder.

#include <QString>

namespace velmor {

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void stop(const QString &title, const QString &text) = 0;
    virtual void info(const QString &title, const QString &text) = 0;
    // True for "yes".
    virtual bool ask(const QString &title, const QString &text) = 0;
};

// What every message goes through: it makes any overlay step aside, then hands the
// message to the service in force (boxes unless another one was installed).
MessageService &messages();
// Installs a service (not owned); nullptr restores the boxes.
void setMessageService(MessageService *service);
// Whether the message goes to real boxes (no other service installed).
bool boxesInForce();

// A window that stays above every other (the wait window) and so would hide a box shown
// while it is open: it steps aside for as long as a box is shown and comes back after it.
class BoxOverlay {
public:
    virtual ~BoxOverlay() = default;
    virtual void stepAside() = 0;
    virtual void stepBack() = 0;
};
// The overlay open now (not owned), nullptr for none.
void setBoxOverlay(BoxOverlay *overlay);
BoxOverlay *boxOverlay();

// While one lives the overlay is aside; a box of its own (not one of the service's) is
// shown inside one.
class OverlayAside {
public:
    OverlayAside();
    ~OverlayAside();
    OverlayAside(const OverlayAside &) = delete;
    OverlayAside &operator=(const OverlayAside &) = delete;

private:
    BoxOverlay *m_overlay = nullptr;
};

// Shorthands with the system's usual titles.
void msgStop(const QString &text, const QString &title = QStringLiteral("Importante"));
void msgInfo(const QString &text, const QString &title = QStringLiteral("Aviso"));
bool msgYesNo(const QString &text, const QString &title);

// Modal boxes on the GUI thread.
class BoxMessageService : public MessageService {
public:
    void stop(const QString &title, const QString &text) override;
    void info(const QString &title, const QString &text) override;
    bool ask(const QString &title, const QString &text) override;
};

// For programs started by another program, where no operator can answer: every message
// goes to standard error (and an optional log file), questions get a fixed answer.
class UnattendedMessageService : public MessageService {
public:
    explicit UnattendedMessageService(const QString &logFile = QString(), bool answer = false);
    void stop(const QString &title, const QString &text) override;
    void info(const QString &title, const QString &text) override;
    bool ask(const QString &title, const QString &text) override;

private:
    void write(const char *kind, const QString &title, const QString &text);
    QString m_logFile;
    bool m_answer;
};

} // namespace velmor
