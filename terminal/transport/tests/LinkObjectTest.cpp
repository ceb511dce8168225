// The link object's settings file, its defaults and checks, the COMM Mode dialog hook
// and the naming of its lock.

#include "LinkTestSupport.h"
#include "vemlink/QWViaDev.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vemlink;

namespace {

// The fields start at -1, a value no test expects, so an output that the call leaves unwritten
// fails its comparison.
struct Reported {
    std::int32_t machine = -1, comPort = -1, baudRate = -1, netPort = -1, password = -1, timeout = -1, reserved = -1;
    char ip[256] = {};
    std::int32_t result = 0;
};

// With show at 0 the call only reads the settings out; with 1 it first offers them to the dialog
// hook. The result is the machine number, as the edited settings below show with 12.
Reported report(CQWViaDev &link, std::int32_t show = 0)
{
    Reported r;
    r.result = link.QW_ShowComPropertyDlgWindow(show, &r.machine, &r.comPort, &r.baudRate, r.ip, &r.netPort,
                                                &r.password, &r.timeout, &r.reserved);
    return r;
}

} // namespace

TEST(LinkSettings, DefaultsWithoutAFile)
{
    CQWViaDev link;
    const Reported r = report(link);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.machine, 1);
    EXPECT_EQ(r.comPort, 1);
    EXPECT_EQ(r.baudRate, 38400);
    EXPECT_EQ(r.netPort, 5005);
    EXPECT_EQ(r.password, 0);
    EXPECT_EQ(r.timeout, 5000);
    EXPECT_EQ(r.reserved, 0);
    EXPECT_STREQ(r.ip, "192.168.1.201");
    EXPECT_EQ(link.blockSize, 1024);
    EXPECT_EQ(link.callType(), kLinkSerial);
}

struct SettingsCase {
    const char *name;
    const char *file;
    std::int32_t comPort, baudRate, timeout, callType;
};

