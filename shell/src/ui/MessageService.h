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

// The service in force; boxes unless another one was installed.
MessageService &messages();
// Installs a service (not owned); nullptr restores the boxes.
void setMessageService(MessageService *service);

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
