#include "ResultFile.h"
#include "ResultLines.h"
#include "PlantedNames.h"
#include "RecordingMessages.h"
#include "TestWorkDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmor;

TEST(ResultLines, UserNumbers)
{
    struct Case {
        const char *user;
        const char *expected;
    };
    const Case cases[] = {
        {"15", "00000015"},   {"0015", "00000015"}, {"  7", "00000007"},   {"7 ", "00000007"},
        {"0", "00000000"},    {"99999999", "99999999"}, {"000000000012", "00000012"},
        // Not the user's own number in 8 digits: no employee's code is made of it.
        {"123456789", "********"}, {"12AB", "********"}, {"12A", "********"}, {"ABC", "********"},
        {"", "********"},     {"1 2", "********"},  {"-5", "********"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(userNumber8(QString::fromLatin1(c.user)), QString::fromLatin1(c.expected)) << c.user;
}

TEST(ResultLines, PunchLineColumns)
{
    const QString line = punchLine(QStringLiteral("15"), Stamp{2024, 2, 31, 7, 5, 9}, 7);
    EXPECT_EQ(line, "00000015 - 2024-02-31 - 07:05:09 - 007");
    EXPECT_EQ(line.mid(0, 8), "00000015");
    EXPECT_EQ(line.mid(11, 10), "2024-02-31");
    EXPECT_EQ(line.mid(24, 8), "07:05:09");
}

TEST(ResultLines, PunchLineOfAUserNumberThatDoesNotFitCarriesItWhole)
{
    for (const char *user : {"123456789", "12A", "ABC"}) {
        SCOPED_TRACE(user);
        const QString expected = QStringLiteral("******** - 2024-02-29 - 07:05:09 - 007 - ") + QLatin1String(user);
        EXPECT_EQ(punchLine(QString::fromLatin1(user), Stamp{2024, 2, 29, 7, 5, 9}, 7), expected);
        ResultText text;
        text.addPunchLine(QString::fromLatin1(user), Stamp{2024, 2, 29, 7, 5, 9}, 7);
        EXPECT_EQ(text.text(), QStringLiteral("\r\n") + expected);
    }
}

TEST(ResultLines, UserLineColumnsCutAndPad)
{
    const QString line = userLine(QStringLiteral("42"), QStringLiteral("A NAME LONGER THAN TWENTY"),
                                  QStringLiteral("1234567890123456789"));
    EXPECT_EQ(line, "00000042   A NAME LONGER THAN T   123456789012345");
    EXPECT_EQ(line.mid(11, 20), "A NAME LONGER THAN T");
    EXPECT_EQ(line.mid(34), "123456789012345");
    EXPECT_EQ(userLine("1", "ANA", "0"), "00000001   ANA" + QString(17, ' ') + "   0" + QString(14, ' '));
    // A name cannot break the layout.
    EXPECT_EQ(userLine("1", "A\r\nB\x1A", ""), "00000001   A  B " + QString(15, ' ') + "   " + QString(15, ' '));
}

// Where the 8 columns do not give back the terminal's own id of a user, the id follows the
// line as the terminal sent it; an id a line cannot hold is left out.
TEST(ResultLines, UserLineOfAUserNumberThatDoesNotFitCarriesItWhole)
{
    struct Case {
        const char *user;
        const char *columns;
        const char *after;
    };
    const Case cases[] = {
        {"123456789", "********", " - 123456789"}, {"12A", "********", " - 12A"},
        {" 4294967295 ", "********", " -  4294967295 "},
        // "007" and "7" are two users; "000000123" is not "123".
        {"007", "00000007", " - 007"}, {"7", "00000007", ""}, {"000000123", "00000123", " - 000000123"},
        {"0", "00000000", ""}, {"00000000", "00000000", " - 00000000"}, {" 7", "00000007", " -  7"},
        {"12\r3", "********", ""}, {"", "********", " - "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        const QString line = userLine(QString::fromLatin1(c.user), QStringLiteral("ANA"), QStringLiteral("77"));
        EXPECT_EQ(line, QString::fromLatin1(c.columns) + QStringLiteral("   ANA                    77             ")
                            + QString::fromLatin1(c.after));
        EXPECT_EQ(line.mid(11, 20).trimmed(), "ANA");
        EXPECT_EQ(line.mid(34, 15).trimmed(), "77");
    }
}

TEST(ResultLines, NumbersAndTerminals)
{
    EXPECT_EQ(width10(0), "         0");
    EXPECT_EQ(width10(100000), "    100000");
    EXPECT_EQ(terminal3(7), "007");
    EXPECT_EQ(terminal3(123), "123");
    EXPECT_EQ(dateText(Stamp{2024, 3, 9, 0, 0, 0}, '-', true), "09-03-2024");
    EXPECT_EQ(dateText(Stamp{2024, 3, 9, 0, 0, 0}, '/', true), "09/03/2024");
}

TEST(ResultFile, WritesTheTextAndOneEndOfFileByte)
{
    test::TestWorkDir dir;
    ASSERT_TRUE(writeResultFile(QString::fromUtf8("\r\nPEÑA")));
    QFile file(resultFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\r\nPE\xD1" "A\x1A"));
    EXPECT_EQ(readResultFile(), QString::fromUtf8("\r\nPEÑA"));

    ASSERT_TRUE(writeResultFile(QString()));
    EXPECT_EQ(QFile(resultFilePath()).size(), 1);
    EXPECT_EQ(readResultFile(), QString());
}

TEST(ResultText, LinesInTheFilesCodePage)
{
    ResultText text;
    text.reserve(3, 38);
    text.addPunchLine(QStringLiteral("0015"), Stamp{2024, 12, 31, 23, 59, 58}, 7);
    text.addPunchLine(QStringLiteral("15"), Stamp{12024, 1, 1, 0, 0, 0}, 7); // a year too wide for its column
    text.addLine(userLine(QStringLiteral("9"), QString::fromUtf8("PEÑA €"), QStringLiteral("12")));
    EXPECT_EQ(text.bytes(), QByteArray("\r\n00000015 - 2024-12-31 - 23:59:58 - 007"
                                       "\r\n00000015 - 12024-01-01 - 00:00:00 - 007"
                                       "\r\n00000009   PE\xD1" "A \x80" "                 12             "));
    EXPECT_EQ(text.text().mid(2, 38), punchLine(QStringLiteral("0015"), Stamp{2024, 12, 31, 23, 59, 58}, 7));
    EXPECT_TRUE(text.text().endsWith(QString::fromUtf8("PEÑA €                 12             ")));
    EXPECT_EQ(ResultText(QStringLiteral("NOCONEX ")).bytes(), QByteArray("NOCONEX "));
}

TEST(ResultFile, BytesReplaceTheFileWhole)
{
    test::TestWorkDir dir;
    ASSERT_TRUE(writeResultFile(QStringLiteral("an older and longer result")));
    ASSERT_TRUE(writeResultBytes(QByteArray("\r\n00000001")));
    QFile file(resultFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\r\n00000001\x1A"));
    EXPECT_EQ(QDir::current().entryList(QDir::Files), QStringList{QString::fromLatin1(kResultFileName)})
        << "nothing left beside it";
    // A file that cannot be made is said, as one that cannot be written.
    test::RecordingMessages boxes;
    EXPECT_FALSE(writeResultBytes(QByteArray("x"), dir.file("no-such-folder/data.vel")));
    ASSERT_EQ(boxes.count("stop"), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "No se pudo escribir el archivo " + dir.file("no-such-folder/data.vel")
                                         + ": la carpeta no existe");
}

// The lines of a result file read in pieces are those of the whole text split at CR LF,
// wherever a CR LF falls against the pieces, also read again from where a line starts, and
// from the file as it was when opened.
TEST(ResultFile, LinesReadInPiecesAreThoseOfTheWholeText)
{
    test::TestWorkDir dir;
    const QString tail = QString::fromUtf8("\r\nPEÑA\rA\nB\r\n\r\n00000001 - 2024-12-31 - 23:59:58 - 007\r\n");
    for (const qsizetype firstLine : {0, 10, 65533, 65534, 65535, 65536, 65537, 131071}) {
        const QString text = QString(firstLine, u'x') + tail + QString(70000, u'y');
        ASSERT_TRUE(writeResultFile(text));
        const auto file = ResultFileText::open();
        ASSERT_TRUE(file);
        ASSERT_TRUE(QFile::remove(resultFilePath()));
        EXPECT_EQ(file->size(), text.size());
        EXPECT_EQ(file->lineBreaks(), text.count(QStringLiteral("\r\n")));

        const QStringList expected = text.split(QStringLiteral("\r\n"));
        QStringList read;
        QList<qint64> starts;
        ResultLines lines(*file);
        QStringView line;
        for (qint64 at = lines.position(); lines.next(line); at = lines.position()) {
            read << line.toString();
            starts << at;
        }
        EXPECT_FALSE(lines.failed());
        EXPECT_EQ(read, expected) << firstLine;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            ResultLines again(*file, starts[i]);
            ASSERT_TRUE(again.next(line));
            EXPECT_EQ(line.toString(), expected[i]) << firstLine << " line " << i;
        }
        const ResultStringText whole(text);
        ResultLines inMemory(whole);
        read.clear();
        while (inMemory.next(line))
            read << line.toString();
        EXPECT_EQ(read, expected) << firstLine;
    }
}

// A line that runs over many pieces is searched once, not again from its start with each
// piece: reading is linear in the file. A file with LF or CR alone at its line ends is one
// long line of CR LF lines.
TEST(ResultFile, ALineOverManyPiecesIsReadInTimeLinearInItsLength)
{
    test::TestWorkDir dir;
    constexpr qsizetype kLong = 4 * 1024 * 1024;
    for (const char *end : {"\n", "\r"}) {
        SCOPED_TRACE(end == QLatin1String("\n") ? "LF" : "CR");
        QString text = QStringLiteral("\r\n");
        const QString line = QStringLiteral("00000015 - 2024-12-31 - 23:59:58 - 007") + QLatin1String(end);
        while (text.size() < kLong)
            text += line;
        text += QStringLiteral("\r\nlast");
        ASSERT_TRUE(writeResultFile(text));
        const auto file = ResultFileText::open();
        ASSERT_TRUE(file);
        QElapsedTimer clock;
        clock.start();
        ResultLines lines(*file, 0, 256);
        QStringView read;
        QStringList got;
        while (lines.next(read))
            got << (read.size() > 8 ? QString::number(read.size()) : read.toString());
        EXPECT_FALSE(lines.failed());
        EXPECT_EQ(got, (QStringList{QString(), QString::number(text.size() - 8), QStringLiteral("last")}));
        EXPECT_LT(clock.elapsed(), 5000) << "well under a second, not minutes";
    }
}

// A text that goes into its file as it is built gives the file the whole text would, and a
// text dropped before it is finished leaves no file.
TEST(ResultText, WrittenAlongGivesTheFileOfTheWholeText)
{
    test::TestWorkDir dir;
    ResultText whole, along;
    along.writeAlong(resultFilePath());
    along.reserve(20000, 38);
    for (ResultText *text : {&whole, &along})
        for (int i = 0; i < 20000; ++i) {
            text->addPunchLine(QString::number(i), Stamp{2024, 12, 31, 23, 59, i % 60}, 7);
            if (i % 5000 == 0)
                text->addLine(userLine(QStringLiteral("123456789"), QString::fromUtf8("PEÑA"), QStringLiteral("1")));
        }
    EXPECT_FALSE(QFile::exists(resultFilePath())) << "the file appears only whole";
    ASSERT_TRUE(along.finish());
    QFile file(resultFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), whole.bytes() + QByteArray(1, kEndOfFile));
    EXPECT_EQ(QDir::current().entryList(QDir::Files), QStringList{QString::fromLatin1(kResultFileName)});

    ASSERT_TRUE(QFile::remove(resultFilePath()));
    {
        ResultText dropped;
        dropped.writeAlong(resultFilePath());
        for (int i = 0; i < 20000; ++i)
            dropped.addPunchLine(QString::number(i), Stamp{2024, 12, 31, 23, 59, 0}, 7);
    }
    EXPECT_TRUE(QDir::current().entryList(QDir::Files).isEmpty());
}

// Another user who could write in the folder planted a link or a FIFO as "data.vel": the
// result is not written through it, nothing appears where it points, the program does not
// wait on it, and the message says why. A name planted where the part would go is passed
// by: the part has a name of its own.
TEST(ResultFile, APlantedResultFileIsRefusedAndAPlantedPartIsPassedBy)
{
    test::TestWorkDir dir;
    QTemporaryDir elsewhere;
    for (const test::Plant kind : {test::Plant::LinkToOwnFile, test::Plant::DanglingLink, test::Plant::Fifo}) {
        SCOPED_TRACE(test::plantName(kind));
        test::RecordingMessages boxes;
        {
            test::PlantedName planted(resultFilePath(), kind, elsewhere.path());
            ASSERT_TRUE(planted.planted());
            const QStringList elsewhereBefore =
                QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            QElapsedTimer clock;
            clock.start();
            EXPECT_FALSE(writeResultBytes(QByteArray(100000, '7')));
            EXPECT_LT(clock.elapsed(), 2000);
            EXPECT_EQ(planted.misuse(), QString());
            ASSERT_EQ(boxes.count("stop"), 1);
            EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("No se pudo escribir el archivo ") + resultFilePath()));
            EXPECT_TRUE(boxes.has(QStringLiteral("enlace")) || boxes.has(QStringLiteral("FIFO")))
                << boxes.boxes()[0].text.toStdString();
            EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      QStringList{QString::fromLatin1(kResultFileName)});
            EXPECT_FALSE(ResultFileText::open()) << "nor read through it";
            EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      elsewhereBefore);
        }
        {
            const QString part = resultFilePath() + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
            test::PlantedName planted(part, kind, elsewhere.path());
            const mode_t before = ::umask(0);
            const bool written = writeResultBytes(QByteArray("\r\n00000001"));
            ::umask(before);
            EXPECT_TRUE(written);
            EXPECT_EQ(planted.misuse(), QString());
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(resultFilePath()).constData(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, mode_t(0600)) << "punches are the operator's alone";
            ASSERT_TRUE(QFile::remove(resultFilePath()));
        }
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    }
}

// A program that ends on a signal while it writes its result leaves nothing of it behind:
// its handler removes the part it was writing.
TEST(ResultFile, AProgramEndedOnASignalLeavesNoPart)
{
    test::TestWorkDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGTERM, [](int) {
            removeResultPartNow();
            _exit(3);
        });
        ResultFileWriter writer;
        writer.write(QByteArray(4096, '1'));
        const char one = 1;
        (void)!::write(ready[1], &one, 1);
        for (;;)
            ::pause();
    }
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden).size(), 1) << "the part, while it is written";
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList());
}
