#pragma once
// The small borderless window the controller shows while an operation runs.

#include "ui/Progress.h"

#include <memory>

class QLabel;

namespace velmor {

class WaitWindow : public Progress {
public:
    WaitWindow();
    ~WaitWindow() override;
    void begin(const QString &text, int total) override;
    void advance(int) override {}
    void setText(const QString &text) override;
    void end() override;

private:
    std::unique_ptr<QLabel> m_label;
};

} // namespace velmor
