// The files that hold the installation's secrets (velmor.ini) and the database's keys
// (Conexvelf.da2) are readable by their owner only, from the moment they exist: written
// by the set-up tool and by the program under a umask that lets everyone read, and watched
// with inotify for a change of mode after anything was written into them.

#include "app/ProgramProfile.h"
#include "db/ConnectionFile.h"
#include "forms/TFrmConectaBD.h"
#include "mainwindow/VelmorProgram.h"
#include "security/SecuritySettings.h"
#include "RecordingMessages.h"
#include "TestWorkDir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Every event of one folder, by the name of the file it concerns.
class FolderWatch {
public:
    explicit FolderWatch(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                              IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;
    bool ok() const { return m_fd >= 0; }

    // The names whose mode was changed after content had been written into them: until then
    // the file was readable with the mode it was created with, or given before the content.
    QStringList modeChangedAfterContent()
    {
        drain();
        QStringList out;
        for (auto it = m_events.cbegin(); it != m_events.cend(); ++it) {
            bool content = false;
            for (const std::uint32_t mask : it.value()) {
                if (content && (mask & IN_ATTRIB))
                    out << it.key();
                content = content || (mask & (IN_MODIFY | IN_MOVED_TO));
            }
        }
        out.removeDuplicates();
        return out;
    }

private:
    void drain()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                const QString name = e->len ? QString::fromLocal8Bit(e->name) : QString();
                // The lock file of the settings holds a process number, nothing secret.
                if (!name.endsWith(QLatin1String(".lock")))
                    m_events[name].append(e->mask);
                p += sizeof(inotify_event) + e->len;
            }
        }
    }

    int m_fd;
    QMap<QString, QList<std::uint32_t>> m_events;
};

// Lets every file the process (and its children) creates be readable by everyone, unless
// the creator asks otherwise.
class OpenUmask {
public:
    OpenUmask() : m_previous(::umask(0)) {}
    ~OpenUmask() { ::umask(m_previous); }
    OpenUmask(const OpenUmask &) = delete;
    OpenUmask &operator=(const OpenUmask &) = delete;

private:
    mode_t m_previous;
};

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

struct SetupRun {
    int exitCode = -1;
    QString errors;
};

SetupRun velmorsetup(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMOR_SETUP_PASSWORD"), QStringLiteral("clave-secreta"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMORSETUP_PATH), arguments);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

const QStringList kWriteConnection = {QStringLiteral("velmor"), QStringLiteral("127.0.0.1"), QStringLiteral("3306"),
                                      QStringLiteral("velmor")};

} // namespace

TEST(PrivateFiles, TheSetUpWritesBothFilesForTheOwnerOnlyFromTheStart)
{
    OpenUmask open;
    QTemporaryDir folder;
    FolderWatch watch(folder.path());
    ASSERT_TRUE(watch.ok());
    ASSERT_EQ(velmorsetup({QStringLiteral("init-settings"), folder.path()}).exitCode, 0);
    ASSERT_EQ(velmorsetup(QStringList{QStringLiteral("write-connection"), folder.path()} + kWriteConnection).exitCode, 0);
    // Rewritten: the same file again, as an installation that moves to another server does.
    const SetupRun again = velmorsetup(QStringList{QStringLiteral("write-connection"), folder.path()} + kWriteConnection);
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_FALSE(again.errors.contains(QLatin1String("podian leer"))) << again.errors.toStdString();

    const QDir dir(folder.path());
    for (const char *name : {kSettingsFileName, kConnectionFileName}) {
        EXPECT_EQ(modeOf(dir.filePath(QString::fromLatin1(name))), mode_t(0600)) << name;
        EXPECT_FALSE(readableByOthers(dir.filePath(QString::fromLatin1(name)))) << name;
    }
    EXPECT_EQ(watch.modeChangedAfterContent(), QStringList());
}

