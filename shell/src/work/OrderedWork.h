#pragma once
// Work items 0..count-1 computed on worker threads and handed to one consumer in item
// order. The workers run at most `ahead` items past the one the consumer takes, so the
// consumer (a writer) overlaps its own work with theirs without all results piling up in
// memory. With no worker threads every item is computed by `take()` itself, on the
// consumer's thread, one at a time.
//
// `compute` runs on the workers at the same time for different items: it must only read
// what it shares with the others (Qt's implicitly shared values may be copied freely).

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velmor {

template <typename Result>
class OrderedWork {
public:
    using Compute = std::function<Result(std::size_t item)>;

    OrderedWork(std::size_t count, Compute compute, int threads, std::size_t ahead)
        : m_compute(std::move(compute)), m_results(count), m_ahead(ahead > 0 ? ahead : 1)
    {
        for (int i = 0; i < threads && std::size_t(i) < count; ++i)
            m_workers.emplace_back([this] { work(); });
    }

    ~OrderedWork()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_room.notify_all();
        for (std::thread &t : m_workers)
            t.join();
    }

    OrderedWork(const OrderedWork &) = delete;
    OrderedWork &operator=(const OrderedWork &) = delete;

    std::size_t size() const { return m_results.size(); }

    // The result of `item`, waiting for it; the items are taken once each, in order.
    Result take(std::size_t item)
    {
        if (m_workers.empty())
            return m_compute(item);
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_results[item].has_value(); });
        Result r = std::move(*m_results[item]);
        m_results[item].reset();
        m_taken = item + 1;
        lock.unlock();
        m_room.notify_all();
        return r;
    }

private:
    void work()
    {
        for (;;) {
            std::size_t item;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [&] { return m_stopping || m_next >= m_results.size() || m_next < m_taken + m_ahead; });
                if (m_stopping || m_next >= m_results.size())
                    return;
                item = m_next++;
            }
            Result r = m_compute(item);
            {
                std::lock_guard lock(m_mutex);
                m_results[item] = std::move(r);
            }
            m_ready.notify_all();
        }
    }

    Compute m_compute;
    std::mutex m_mutex;
    std::condition_variable m_ready; // a result arrived
    std::condition_variable m_room;  // the consumer took one (or the work stops)
    std::vector<std::optional<Result>> m_results;
    std::size_t m_ahead;
    std::size_t m_next = 0;  // the next item to give a worker
    std::size_t m_taken = 0; // items the consumer has taken
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace velmor
