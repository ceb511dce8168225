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
    EXPECT_TRUE(why.contains("no existe"));

    struct Case { const char *key; const char *value; const char *reason; };
    const Case cases[] = {
        {"clave", "short", "clave del programa"},
        {"constante", "not-a-number", "constante de mezcla"},
        {"claveantigua", "toolong", "archivos anteriores"},
        {"clavemaestra", "", "operador maestro"},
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

// The master operator code must be one the sign-in can take as typed and the operator
// table can store: the check names the setting when it is not.
TEST(SecuritySettings, MasterCodesTheSignInCannotTakeAreRefused)
{
    test::TestWorkDir dir;
    const QString ini = dir.file("velmor.ini");
    struct Case {
        QString code;
        bool usable;
    };
    const Case cases[] = {
        {QStringLiteral("MASTER"), true},
        {QStringLiteral("ABCDEFGHIJKLM"), true},            // as long as the sign-in field
        {QStringLiteral("ÑANDÚ"), true},                     // capitals of the code page
        {QStringLiteral("master"), false},                   // typed letters become capitals
        {QStringLiteral("Master"), false},
        {QStringLiteral("ABCDEFGHIJKLMN"), false},           // longer than the field
        {QStringLiteral("ABCDEFGHIJKLMNOPQ"), false},        // longer than the stored code
        {QStringLiteral("ŁUK"), false},                      // not in the code page
        {QStringLiteral("AD\tMIN"), false},                 // the sign-in field takes no tab
        {QStringLiteral("ADMIN\t"), true},                  // blanks at the ends are not typed
    };
    for (const Case &c : cases) {
        QFile::remove(ini);
        ASSERT_TRUE(ensureSecuritySettings(ini));
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("seguridad/operadormaestro"), c.code);
        }
        QString why;
        const auto settings = loadSecuritySettings(ini, &why);
        EXPECT_EQ(settings.has_value(), c.usable) << c.code.toStdString() << ": " << why.toStdString();
        if (!c.usable) {
            // The reason stands in the Spanish box of the programs' start.
            EXPECT_TRUE(why.contains(QLatin1String("operadormaestro: el codigo del operador maestro"))) << why.toStdString();
        }
    }
}
