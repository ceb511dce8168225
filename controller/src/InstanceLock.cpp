#include "InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

namespace velmor {

InstanceLock::InstanceLock(const QString &instanceName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    m_path = QDir(folder).filePath(instanceName + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
}

bool InstanceLock::acquire()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

} // namespace velmor
