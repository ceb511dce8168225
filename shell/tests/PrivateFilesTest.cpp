// The files that hold the installation's secrets (velmor.ini) and the database's keys
// (Conexvelf.da2) are readable by their owner only, from the moment they exist: written
// by the set-up tool and by the program under a umask that lets everyone read, and watched
// with inotify for a change of mode after anything was written into them.

#include "app/InstallationFiles.h"
#include "app/ProgramProfile.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"
#include "PlantedNames.h"
#include "db/ConnectionFile.h"
#include "forms/TFrmConectaBD.h"
#include "mainwindow/VelmorProgram.h"
#include "security/SecuritySettings.h"
#include "RecordingMessages.h"
#include "TestWorkDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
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

// Another user who could write in the installation folder planted a link (to a file the
// operator owns, or to nothing) or a FIFO under a name the set-up or the program writes:
// no target is touched, no file appears elsewhere, nothing waits, and the step says why.
TEST(PrivateFiles, ANamePlantedByAnotherUserIsNeitherFollowedNorWaitedOn)
{
    test::TestWorkDir work;
    QTemporaryDir elsewhere;
    setCurrentProgram(ProgramKind::Main);
    const QString ini = work.file(QString::fromLatin1(kSettingsFileName));
    const QString connection = work.file(QString::fromLatin1(kConnectionFileName));
    struct Step {
        const char *name;      // the name planted
        bool needsSettings;    // a working velmor.ini beside it
        std::function<QString()> run; // what the step said; empty when it went through
    };
    const auto setup = [&](const QStringList &arguments) {
        const SetupRun run = velmorsetup(arguments);
        return run.exitCode == 0 ? QString() : run.errors;
    };
    const Step steps[] = {
        {kSettingsFileName, false, [&] { return setup({QStringLiteral("init-settings"), work.path()}); }},
        {kSettingsFileName, false,
         [&] {
             QString why;
             return loadSecuritySettings(ini, &why) ? QString() : why;
         }},
        {kConnectionFileName, true,
         [&] { return setup(QStringList{QStringLiteral("write-connection"), work.path()} + kWriteConnection); }},
        {kConnectionFileName, true,
         [&] {
             QString why;
             return writeConnectionFile(connection, {"velmor", "10.0.0.9", "u", "p", "3306", "mysql", "1000", "lan"}, &why)
                        ? QString()
                        : why;
         }},
        {"velmorerr.log", false,
         [&] {
             test::RecordingMessages boxes;
             ErrorLog().mErrorLog(QStringLiteral("prueba"), QStringLiteral("fallo de prueba"));
             return boxes.boxes().isEmpty() ? QString() : boxes.boxes().last().text;
         }},
        {"velnremote.log", false,
         [&] {
             UnattendedMessageService log(work.file(QStringLiteral("velnremote.log")));
             ::fflush(stderr);
             const int saved = ::dup(2);
             QTemporaryFile said;
             said.open();
             ::dup2(said.handle(), 2);
             log.info(QStringLiteral("Aviso"), QStringLiteral("una linea"));
             ::fflush(stderr);
             ::dup2(saved, 2);
             ::close(saved);
             said.seek(0);
             const QString text = QString::fromLocal8Bit(said.readAll());
             return text.contains(QLatin1String("No se pudo escribir")) ? text : QString();
         }},
    };
    for (const Step &step : steps)
        for (const test::Plant kind : {test::Plant::LinkToOwnFile, test::Plant::DanglingLink, test::Plant::Fifo}) {
            const std::string label = std::string(step.name) + " under a " + test::plantName(kind);
            for (const QString &name : QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
                QFile::remove(work.file(name));
            if (step.needsSettings) {
                ASSERT_TRUE(ensureSecuritySettings(ini)) << label;
            }
            const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            test::PlantedName planted(work.file(QString::fromLatin1(step.name)), kind, elsewhere.path());
            ASSERT_TRUE(planted.planted()) << label;
            const QStringList elsewhereBefore =
                QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            QElapsedTimer clock;
            clock.start();
            const QString said = step.run();
            EXPECT_LT(clock.elapsed(), 5000) << label;
            EXPECT_TRUE(said.contains(QLatin1String("enlace")) || said.contains(QLatin1String("FIFO")))
                << label << ": " << said.toStdString();
            EXPECT_EQ(planted.misuse(), QString()) << label;
            EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      elsewhereBefore)
                << label;
            QStringList after = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            after.removeAll(QString::fromLatin1(step.name));
            after.removeAll(QStringLiteral("velmor.ini.lock")); // the settings' own lock
            QStringList expected = before;
            expected.removeAll(QStringLiteral("velmor.ini.lock"));
            EXPECT_EQ(after, expected) << label << ": nothing made beside it";
        }
}

