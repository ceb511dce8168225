#pragma once
// One running instance per PC for the controller and the remote agent: both take the
// lock file named after their shared instance name in the user's runtime folder.

#include <QLockFile>
#include <QString>

#include <memory>

namespace velmor {

inline constexpr const char *kControllerInstanceName = "velcontroler";

class InstanceLock {
public:
    explicit InstanceLock(const QString &instanceName = QString::fromLatin1(kControllerInstanceName));
    // False while another process holds the lock (a lock left by a process that died is
    // taken over).
    bool acquire();
    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace velmor
