#pragma once
// A fresh working folder for one test: the process changes into it and back again,
// with test security settings in force.

#include "security/SecuritySettings.h"

#include <QString>
#include <QTemporaryDir>

namespace velmor::test {

// Fixed settings, so expected scrambled texts can be written in tests.
SecuritySettings testSecurity();

class TestWorkDir {
public:
    TestWorkDir();
    ~TestWorkDir();
    TestWorkDir(const TestWorkDir &) = delete;
    TestWorkDir &operator=(const TestWorkDir &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace velmor::test
