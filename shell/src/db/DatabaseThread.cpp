/*
 * Runs queued jobs one at a time on a thread that has its own TModulo. post() adds to m_jobs under
 * m_mutex and wakes work(), which takes the front job; the destructor sets m_stopping and joins.
 */
#include "DatabaseThread.h"

#include "ui/MessageService.h"

namespace velmor {

// The settings are read from `like` here, on the caller's thread, so the new thread does not touch
// that object.
DatabaseThread::DatabaseThread(const TModulo &like)
    : m_thread([this, folder = like.folder(), timeout = like.readTimeout(), keep = like.keepsConnectionOnRefusal()] {
          work(folder, timeout, keep);
      })
{
}

DatabaseThread::~DatabaseThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DatabaseThread::post(std::function<void(TModulo &)> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void DatabaseThread::work(QString folder, int readTimeout, bool keepOnRefusal)
{
    // The connection belongs to this thread: made, used and closed here.
    TModulo db;
    db.setFolder(folder);
    db.setReadTimeout(readTimeout);
    db.setKeepConnectionOnRefusal(keepOnRefusal);
    for (;;) {
        std::function<void(TModulo &)> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            // Stopping alone does not end the loop: jobs still queued run first, and the thread
            // returns once the queue is empty.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Run with the mutex released, so post() does not wait for a long job.
        job(db);
    }
}

bool showDatabaseFailure(int failures, const QString &message)
{
    if (failures == 0)
        return false;
    msgStop(message, QStringLiteral("Importante"));
    return true;
}

} // namespace velmor
