#pragma once
// The program's shared wait window for the length of one terminal operation: the
// operation names it as it begins and closes it as it ends.

#include "dialogs/WaitWindow.h"
#include "ui/Progress.h"

namespace velmor {

class OperationWait : public Progress {
public:
    ~OperationWait() override;
    // Opens the window with the text and lets it be painted at once: the operation then
    // holds the thread until it ends.
    void begin(const QString &text, int total) override;
    void advance(int done) override { m_wait.advance(done); }
    void setText(const QString &text) override { m_wait.setText(text); }
    void end() override;

private:
    WaitOnProgress m_wait;
    bool m_open = false;
};

} // namespace velmor
