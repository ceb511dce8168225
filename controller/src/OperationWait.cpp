#include "OperationWait.h"

#include "dialogs/WaitWindow.h"

#include <QApplication>

namespace velmor {

OperationWait::~OperationWait()
{
    end();
}

void OperationWait::begin(const QString &text, int total)
{
    WAITON(text);
    m_open = true;
    waitProgress().begin(text, total);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void OperationWait::advance(int done)
{
    waitProgress().advance(done);
}

void OperationWait::setText(const QString &text)
{
    waitProgress().setText(text);
}

void OperationWait::end()
{
    if (m_open)
        WAITOFF();
    m_open = false;
}

} // namespace velmor
