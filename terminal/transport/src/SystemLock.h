#pragma once
// The link object's lock, shared by every process of the computer: a POSIX named
// semaphore whose number comes from a counter in POSIX shared memory, so two programs on
// one computer never get the same name ("mutx_ONDRASIL-1", "mutx_ONDRASIL-2", ...). The
// owner thread may take it again while it holds it.

#include <cstdint>
#include <mutex>
#include <string>

namespace vemlink {

// The next number of the computer-wide counter (never 0); the process's own counter when
// no shared memory can be had.
std::uint32_t nextLinkNumber();

// Name of the shared-memory object that holds the counter.
inline constexpr const char *kLinkCounterName = "/vemlink_VEMLINK";

class SystemLock {
public:
    explicit SystemLock(std::string name);
    ~SystemLock();
    SystemLock(const SystemLock &) = delete;
    SystemLock &operator=(const SystemLock &) = delete;

    const std::string &name() const { return m_name; }
    // True when the named semaphore exists; without it the lock serialises the threads of
    // this process only.
    bool shared() const { return m_semaphore != nullptr; }
    // Unlimited wait; false when the semaphore wait fails.
    bool lock();
    void unlock();

private:
    std::string m_name;
    void *m_semaphore = nullptr; // sem_t
    std::recursive_mutex m_threads;
    int m_depth = 0;
};

} // namespace vemlink
