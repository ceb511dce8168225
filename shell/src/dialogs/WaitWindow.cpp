/*
 * Keeps one wait window at a time behind free functions, with three file-level variables holding
 * the window, the form it disabled and whether the busy cursor was pushed. WAITON fills them and
 * WAITOFF undoes them in one go, without counting nested calls. WaitOnProgress wraps that pair for
 * long work, and waitProgress passes its steps to the open window. The window is also registered
 * as the box overlay, so that pointer has to be withdrawn when the window goes.
 */
#include "WaitWindow.h"

#include "FormBackground.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
QPointer<WaitWindow> g_window;
// The form may be deleted during the work; the guarded pointer then turns null and WAITOFF skips
// it.
QPointer<QWidget> g_disabledForm;
bool g_busy = false;

QFont waitFont()
{
    QFont f(QStringLiteral("Arial"), 8);
    f.setBold(true);
    return f;
}
} // namespace

WaitWindow::WaitWindow(const QString &text, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap(programPicture(QStringLiteral("reload"))));
    icon->setFixedSize(16, 16);
    m_text = new QLabel(this);
    m_text->setFont(waitFont());
    m_text->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    layout->addLayout(row);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(10);
    m_bar->hide();
    layout->addWidget(m_bar);
    setText(text);
}

WaitWindow::~WaitWindow()
{
    if (boxOverlay() == this)
        setBoxOverlay(nullptr);
}

void WaitWindow::stepAside()
{
    hide();
}

void WaitWindow::stepBack()
{
    show();
    raise();
    repaint();
}

QString WaitWindow::text() const
{
    return m_text->text();
}

// Text 100 px wide gives int(1.1 * 100 + 40) = 150 px, while text up to 72 px wide falls back to
// the minimum of 120. A visible bar adds 10 + 4 px of height.
void WaitWindow::fitToText()
{
    const QFontMetrics fm(waitFont());
    const int width = int(1.1 * fm.horizontalAdvance(m_text->text()) + 40);
    const int height = int(2 * 1.1 * fm.height() + 10) + (m_bar->isVisible() ? m_bar->maximumHeight() + 4 : 0);
    resize(qMax(width, 120), height);
    if (QWidget *owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - rect().center());
    }
}

void WaitWindow::setText(const QString &text)
{
    m_text->setText(text.trimmed());
    fitToText();
    if (isVisible())
        repaint();
}

void WaitWindow::begin(const QString &text, int total)
{
    if (!text.isEmpty())
        m_text->setText(text.trimmed());
    m_bar->setRange(0, qMax(total, 0));
    m_bar->setValue(0);
    m_bar->setVisible(total > 0);
    fitToText();
    if (isVisible())
        repaint();
}

void WaitWindow::advance(int done)
{
    if (!m_bar->isVisible())
        return;
    // With a total of 50, a count of 60 is drawn as 50.
    m_bar->setValue(qBound(m_bar->minimum(), done, m_bar->maximum()));
    m_bar->repaint();
}

void WaitWindow::end()
{
    m_bar->hide();
    fitToText();
}

void WAITON(const QString &text)
{
    if (g_window) {
        g_window->setText(text);
        return;
    }
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    if (active) {
        active->setEnabled(false);
        g_disabledForm = active;
    }
    // Qt stacks override cursors, so the flag matches one push with one restore.
    if (!g_busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_busy = true;
    }
    g_window = new WaitWindow(text, active);
    setBoxOverlay(g_window);
    g_window->show();
    g_window->repaint();
}

void WAITOFF()
{
    if (boxOverlay() == g_window.data())
        setBoxOverlay(nullptr);
    if (g_window)
        g_window->close();
    // close() leaves the deletion to the event loop, so without this line a WAITON straight
    // afterwards would reuse the closing window.
    g_window = nullptr;
    if (g_disabledForm)
        g_disabledForm->setEnabled(true);
    g_disabledForm = nullptr;
    if (g_busy) {
        QApplication::restoreOverrideCursor();
        g_busy = false;
    }
}

WaitWindow *waitWindow()
{
    return g_window;
}

Progress &waitProgress()
{
    static NoProgress nowhere;
    if (g_window)
        return *g_window;
    return nowhere;
}

WaitOnProgress::~WaitOnProgress()
{
    end();
}

void WaitOnProgress::begin(const QString &text, int total)
{
    WAITON(text);
    waitProgress().begin(text, total);
    m_open = true;
    // Lets the window paint while clicks and keys stay queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitOnProgress::end()
{
    if (!m_open)
        return;
    // Cleared so that the destructor, after a normal end(), does not call WAITOFF again and close
    // a window opened by later work.
    m_open = false;
    waitProgress().end();
    WAITOFF();
}

} // namespace velmor
