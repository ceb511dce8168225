// Files no other user can redirect or read: under each kind of name another user can plant
// (a link to the operator's file, a link to nothing, a FIFO) every way of writing, reading
// or making private refuses with the reason, touches nothing, makes nothing elsewhere and
// does not wait; under umask 0 what is made is the operator's alone.

#include "FileWrite.h"
#include "PlantedNames.h"
#include "PrivateFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmor;
using velmor::test::Plant;
using velmor::test::PlantedName;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

class OpenUmask {
public:
    OpenUmask() : m_previous(::umask(0)) {}
    ~OpenUmask() { ::umask(m_previous); }
    OpenUmask(const OpenUmask &) = delete;
    OpenUmask &operator=(const OpenUmask &) = delete;

private:
    mode_t m_previous;
};

struct Step {
    const char *what;
    // False with the reason when it refused.
    std::function<bool(const QString &path, QString *why)> run;
};

const Step kSteps[] = {
    {"writeFileWhole", [](const QString &p, QString *why) { return writeFileWhole(p, QByteArray(200000, 'x'), why); }},
    {"appendToFile", [](const QString &p, QString *why) { return appendToFile(p, "una linea\n", why); }},
    {"FileReplacement",
     [](const QString &p, QString *why) {
         FileReplacement file(p, FileAccess::OwnerOnly, FileReplacement::Flush::NotForced);
         const bool done = file.write(QByteArray(100000, 'y')) && file.commit();
         *why = file.error();
         return done;
     }},
    {"readRegularFile", [](const QString &p, QString *why) { return readRegularFile(p, why).has_value(); }},
    {"makeFilePrivate", [](const QString &p, QString *why) { return makeFilePrivate(p, nullptr, why); }},
    {"makePrivateFolder", [](const QString &p, QString *why) { return makePrivateFolder(p, FileAccess::OwnerOnly, nullptr, why); }},
};

} // namespace

TEST(PrivateFile, APlantedNameIsRefusedWithTheReasonAndNothingGoesThroughIt)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("velmorep.sas"));
    for (const Step &step : kSteps)
        for (const Plant kind : {Plant::LinkToOwnFile, Plant::DanglingLink, Plant::Fifo}) {
            const std::string label = std::string(step.what) + " over a " + test::plantName(kind);
            PlantedName planted(path, kind, elsewhere.path());
            ASSERT_TRUE(planted.planted()) << label;
            const QStringList before = QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            QString why;
            QElapsedTimer clock;
            clock.start();
            EXPECT_FALSE(step.run(path, &why)) << label;
            EXPECT_LT(clock.elapsed(), 2000) << label;
            EXPECT_TRUE(why.contains(QLatin1String("enlace")) || why.contains(QLatin1String("FIFO")))
                << label << ": " << why.toStdString();
            EXPECT_EQ(planted.misuse(), QString()) << label;
            EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before)
                << label;
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      QStringList{QStringLiteral("velmorep.sas")})
                << label << ": nothing of the attempt is left";
        }
}

TEST(PrivateFile, UnderAnOpenUmaskWhatIsMadeIsTheOwnersAlone)
{
    OpenUmask open;
    QTemporaryDir folder;
    const QDir dir(folder.path());
    struct Case {
        const char *name;
        std::function<bool(const QString &)> make;
        mode_t mode;
    };
    const Case cases[] = {
        {"whole", [](const QString &p) { return writeFileWhole(p, "x"); }, 0600},
        {"whole, read by another program", [](const QString &p) { return writeFileWhole(p, "x", nullptr, FileAccess::ReadableByAll); }, 0644},
        {"whole, saved by the operator", [](const QString &p) { return writeFileWhole(p, "x", nullptr, FileAccess::Usual); }, 0666},
        {"appended", [](const QString &p) { return appendToFile(p, "x"); }, 0600},
        {"folder", [](const QString &p) { return makePrivateFolder(p); }, 0700},
        {"folder, read by others", [](const QString &p) { return makePrivateFolder(p, FileAccess::ReadableByAll); }, 0755},
        {"folders above too", [](const QString &p) { return makePrivateFolder(p + QStringLiteral("/a/b")) && modeOf(p + QStringLiteral("/a")) == 0700; }, 0700},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_TRUE(c.make(path)) << c.name;
        EXPECT_EQ(modeOf(path), c.mode) << c.name;
    }

    // What others could read or write before loses those rights, and is said for a folder.
    const QString log = dir.filePath(QStringLiteral("velmorerr.log"));
    ASSERT_TRUE(writeFileWhole(log, "antes\n", nullptr, FileAccess::Usual));
    ASSERT_EQ(modeOf(log), mode_t(0666));
    ASSERT_TRUE(appendToFile(log, "despues\n"));
    EXPECT_EQ(modeOf(log), mode_t(0600));
    QFile kept(log);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "antes\ndespues\n");

    const QString open777 = dir.filePath(QStringLiteral("reportes"));
    ASSERT_EQ(::mkdir(QFile::encodeName(open777).constData(), 0777), 0);
    QString note;
    EXPECT_TRUE(makePrivateFolder(open777, FileAccess::OwnerOnly, &note));
    EXPECT_EQ(modeOf(open777), mode_t(0755));
    EXPECT_TRUE(note.contains(QString::fromUtf8("ahora solo su dueño"))) << note.toStdString();

    const QString secrets = dir.filePath(QStringLiteral("velmor.ini"));
    ASSERT_TRUE(writeFileWhole(secrets, "[seguridad]\n", nullptr, FileAccess::Usual));
    bool changed = false;
    EXPECT_TRUE(makeFilePrivate(secrets, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(modeOf(secrets), mode_t(0600));
    EXPECT_TRUE(makeFilePrivate(secrets, &changed));
    EXPECT_FALSE(changed) << "said once";
}

TEST(PrivateFile, AReaderIsToldAReadersReason)
{
    QTemporaryDir folder;
    EXPECT_EQ(fileReadReason(ENOENT, QDir(folder.path()).filePath(QStringLiteral("Conexvelf.da2"))),
              QStringLiteral("el archivo no existe"));
    EXPECT_EQ(fileReadReason(ENOENT, QDir(folder.path()).filePath(QStringLiteral("retirada/Conexvelf.da2"))),
              QStringLiteral("la carpeta no existe"));
    QString why;
    EXPECT_FALSE(readRegularFile(QDir(folder.path()).filePath(QStringLiteral("Conexvelf.da2")), &why));
    EXPECT_EQ(why, QStringLiteral("el archivo no existe"));

    // Opened into a QFile.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("tabla.dbf"));
    ASSERT_TRUE(writeFileWhole(path, "abc"));
    QFile file(path);
    ASSERT_TRUE(openRegularFile(file, O_RDWR, &why)) << why.toStdString();
    EXPECT_EQ(file.readAll(), "abc");
}