TEST(PrivateFiles, TheProgramWritesBothFilesForTheOwnerOnlyFromTheStart)
{
    OpenUmask open;
    test::TestWorkDir work;
    test::RecordingMessages boxes;
    setCurrentProgram(ProgramKind::Main);
    FolderWatch watch(work.path());
    ASSERT_TRUE(watch.ok());
    const QString ini = work.file(QString::fromLatin1(kSettingsFileName));
    ASSERT_TRUE(ensureSecuritySettings(ini));
    {
        // The connection form saves new settings (the server it names need not answer).
        TFrmConectaBD form;
        form.show();
        form.baseDatos->setText(QStringLiteral("velmor"));
        form.host->setText(QStringLiteral("127.0.0.1"));
        form.usuario->setText(QStringLiteral("operador"));
        form.clave->setText(QStringLiteral("clave-secreta"));
        form.puerto->setText(QStringLiteral("1"));
        form.mGuardar();
    }
    const QString connection = work.file(QString::fromLatin1(kConnectionFileName));
    ASSERT_TRUE(QFile::exists(connection));
    ASSERT_TRUE(writeConnectionFile(connection, {"velmor", "10.0.0.9", "u", "p", "3306", "mysql", "1000", "lan"}));
    for (const QString &path : {ini, connection})
        EXPECT_EQ(modeOf(path), mode_t(0600)) << path.toStdString();
    EXPECT_EQ(watch.modeChangedAfterContent(), QStringList());
}

// Files of an earlier version were readable by everyone: the program says so, and the first
// rewrite takes the right away before the new values go in.
TEST(PrivateFiles, AnExistingFileReadableByOthersIsToldAndMadePrivateOnRewrite)
{
    OpenUmask open;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    ASSERT_EQ(velmorsetup({QStringLiteral("init-settings"), folder.path()}).exitCode, 0);
    const QString connection = dir.filePath(QString::fromLatin1(kConnectionFileName));
    const QString ini = dir.filePath(QString::fromLatin1(kSettingsFileName));
    ASSERT_EQ(velmorsetup(QStringList{QStringLiteral("write-connection"), folder.path()} + kWriteConnection).exitCode, 0);
    for (const QString &path : {connection, ini})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_TRUE(readableByOthers(connection));
    EXPECT_FALSE(QString::fromLatin1(kExposedConnectionMessage).isEmpty());

    FolderWatch watch(folder.path());
    const SetupRun rewrite = velmorsetup(QStringList{QStringLiteral("write-connection"), folder.path()} + kWriteConnection);
    ASSERT_EQ(rewrite.exitCode, 0);
    EXPECT_TRUE(rewrite.errors.contains(QLatin1String("otros usuarios de este equipo podian leer"))) << rewrite.errors.toStdString();
    EXPECT_EQ(modeOf(connection), mode_t(0600));
    EXPECT_FALSE(readableByOthers(connection));
    EXPECT_EQ(watch.modeChangedAfterContent(), QStringList());

    // Settings written into an existing file that holds other sections are private too.
    ASSERT_TRUE(QFile::remove(ini));
    {
        QFile other(ini);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("[instalacion]\ncarpetaLibrerias=/opt/velmor/lib\n");
    }
    ASSERT_EQ(modeOf(ini), mode_t(0666));
    ASSERT_TRUE(ensureSecuritySettings(ini));
    EXPECT_EQ(modeOf(ini), mode_t(0600));
}

// The settings of an earlier installation (or a copy) readable by everyone: whoever opens
// them first takes the right away, and says so once.
TEST(PrivateFiles, AReadableSettingsFileIsMadePrivateWhenOpenedAndToldOnce)
{
    OpenUmask open;
    QTemporaryDir folder;
    const QString ini = QDir(folder.path()).filePath(QString::fromLatin1(kSettingsFileName));
    ASSERT_EQ(velmorsetup({QStringLiteral("init-settings"), folder.path()}).exitCode, 0);

    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
    const SetupRun setup = velmorsetup({QStringLiteral("init-settings"), folder.path()});
    ASSERT_EQ(setup.exitCode, 0);
    EXPECT_TRUE(setup.errors.contains(QLatin1String("otros usuarios de este equipo podian leer"))) << setup.errors.toStdString();
    EXPECT_EQ(modeOf(ini), mode_t(0600));
    const SetupRun again = velmorsetup({QStringLiteral("init-settings"), folder.path()});
    EXPECT_FALSE(again.errors.contains(QLatin1String("podian leer"))) << again.errors.toStdString();

    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
    test::RecordingMessages boxes;
    ASSERT_TRUE(loadInstallationSecurity(ini));
    EXPECT_EQ(modeOf(ini), mode_t(0600));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QString::fromLatin1(kSettingsMadePrivateMessage));
    ASSERT_TRUE(loadInstallationSecurity(ini));
    EXPECT_EQ(boxes.boxes().size(), 1) << "said once";
}
