/*
 * Runs a program twice in one work folder whose settings and connection files start with mode
 * 0644, then checks after each run that the log names each repair once and that both files and the
 * log have mode 0600. The second run works on the files and the log the first one left, so the two
 * share their state through that folder.
 */
#include "SettingsFilesAtStart.h"

#include "TestWorkDir.h"
#include "db/ConnectionFile.h"
#include "security/SecuritySettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmor::test {

namespace {
QString textOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened, such as a log not written yet, reads as empty text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs the program until it has told the log what it made private (on the first run),
// then gives it a little longer and ends it if it has not ended itself.
void runOnce(const QString &program, const QStringList &arguments, const TestWorkDir &work, const QString &log, bool first)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELNREMOTE_NO_WINDOW"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.file(QStringLiteral("run")));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    QElapsedTimer clock;
    clock.start();
    // If the line never comes, the wait ends after 20 seconds and the caller's checks report it.
    while (first && !textOf(log).contains(QString::fromLatin1(kConnectionMadePrivateMessage)) && clock.elapsed() < 20000)
        QThread::msleep(50);
    if (!process.waitForFinished(first ? 3000 : 2000)) {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        // Collects the process after kill(); when terminate() was enough it returns at once.
        process.waitForFinished(10000);
    }
}

} // namespace

void expectSettingsFilesMadePrivateAtStart(const QString &program, const QStringList &arguments, const QString &logName)
{
    TestWorkDir work;
    const QString ini = work.file(QString::fromLatin1(kSettingsFileName));
    const QString connection = work.file(QString::fromLatin1(kConnectionFileName));
    const auto security = ensureSecuritySettings(ini);
    ASSERT_TRUE(security);
    setCurrentSecurity(*security);
    ASSERT_TRUE(writeConnectionFile(connection, {"velmor", "127.0.0.1", "u", "p", "1", "mysql", "1000", "lan"}));
    const QString runtime = work.file(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString log = work.file(logName);
    // Done once, before the loop: the second run must find the modes the first one set.
    for (const QString &path : {ini, connection})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    for (int run = 0; run < 2; ++run) {
        runOnce(program, arguments, work, log, run == 0);
        const QString text = textOf(log);
        // The whole log is read each time, so a count of 2 in run 1 would mean that the second
        // start repeated the message.
        EXPECT_EQ(text.count(QString::fromLatin1(kSettingsMadePrivateMessage)), 1) << "run " << run << ": " << text.toStdString();
        EXPECT_EQ(text.count(QString::fromLatin1(kConnectionMadePrivateMessage)), 1) << "run " << run << ": " << text.toStdString();
        for (const QString &path : {ini, connection, log}) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
            // The mask drops the file type but keeps setuid, setgid and sticky, so the mode must
            // be exactly 0600.
            EXPECT_EQ(info.st_mode & 07777, mode_t(0600)) << path.toStdString();
        }
    }
}

} // namespace velmor::test
