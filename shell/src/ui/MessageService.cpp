#include "MessageService.h"

#include "log/ErrorLog.h"

#include "FileWrite.h"

#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>

namespace velmor {

namespace {
MessageService *g_service = nullptr;
BoxOverlay *g_overlay = nullptr;
int g_asideDepth = 0; // boxes open now (a box may ask another one)

BoxMessageService &boxes()
{
    static BoxMessageService service;
    return service;
}

MessageService &installed()
{
    return g_service ? *g_service : boxes();
}

// Every message, whatever service takes it, is shown with the overlay aside.
class AboveOverlays final : public MessageService {
public:
    void stop(const QString &title, const QString &text) override
    {
        OverlayAside aside;
        installed().stop(title, text);
    }
    void info(const QString &title, const QString &text) override
    {
        OverlayAside aside;
        installed().info(title, text);
    }
    bool ask(const QString &title, const QString &text) override
    {
        OverlayAside aside;
        return installed().ask(title, text);
    }
};
} // namespace

MessageService &messages()
{
    static AboveOverlays front;
    return front;
}

void setMessageService(MessageService *service)
{
    g_service = service;
}

bool boxesInForce()
{
    return g_service == nullptr;
}

void setBoxOverlay(BoxOverlay *overlay)
{
    g_overlay = overlay;
}

BoxOverlay *boxOverlay()
{
    return g_overlay;
}

OverlayAside::OverlayAside()
{
    if (g_asideDepth++ == 0 && g_overlay) {
        m_overlay = g_overlay;
        m_overlay->stepAside();
    }
}

OverlayAside::~OverlayAside()
{
    --g_asideDepth;
    // Back only when it is still the open one: the box's answer may have closed it.
    if (m_overlay && m_overlay == g_overlay)
        m_overlay->stepBack();
}

// A stop box shown while a step holds a failure is that step's one box: it carries the reason.
void msgStop(const QString &text, const QString &title) { messages().stop(title, ErrorBoxBatch::claimStopBox(text)); }
void msgInfo(const QString &text, const QString &title) { messages().info(title, text); }
bool msgYesNo(const QString &text, const QString &title) { return messages().ask(title, text); }

void BoxMessageService::stop(const QString &title, const QString &text)
{
    QMessageBox::critical(nullptr, title, text);
}

void BoxMessageService::info(const QString &title, const QString &text)
{
    QMessageBox::information(nullptr, title, text);
}

bool BoxMessageService::ask(const QString &title, const QString &text)
{
    return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

UnattendedMessageService::UnattendedMessageService(const QString &logFile, bool answer)
    : m_logFile(logFile), m_answer(answer)
{
}

void UnattendedMessageService::write(const char *kind, const QString &title, const QString &text)
{
    const QString line = QStringLiteral("%1 %2 [%3] %4")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                                  QString::fromLatin1(kind), title, QString(text).replace('\n', ' '));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    if (m_logFile.isEmpty())
        return;
    // The log is the only place the message goes to besides the standard error: a log
    // that cannot be written is said there.
    QString why;
    if (!appendToFile(m_logFile, (line + QLatin1Char('\n')).toUtf8(), &why))
        std::fprintf(stderr, "%s\n", fileWriteFailure(m_logFile, why).toLocal8Bit().constData());
}

void UnattendedMessageService::stop(const QString &title, const QString &text) { write("stop", title, text); }
void UnattendedMessageService::info(const QString &title, const QString &text) { write("info", title, text); }

bool UnattendedMessageService::ask(const QString &title, const QString &text)
{
    write(m_answer ? "ask=yes" : "ask=no", title, text);
    return m_answer;
}

} // namespace velmor
