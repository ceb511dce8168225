#pragma once
// Statements run on a connection of their own, on a thread of their own, while the
// window thread goes on: a bulk run reads its next rows or writes a second table there
// during its own writes. The connection is made like the one of `like` (same connection
// file, same read time-out, same keeping of a connection after a refusal), on the thread, when the first job needs it. Jobs run one
// after the other in the order given; a job's failures are recorded in the error table
// but show no box there: they come back with its result, for the window thread to show.

#include "db/TModulo.h"
#include "log/ErrorLog.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace velmor {

// What a job gave, with the failures its statements recorded.
template <typename Value>
struct DatabaseJobResult {
    Value value{};
    int failures = 0;
    QString message;      // the box the last failure would have shown
    bool connectionLost = false; // the last statement of the job lost the server
    bool refusesEveryRow = false; // its last failure will repeat for every row (TModulo::refusesEveryRow)
    bool mayTryAgain = false;     // its last failure may pass when tried again (TModulo::mayTryAgain)
    int errorNumber = 0;          // the server's number of its last failure (TModulo::lastErrorNumber)
    // Shows that box on the calling (window) thread; false when nothing failed.
    bool showFailure() const;
};

class DatabaseThread {
public:
    explicit DatabaseThread(const TModulo &like);
    // Runs the jobs still waiting, then closes the connection and ends the thread.
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread &) = delete;
    DatabaseThread &operator=(const DatabaseThread &) = delete;

    // `job(TModulo &)` runs on the thread; its value comes back through the future.
    template <typename Job>
    auto run(Job job) -> std::future<DatabaseJobResult<std::invoke_result_t<Job, TModulo &>>>
    {
        using Value = std::invoke_result_t<Job, TModulo &>;
        auto task = std::make_shared<std::packaged_task<DatabaseJobResult<Value>(TModulo &)>>(
            [job = std::move(job)](TModulo &db) mutable {
                DatabaseJobResult<Value> r;
                ErrorBoxBatch quiet;
                r.value = job(db);
                r.failures = quiet.failures();
                r.message = quiet.lastMessage();
                r.connectionLost = db.connectionLost();
                r.refusesEveryRow = db.refusesEveryRow();
                r.mayTryAgain = db.mayTryAgain();
                r.errorNumber = db.lastErrorNumber();
                return r;
            });
        auto result = task->get_future();
        post([task](TModulo &db) { (*task)(db); });
        return result;
    }

private:
    void post(std::function<void(TModulo &)> job);
    void work(QString folder, int readTimeout, bool keepOnRefusal);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(TModulo &)>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

bool showDatabaseFailure(int failures, const QString &message);

template <typename Value>
bool DatabaseJobResult<Value>::showFailure() const
{
    return showDatabaseFailure(failures, message);
}

} // namespace velmor
