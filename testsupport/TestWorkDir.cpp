/*
 * Enters a temporary folder under fixed security settings while an object lives, then returns to
 * the folder it came from.
 */
#include "TestWorkDir.h"

#include <QDir>

namespace velmor::test {

SecuritySettings testSecurity()
{
    SecuritySettings s;
    s.programKey = QStringLiteral("Tq7-Lm2*Zx9+Wd4@");
    s.mixConstant = 0x5A3C96E1u;
    s.legacyKey = QStringLiteral("k7Qz");
    s.optionsKey = QStringLiteral("p3Wx");
    s.masterCode = QStringLiteral("MASTER");
    s.masterPassword = QStringLiteral("master-pass");
    return s;
}

TestWorkDir::TestWorkDir() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    setCurrentSecurity(testSecurity());
}

TestWorkDir::~TestWorkDir()
{
    // Leaves the folder before m_dir is destroyed, which deletes it from disk.
    QDir::setCurrent(m_previous);
}

} // namespace velmor::test
