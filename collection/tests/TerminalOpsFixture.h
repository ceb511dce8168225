#pragma once
// What the terminal operation tests share: the set-up the real velcontroler needs, the
// register's door terminal, the collection's report templates, the QW emulator on its
// family's port, and the forms' screenshots.

#include "FormScreenshot.h"
#include "LoopbackTerminal.h"
#include "QwTestTerminal.h"
#include "RunController.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include "ReportCatalogue.h"
#include "app/ProgramVariables.h"
#include "qwterm/Emulator.h"
#include "security/SecuritySettings.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace velmor::test {

// The controller reads the folder's security settings and connection file, and takes its
// instance lock in a runtime folder of the test's own.
class ControllerRun {
protected:
    void setUpControllerRun(const TestWorkDir &dir, const TestDatabase &db)
    {
        const auto settings = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(settings);
        setCurrentSecurity(*settings);
        db.writeConnectionFile();
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(dir.file("run"));
        QFile::setPermissions(dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.file("run").toLocal8Bit());
        options.program = QStringLiteral(VELCONTROLER_PATH);
        options.pauseMs = 50;
    }
    void tearDownControllerRun()
    {
        if (previousRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }

    QByteArray previousRuntime;
    ControllerRunOptions options;
};

// Terminal 001 "PUERTA" of the register: a ZK ZEM560 of type T at `address`.
inline void addDoorTerminal(const TestDatabase &db, const QString &address)
{
    db.exec(QStringLiteral("INSERT INTO zfreloj (zfnumero,zfnombre,zftipo,zfip,zfcom,zfmodelo) VALUES"
                           " ('001','PUERTA','T','%1','ZK','ZEM560')")
                .arg(address));
}

// The program's report list becomes the templates of the collection's catalogue whose code
// `keep` takes.
inline void loadCollectionReports(const std::function<bool(const QString &code)> &keep)
{
    globals().ADATAREP.clear();
    const auto rows = reports::readTemplateSources(QStringLiteral(COLLECTION_CATALOGUE));
    ASSERT_TRUE(rows);
    for (const reports::ReportRow &r : *rows)
        if (keep(r.code))
            globals().ADATAREP.append({r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
}

// The QW emulator as terminal `machine`, its model set up by `prepare`, on the family's fixed
// port 5005 of its own loopback address, with quick timings; its address, or nothing when it
// could not listen.
inline QString startQnEmulator(qwterm::Emulator &emulator, int machine,
                               const std::function<void(qwterm::TerminalModel &)> &prepare)
{
    qwtest::quickTimings();
    qwtest::usualTerminal(emulator, machine);
    emulator.withModel(prepare);
    return startOnLoopback([&emulator](const std::string &a) { return emulator.listenTcp(5005, a) != 0; });
}

inline void stopQnEmulator(qwterm::Emulator &emulator)
{
    emulator.stop();
    ondrasil::setDeviceTimings({});
}

// Saves the picture of `form` as it opens and expects every text of it whole.
inline void screenshot(QWidget &form, const char *name)
{
    EXPECT_THAT(saveScreenshot(form, QString::fromLatin1(name)), testing::IsEmpty()) << name;
}

} // namespace velmor::test
