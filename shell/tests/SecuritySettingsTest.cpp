#include "security/SecuritySettings.h"
#include "TestWorkDir.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using namespace velmor;

TEST(SecuritySettings, WrittenOnceAndNeverReplaced)
{
    test::TestWorkDir dir;
    const QString ini = dir.file("velmor.ini");
    QString why;
    const auto first = ensureSecuritySettings(ini, &why);
    ASSERT_TRUE(first) << why.toStdString();
    EXPECT_TRUE(first->problem().isEmpty());
    EXPECT_EQ(first->programKey.size(), 16);
    const auto second = ensureSecuritySettings(ini, &why);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->programKey, first->programKey);
    EXPECT_EQ(second->mixConstant, first->mixConstant);
    EXPECT_EQ(second->masterPassword, first->masterPassword);
    EXPECT_NE(generateSecuritySettings().programKey, first->programKey);
}

TEST(SecuritySettings, UnusableFilesAreRefusedWithAReason)
{
    test::TestWorkDir dir;
    const QString ini = dir.file("velmor.ini");
    QString why;
    EXPECT_FALSE(loadSecuritySettings(ini, &why));
    EXPECT_TRUE(why.contains("missing"));

    struct Case { const char *key; const char *value; const char *reason; };
    const Case cases[] = {
        {"clave", "short", "program key"},
        {"constante", "not-a-number", "mixing constant"},
        {"claveantigua", "toolong", "older files"},
        {"clavemaestra", "", "master"},
    };
    for (const Case &c : cases) {
        QFile::remove(ini);
        ASSERT_TRUE(ensureSecuritySettings(ini));
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("seguridad/%1").arg(c.key), QString::fromLatin1(c.value));
        }
        why.clear();
        EXPECT_FALSE(loadSecuritySettings(ini, &why)) << c.key;
        EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
        // A broken file is reported, not silently replaced by new keys.
        EXPECT_FALSE(ensureSecuritySettings(ini)) << c.key;
    }
}
