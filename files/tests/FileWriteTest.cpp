// Files written whole or not at all: the earlier file kept after a write that fails on a
// full device, past the file-size limit or into a missing folder, the reason in Spanish,
// and a program under a file-size limit that goes on with a failed write.

#include "FileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmor;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `body` in a child process with SIGXFSZ at its default and the file-size limit at
// `limit` bytes; the child's exit code, or 128 + the signal that ended it.
int inChildUnderSizeLimit(rlim_t limit, const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit l{};
        getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(FileWrite, AFailedWriteKeepsTheEarlierFileAndSaysWhyInSpanish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The full device itself, not a link to it: a link in its place is refused, never followed.
    const QString full = dir.filePath("lleno.txt");
    ASSERT_EQ(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
    struct Case {
        const char *what;
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {"full device", full, "no queda espacio en el disco"},
        {"missing folder", dir.filePath("retirada/logo.jpg"), "la carpeta no existe"},
        {"folder in its place", dir.path(), "el nombre es el de una carpeta"},
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_FALSE(writeFileWhole(c.path, QByteArray(4096, 'x'), &why)) << c.what;
        EXPECT_EQ(why, QString::fromUtf8(c.reason)) << c.what;
    }
    EXPECT_EQ(fileWriteFailure("a.txt", "no queda espacio en el disco"),
              "No se pudo escribir el archivo a.txt: no queda espacio en el disco");

    // Past the file-size limit, with the program's own handling of the signal: the write
    // fails, the earlier file stays whole, nothing of the attempt is left.
    const QString earlier = dir.filePath("anterior.txt");
    ASSERT_TRUE(writeFileWhole(earlier, "antes"));
    const int code = inChildUnderSizeLimit(64, [&] {
        handleFileSizeSignal();
        QString why;
        if (writeFileWhole(earlier, QByteArray(4096, 'y'), &why))
            return 1;
        if (why != QStringLiteral("el archivo supera el tamaño máximo permitido"))
            return 2;
        QString appended;
        if (appendToFile(earlier, QByteArray(4096, 'z'), &appended) || appended != why)
            return 3;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(contentOf(earlier).left(5), "antes");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2) << "the device and the earlier file";
}

TEST(FileWrite, WithoutTheProgramsHandlingTheLimitEndsTheProcess)
{
    // What every program is protected from: the default of the signal.
    QTemporaryDir dir;
    const QString path = dir.filePath("grande.bin");
    const int code = inChildUnderSizeLimit(64, [&] {
        writeFileWhole(path, QByteArray(4096, 'y'));
        return 0;
    });
    EXPECT_EQ(code, 128 + SIGXFSZ);
}

} // namespace
