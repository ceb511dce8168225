/*
 * Hands each engine message to the one handler held for the whole process, or to Qt's warning log
 * while none is set.
 */
#include "EngineMessages.h"

namespace velmor::reports {

namespace {
std::function<void(const QString &)> &messageHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}
} // namespace

void setEngineMessageHandler(std::function<void(const QString &text)> handler)
{
    // An empty function brings the logging back.
    messageHandler() = std::move(handler);
}

void engineMessage(const QString &text)
{
    if (messageHandler())
        messageHandler()(text);
    else
        qWarning("%s", qPrintable(text));
}

} // namespace velmor::reports
