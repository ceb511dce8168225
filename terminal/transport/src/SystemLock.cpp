/*
 * Hands out link numbers from a counter in shared memory and builds a lock that orders the threads
 * of a process first and the processes second. The outermost `lock` takes the mutex and then the
 * semaphore; the last `unlock` gives them back in reverse. `m_depth` is touched only while the
 * mutex is held.
 */
#include "SystemLock.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemlink {

namespace {

std::atomic<std::uint32_t> g_processCounter{0};

// The counter word in shared memory, mapped once per process; null when unavailable.
std::uint32_t *sharedCounter()
{
    // Runs once per process, so a failure is remembered too.
    static std::uint32_t *const counter = []() -> std::uint32_t * {
        const int fd = ::shm_open(kLinkCounterName, O_RDWR | O_CREAT, 0666);
        if (fd < 0)
            return nullptr;
        ::fchmod(fd, 0666); // every user's programs share one numbering
        struct stat st {};
        // Only a too short object is extended; the added bytes are zero, so a new counter hands
        // out 1 first.
        if (::fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(sizeof(std::uint32_t)) &&
                                      ::ftruncate(fd, sizeof(std::uint32_t)) != 0)) {
            ::close(fd);
            return nullptr;
        }
        // The mapping stays valid after the descriptor is closed.
        void *mapped = ::mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return mapped == MAP_FAILED ? nullptr : static_cast<std::uint32_t *>(mapped);
    }();
    return counter;
}

std::uint32_t increment(std::atomic_ref<std::uint32_t> counter)
{
    // After 0xFFFFFFFF the sum wraps to 0, and the second step makes it 1.
    std::uint32_t n = counter.fetch_add(1) + 1;
    if (n == 0)
        n = counter.fetch_add(1) + 1;
    return n;
}

} // namespace

std::uint32_t nextLinkNumber()
{
    if (std::uint32_t *counter = sharedCounter())
        return increment(std::atomic_ref<std::uint32_t>(*counter));
    std::uint32_t n = ++g_processCounter;
    return n == 0 ? ++g_processCounter : n;
}

SystemLock::SystemLock(std::string name) : m_name(std::move(name))
{
    const std::string semaphoreName = "/" + m_name;
    // O_EXCL makes an existing name fail instead of joining it; the value 1 means free.
    sem_t *s = ::sem_open(semaphoreName.c_str(), O_CREAT | O_EXCL, 0666, 1);
    if (s == SEM_FAILED && errno == EEXIST) {
        // Left by a program that ended without closing it: numbers do not repeat while a
        // holder lives, so it is stale.
        ::sem_unlink(semaphoreName.c_str());
        s = ::sem_open(semaphoreName.c_str(), O_CREAT | O_EXCL, 0666, 1);
    }
    m_semaphore = s == SEM_FAILED ? nullptr : s;
}

SystemLock::~SystemLock()
{
    if (m_semaphore) {
        ::sem_close(static_cast<sem_t *>(m_semaphore));
        ::sem_unlink(("/" + m_name).c_str());
    }
}

bool SystemLock::lock()
{
    m_threads.lock();
    // A semaphore knows no owner, so a second wait by the holding thread would block on itself.
    if (m_depth == 0 && m_semaphore) {
        int r = 0;
        // A signal can interrupt the wait, which is then started again.
        while ((r = ::sem_wait(static_cast<sem_t *>(m_semaphore))) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            // The depth was not raised, so `unlock` must not follow a false result.
            m_threads.unlock();
            return false;
        }
    }
    ++m_depth;
    return true;
}

void SystemLock::unlock()
{
    if (--m_depth == 0 && m_semaphore)
        ::sem_post(static_cast<sem_t *>(m_semaphore));
    m_threads.unlock();
}

} // namespace vemlink
