#pragma once
// Long work reports its progress through this interface; the wait window and the
// progress bars of the forms implement it, and so do tests.

#include <QString>

namespace velmor {

class Progress {
public:
    virtual ~Progress() = default;
    // A new stage of `total` steps (0 when the count is unknown).
    virtual void begin(const QString &text, int total) = 0;
    virtual void advance(int done) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void end() = 0;
};

// Reports nowhere.
class NoProgress : public Progress {
public:
    void begin(const QString &, int) override {}
    void advance(int) override {}
    void setText(const QString &) override {}
    void end() override {}
};

} // namespace velmor
