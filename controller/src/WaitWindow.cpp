/*
 * Shows a text in a small label on top of the other windows from begin() to end(); the label is
 * made at the first begin() and then reused.
 */
#include "WaitWindow.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

namespace velmor {

WaitWindow::WaitWindow() = default;
WaitWindow::~WaitWindow() = default;

void WaitWindow::begin(const QString &text, int)
{
    if (!m_label) {
        m_label = std::make_unique<QLabel>();
        m_label->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QFont font(QStringLiteral("Arial"), 8);
        font.setBold(true);
        m_label->setFont(font);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setMargin(10);
    }
    setText(text);
    m_label->show();
    // Lets the label be painted before the operation occupies the thread; clicks and keys are held
    // back meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitWindow::setText(const QString &text)
{
    if (m_label) {
        m_label->setText(text.trimmed());
        m_label->adjustSize();
    }
}

void WaitWindow::end()
{
    if (m_label)
        m_label->hide();
}

} // namespace velmor
