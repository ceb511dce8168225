#pragma once
// The wait window shown around long operations: a small borderless window over the
// active form, which stays disabled meanwhile, with the text and a progress bar that
// long work advances through the progress interface. It stays above every window, so it
// steps aside while a message box is shown.

#include "ui/MessageService.h"
#include "ui/Progress.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace velmor {

class WaitWindow : public QWidget, public Progress, public BoxOverlay {
    Q_OBJECT
public:
    explicit WaitWindow(const QString &text, QWidget *owner);
    ~WaitWindow() override;

    QString text() const;
    QProgressBar *bar() const { return m_bar; }

    // Progress: the bar appears for a stage with a known count and repaints at once, so it
    // moves during long work that does not dispatch events.
    void begin(const QString &text, int total) override;
    void advance(int done) override;
    void setText(const QString &text) override;
    void end() override;

    // BoxOverlay: hidden while a box is shown.
    void stepAside() override;
    void stepBack() override;

private:
    void fitToText();
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
};

// Shows the wait window (a second call while one is open changes its text).
void WAITON(const QString &text = QStringLiteral("Cargando Data"));
// Closes it, enables the form it disabled and clears the busy mark.
void WAITOFF();

// The open wait window, or nullptr.
WaitWindow *waitWindow();
// Progress of the open wait window; reports nowhere when none is open.
Progress &waitProgress();

// Progress through the wait window: begin opens it (WAITON with the text) and lets it be
// painted before the work holds the thread, end closes it (WAITOFF), the steps between move
// its bar. A window still open when the object goes (work that left early) is closed.
class WaitOnProgress final : public Progress {
public:
    ~WaitOnProgress() override;
    void begin(const QString &text, int total) override;
    void advance(int done) override { waitProgress().advance(done); }
    void setText(const QString &text) override { waitProgress().setText(text); }
    void end() override;

private:
    bool m_open = false;
};

} // namespace velmor