// Under an open umask, what the set-up and the program make in the installation folder is
// writable by its owner only, and what holds settings, the catalogue or punches is read by
// its owner only.
TEST(PrivateFiles, UnderAnOpenUmaskNothingMadeIsOpenToOthers)
{
    OpenUmask open;
    test::TestWorkDir work;
    setCurrentProgram(ProgramKind::Main);
    ASSERT_EQ(velmorsetup({QStringLiteral("init-settings"), work.path()}).exitCode, 0);
    ASSERT_EQ(velmorsetup(QStringList{QStringLiteral("write-connection"), work.path()} + kWriteConnection).exitCode, 0);
    {
        test::RecordingMessages boxes;
        ErrorLog().mErrorLog(QStringLiteral("prueba"), QStringLiteral("fallo de prueba"));
        UnattendedMessageService(work.file(QStringLiteral("velnremote.log"))).info(QStringLiteral("Aviso"), QStringLiteral("x"));
        QString why;
        ASSERT_TRUE(prepareOwnFolder(QStringLiteral("reportes"), &why)) << why.toStdString();
    }
    const QDir dir(work.path());
    const QStringList made = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(made, (QStringList{kConnectionFileName, "reportes", kSettingsFileName, "velmorerr.log", "velnremote.log"}));
    for (const QString &name : made)
        EXPECT_EQ(modeOf(dir.filePath(name)) & 0077, mode_t(0)) << name.toStdString();
}

// The set-up script's installation step under umask 0, with build outputs and an
// installation folder everyone may write (the database step left out): nothing it leaves
// is writable by others, and the settings, the connection file, the catalogues and the
// database password are read by their owner only.
TEST(PrivateFiles, TheSetUpScriptUnderAnOpenUmaskLeavesNothingOpenToOthers)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString bin = dir.filePath(QStringLiteral("build/bin"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(dir.filePath(QStringLiteral("local"))));
    const QString builtBin = QFileInfo(QStringLiteral(VELMOR_CATALOGUE_PATH)).absolutePath();
    // The tools as links (their libraries stay beside them); the data copied, open to all.
    for (const QString &tool : {QStringLiteral(VELMORSETUP_PATH), QStringLiteral(VELMOR_CATALOGUE_PATH)})
        ASSERT_TRUE(QFile::link(tool, QDir(bin).filePath(QFileInfo(tool).fileName())));
    ASSERT_TRUE(QFile::link(QDir(builtBin).filePath(QStringLiteral("catalogue")), QDir(bin).filePath(QStringLiteral("catalogue"))));
    ASSERT_TRUE(QFile::copy(QDir(builtBin).filePath(QStringLiteral("velmohlp.sas")), QDir(bin).filePath(QStringLiteral("velmohlp.sas"))));
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(bin).filePath(QStringLiteral("velmohlp.sas"))).constData(), 0666), 0);
    const QString install = dir.filePath(QStringLiteral("install"));
    ASSERT_EQ(::mkdir(QFile::encodeName(install).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(install).constData(), 0777), 0);

    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    setup.setProcessEnvironment(env);
    const QString script = QStringLiteral(
        "umask 0; source '%1/scripts/lib/common.sh'; source '%1/scripts/lib/install.sh'; "
        "velmor_db_root() { cat >/dev/null; }; VELMOR_LOCAL='%2'; VELMOR_DB_PORT=1; "
        "velmor_prepare_install '%3' '%4' && test \"$(umask)\" = 0000")
                               .arg(QStringLiteral(VELMOR_SOURCE_DIR), dir.filePath(QStringLiteral("local")),
                                    dir.filePath(QStringLiteral("build")), install);
    setup.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(setup.waitForFinished(120000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
    EXPECT_TRUE(setup.readAllStandardError().contains("was writable by other users"));

    QStringList walked;
    const std::function<void(const QString &)> walk = [&](const QString &folder) {
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (entry.isSymLink())
                continue;
            walked << entry.fileName();
            EXPECT_EQ(modeOf(entry.filePath()) & 0022, mode_t(0)) << entry.filePath().toStdString();
            if (entry.isDir())
                walk(entry.filePath());
        }
    };
    EXPECT_EQ(modeOf(install) & 0022, mode_t(0));
    walk(install);
    walk(dir.filePath(QStringLiteral("local")));
    for (const char *name : {kSettingsFileName, kConnectionFileName, "velmor.re4", "velmor.re5", "velmor-db-password"}) {
        EXPECT_TRUE(walked.contains(QString::fromLatin1(name))) << name;
        const QString path = QString::fromLatin1(name) == QLatin1String("velmor-db-password")
                                 ? dir.filePath(QStringLiteral("local/velmor-db-password"))
                                 : QDir(install).filePath(QString::fromLatin1(name));
        EXPECT_EQ(modeOf(path) & 0077, mode_t(0)) << name;
    }
    EXPECT_EQ(modeOf(QDir(install).filePath(QStringLiteral("reportes"))), mode_t(0700));
}
