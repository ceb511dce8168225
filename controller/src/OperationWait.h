#pragma once
// The program's shared wait window (WAITON, WAITOFF) for the length of one terminal
// operation: the operation names it as it begins and closes it as it ends.

#include "ui/Progress.h"

namespace velmor {

class OperationWait : public Progress {
public:
    ~OperationWait() override;
    // Opens the window with the text and paints it at once: the operation then holds the
    // thread until it ends.
    void begin(const QString &text, int total) override;
    void advance(int done) override;
    void setText(const QString &text) override;
    void end() override;

private:
    bool m_open = false;
};

} // namespace velmor