TEST(LinkSettings, ValuesOutOfRangeFallBackToTheirDefaults)
{
    // Each bad value is replaced on its own. Port 12 and rate 4800 fall back to 1 and 38400, while
    // port 10 and rate 115200 stand. Call types are checked against an upper limit only, so 7
    // stays although no link can be opened with it.
    const SettingsCase cases[] = {
        {"port and rate", "[TYPE]\nCOMMPORT=12\nBAUDRATE=4800\n", 1, 38400, 5000, 1},
        {"kept values", "[TYPE]\nCOMMPORT=10\nBAUDRATE=115200\nTIMEOUT=8000\nCALLTYPE=3\n", 10, 115200, 8000, 3},
        {"short time-out", "[type]\ntimeout=1000\n", 1, 38400, 5000, 1},
        {"call type 7 is kept", "[TYPE]\nCALLTYPE=7\n", 1, 38400, 5000, 7},
        {"call type above 100", "[TYPE]\nCALLTYPE=101\n", 1, 38400, 5000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is declared before the link, so the link is destroyed first, while the folder
        // of its settings file still exists.
        linktest::TempFolder folder;
        linktest::writeFile(folder.file("link.ini"), c.file);
        CQWViaDev link(folder.file("link.ini").c_str());
        const Reported r = report(link);
        EXPECT_EQ(r.comPort, c.comPort);
        EXPECT_EQ(r.baudRate, c.baudRate);
        EXPECT_EQ(r.timeout, c.timeout);
        EXPECT_EQ(link.callType(), c.callType);
    }
}

TEST(LinkSettings, UnknownCallTypeCannotOpen)
{
    linktest::TempFolder folder;
    linktest::writeFile(folder.file("link.ini"), "[TYPE]\nCALLTYPE=7\n");
    CQWViaDev link(folder.file("link.ini").c_str());
    // The unknown type passes the loading of the settings and is turned down only here, when a
    // port is to be opened.
    EXPECT_EQ(link.QW_OpenCommPort(0), kLinkNotOpen);
}

TEST(LinkSettings, WrittenBackInOrderAndPrivately)
{
    linktest::TempFolder folder;
    const std::string path = folder.file("link.ini");
    // Three keys of the section are given, out of the usual order, behind a foreign section. Both
    // must stay where they are, and the five missing keys are added after them with their
    // defaults.
    linktest::writeFile(path, "[OTHER]\nKEEP=yes\n[TYPE]\nDEVICEID=7\nNETPASSWORD=4321\nIPADDRESS=127.0.0.1\n");
    {
        // The inner block ends the link's life before the file is read, so whatever it writes up
        // to its destruction is included.
        CQWViaDev link(path.c_str());
        EXPECT_EQ(report(link).machine, 7);
    }
    EXPECT_EQ(linktest::readFile(path), "[OTHER]\nKEEP=yes\n[TYPE]\nDEVICEID=7\nNETPASSWORD=4321\n"
                                        "IPADDRESS=127.0.0.1\nCOMMPORT=1\nBAUDRATE=38400\nNETPORTNUM=5005\n"
                                        "TIMEOUT=5000\nCALLTYPE=1\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask strips the file type bits from the mode. The file existed before the link did, so
    // its permissions have to be narrowed on writing back, not just set at creation.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds the communication password";

    linktest::TempFolder fresh;
    const std::string newPath = fresh.file("new.ini");
    { CQWViaDev link(newPath.c_str()); }
    EXPECT_EQ(linktest::readFile(newPath), "[TYPE]\nDEVICEID=1\nCOMMPORT=1\nBAUDRATE=38400\n"
                                           "IPADDRESS=192.168.1.201\nNETPORTNUM=5005\nNETPASSWORD=0\n"
                                           "TIMEOUT=5000\nCALLTYPE=1\n");
}

TEST(LinkSettings, DialogHookEditsTheSettings)
{
    CQWViaDev link;
    EXPECT_EQ(report(link, 1).machine, 1) << "without a dialog nothing changes";
    // The hook is shared by the whole program, not tied to this link; it stays in force until the
    // last line of the test clears it, so that later tests run without a dialog.
    setCommDialogHook(
        [](CommSettings &s, void *) {
            EXPECT_EQ(s.callType, 1);
            s.machine = 12;
            s.callType = 3;
            s.timeout = 1000;
            std::strcpy(s.ipAddress, "127.0.0.2");
            return true;
        },
        nullptr);
    const Reported edited = report(link, 1);
    EXPECT_EQ(edited.result, 12);
    // The dialog's 1000 goes through the same check as a value from the file and comes back as
    // 5000.
    EXPECT_EQ(edited.timeout, 5000);
    EXPECT_STREQ(edited.ip, "127.0.0.2");
    EXPECT_EQ(link.callType(), kLinkUdp);

    // Returning false drops the edited copy: the 99 is lost and the earlier 12 stays.
    setCommDialogHook([](CommSettings &s, void *) { s.machine = 99; return false; }, nullptr);
    EXPECT_EQ(report(link, 1).machine, 12) << "closed without Set";
    setCommDialogHook(nullptr, nullptr);
}

namespace {

int lockNumber(const std::string &name)
{
    // std::stoi stops at the first character that is not a digit, so test output following the
    // name does no harm. A name without a number throws.
    return std::stoi(name.substr(name.find('-') + 1));
}

// The lock number a link object gets in a program of its own (this test program, run
// again to create one link object and print its lock's name).
int lockNumberInAnotherProgram()
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    // A forked child alone would carry on with a copy of this program's memory. Executing the test
    // binary afresh makes the lock number come from outside the process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::setenv("VEMLINK_PRINT_LOCK", "1", 1);
        ::execl("/proc/self/exe", "vemlink_link_tests", "--gtest_filter=LinkLock.PrintsItsNameWhenAsked", nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    // read returns 0 only when every write end of the pipe is closed. The parent has closed its
    // own above, so the loop ends when the child exits; with that end still open it would wait for
    // ever.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    // The child is waited for after the reading, since a child blocked on a full pipe would never
    // exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto at = text.find("lock=");
    return at == std::string::npos ? -1 : lockNumber(text.substr(at + 5));
}

} // namespace

TEST(LinkLock, PrintsItsNameWhenAsked)
{
    // The variable is set only in the child started above, so an ordinary run of the suite skips
    // this test.
    if (!std::getenv("VEMLINK_PRINT_LOCK"))
        GTEST_SKIP() << "run by LinkLock.NumbersAreSharedByEveryProgram";
    CQWViaDev link;
    std::printf("lock=%s\n", link.lockName().c_str());
    std::fflush(stdout);
}

TEST(LinkLock, NumbersAreSharedByEveryProgram)
{
    CQWViaDev first;
    CQWViaDev second;
    EXPECT_EQ(first.lockName().rfind("mutx_ONDRASIL-", 0), 0u);
    // Numbers are compared by order, not by a step of one, since any other program creating a link
    // may take numbers in between.
    EXPECT_GT(lockNumber(second.lockName()), lockNumber(first.lockName()));
    const int other = lockNumberInAnotherProgram();
    EXPECT_GT(other, lockNumber(second.lockName())) << "another program goes on from the same counter";
    CQWViaDev third;
    EXPECT_GT(lockNumber(third.lockName()), other);
    // The lock is a named semaphore any program can find while the object lives.
    sem_t *semaphore = ::sem_open(("/" + first.lockName()).c_str(), 0);
    // With flags 0 sem_open does not create anything, so success proves that the link object made
    // the semaphore. The leading slash is the form POSIX asks for in such names.
    ASSERT_NE(semaphore, SEM_FAILED);
    ::sem_close(semaphore);
}
