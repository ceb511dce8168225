/*
 * Opens the wait window, has it painted while user input is held back, and closes it at the latest
 * on destruction.
 */
#include "OperationWait.h"

#include <QApplication>

namespace velmor {

OperationWait::~OperationWait()
{
    end();
}

void OperationWait::begin(const QString &text, int total)
{
    m_wait.begin(text, total);
    m_open = true;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void OperationWait::end()
{
    if (m_open)
        m_wait.end();
    m_open = false;
}

} // namespace velmor
