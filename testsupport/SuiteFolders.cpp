/*
 * Makes one temporary root with private subfolders, points four XDG variables at them and moves
 * the process into the work folder. The constructor stops at the first failure with a line on
 * stderr and leaves m_ready false, so ready() has to be asked before the folders are relied on.
 */
#include "SuiteFolders.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace velmor::test {

namespace {
// The folder `name` under `root`, the user's alone (the runtime folder must be).
bool madePrivate(const QDir &root, const char *name)
{
    const QString path = root.filePath(QString::fromLatin1(name));
    if (QDir().mkpath(path)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return true;
    std::fprintf(stderr, "The suite's folder %s could not be made.\n", qPrintable(path));
    return false;
}
} // namespace

SuiteFolders::SuiteFolders()
    : m_root(QDir::temp().filePath(QStringLiteral("velmor-suite-XXXXXX"))), m_previousFolder(QDir::currentPath())
{
    if (!m_root.isValid()) {
        std::fprintf(stderr, "The suite's own folders could not be made: %s\n", qPrintable(m_root.errorString()));
        return;
    }
    const QDir root(m_root.path());
    static constexpr struct {
        const char *variable;
        const char *folder;
    } kFolders[] = {
        {"XDG_RUNTIME_DIR", "run"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
    };
    for (const auto &f : kFolders) {
        if (!madePrivate(root, f.folder))
            return;
        // Changes the environment of the whole process, which programs started later inherit.
        qputenv(f.variable, QFile::encodeName(root.filePath(QString::fromLatin1(f.folder))));
    }
    if (!madePrivate(root, "work"))
        return;
    if (!QDir::setCurrent(root.filePath(QStringLiteral("work")))) {
        std::fprintf(stderr, "The suite could not change into its working folder %s.\n", qPrintable(root.filePath(QStringLiteral("work"))));
        return;
    }
    m_ready = true;
}

SuiteFolders::~SuiteFolders()
{
    // Members are destroyed after this body, so the process has left the work folder by the time
    // m_root removes it.
    QDir::setCurrent(m_previousFolder);
}

} // namespace velmor::test
