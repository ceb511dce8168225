/*
 * A Deadline fixes its end on the steady clock when it is built, so a later change of the system
 * time cannot stretch or cut short a wait.
 */
#pragma once
// Monotonic time limits for the link's waits.

#include <chrono>
#include <thread>

namespace vemlink {

class Deadline {
public:
    explicit Deadline(int limitMs)
        : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs < 0 ? 0 : limitMs))
    {
    }
    // Milliseconds left, rounded up, 0 when passed.
    int remainingMs() const
    {
        const auto left = m_end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return 0;
        // Rounding up turns a rest of 0.3 ms into 1, so 0 is returned only when the limit has
        // passed.
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    bool passed() const { return std::chrono::steady_clock::now() >= m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

inline void pauseMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace vemlink
