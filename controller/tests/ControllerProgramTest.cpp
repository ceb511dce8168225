// Start and dispatch of the controller, with the operation replaced by a recorder.

#include "ControllerProgram.h"
#include "FingerprintAdministration.h"
#include "ForedicionHuella.h"
#include "InstanceLock.h"
#include "dialogs/WaitWindow.h"
#include "RecordingMessages.h"
#include "ResultFile.h"
#include "TestWorkDir.h"
#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "log/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Family, number, ip and name come from the caller, so a test can blank one of them. Version,
// title and operator carry a space at each end on purpose, which lets the tests see that the
// program trims them. Fields not set here keep what ControllerBlock gives them.
ControllerBlock block(const QString &family, const QString &number, const QString &ip, const QString &name)
{
    ControllerBlock b;
    b.version = QStringLiteral(" Velmor Duv - 4.0.0.13 ");
    b.title1 = QStringLiteral(" TITULO UNO ");
    b.background = QStringLiteral("fondovelmorpro");
    b.family = family;
    b.number = number;
    b.ip = ip;
    b.name = name;
    b.operatorCode = QStringLiteral(" OP1 ");
    return b;
}

// Holds what a test checks after the program object is gone. An exitCode still at -1 means that
// the finished callback never ran.
struct ProgramRun {
    int exitCode = -1;
    int runs = 0;
    std::vector<std::pair<QString, TerminalTarget>> calls;
    int fingerprintForms = 0;
    ProgramVariables values;
};

// Runs the program for `argument` on the event loop until it is done.
ProgramRun runProgram(const QString &argument, const std::function<std::optional<QString>(int call)> &operation = {})
{
    // Declared before the program because the callbacks below write into it by reference and it
    // has to outlive them.
    ProgramRun run;
    ControllerProgram program(argument);
    // The call is recorded before `operation` runs, so a call that throws is counted too. The
    // number handed over is the size after that insertion, hence 1 for the first call. Without an
    // `operation` the answer is an optional holding an empty text, which differs from an empty
    // optional, the answer for a verb that is lacking.
    program.setOperation([&](const QString &v, const TerminalTarget &t, ControllerForm &form) -> std::optional<ResultText> {
        EXPECT_NE(form.oZkem, nullptr);
        run.calls.emplace_back(v, t);
        return operation ? operation(static_cast<int>(run.calls.size())) : std::optional<QString>(QString());
    });
    // Only counts, so no form is built and nothing waits for an operator.
    program.setFingerprintForms([&](const ProgramVariables &, ControllerForm &) { ++run.fingerprintForms; });
    program.setFinished([&](int code) { run.exitCode = code; });
    program.start();
    QElapsedTimer timer;
    timer.start();
    // The 5 second limit turns a program that never ends into a failed exitCode check instead of a
    // hanging test. processEvents returns at once when nothing is pending, so the short sleep
    // keeps the loop from spinning.
    while (!program.done() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    run.runs = program.runs();
    run.values = program.variables();
    return run;
}

QString argumentFor(const QString &v, const ControllerBlock &b)
{
    // Takes the builder's result as present, so the verb and block given here have to be ones that
    // buildControllerArgument accepts.
    return *buildControllerArgument(v, b);
}

} // namespace

TEST(ControllerProgram, DispatchesTheVerbWithTheTerminal)
{
    test::TestWorkDir dir;
    test::RecordingMessages messages;
    const ProgramRun run = runProgram(argumentFor("desc", block("ZK", "007", " 127.0.0.1 ", " RELOJ 7 ")));
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_EQ(run.calls[0].first, "DESC");
    EXPECT_EQ(run.calls[0].second.number, 7);
    EXPECT_EQ(run.calls[0].second.ip, "127.0.0.1");
    EXPECT_EQ(run.calls[0].second.family, "ZK");
    EXPECT_EQ(run.calls[0].second.name, "RELOJ 7");
    EXPECT_EQ(run.values.CVERSION, "Velmor Duv - 4.0.0.13.c");
    EXPECT_EQ(run.values.CDESTITULO1, "TITULO UNO");
    EXPECT_EQ(run.values.CFONDOVELMOR, "fondovelmorpro");
    EXPECT_EQ(run.values.COPERADOR, "OP1");
    EXPECT_EQ(run.values.NNIVELACCESO, 4);
    EXPECT_TRUE(messages.boxes().isEmpty());
    // The shell's forms see the same values.
    EXPECT_EQ(globals().CVERSION, run.values.CVERSION);
    EXPECT_EQ(globals().CDESTITULO1, "TITULO UNO");
    EXPECT_EQ(globals().CFONDOVELMOR, "fondovelmorpro");
    EXPECT_EQ(globals().CTIPO, "ZK");
    EXPECT_EQ(globals().CIP, "127.0.0.1");
    EXPECT_EQ(globals().COPERADOR, "OP1");
    EXPECT_EQ(globals().NNIVELACCESO, 4);
    EXPECT_TRUE(globals().AAYUDAS.isEmpty());
}

TEST(ControllerProgram, EndsWithoutAnOperationWhenALineIsMissing)
{
    test::TestWorkDir dir;
    test::RecordingMessages messages;
    // The first two arguments carry no block at all. Each of the others blanks one required value:
    // ip, family, number, name and finally the verb. Some are empty and some only spaces, and both
    // have to count as missing.
    const QString arguments[] = {
        QString(),
        QStringLiteral("DESC"),
        argumentFor("DESC", block("ZK", "007", "", "RELOJ")),
        argumentFor("DESC", block(" ", "007", "127.0.0.1", "RELOJ")),
        argumentFor("DESC", block("ZK", "", "127.0.0.1", "RELOJ")),
        argumentFor("DESC", block("ZK", "007", "127.0.0.1", "  ")),
        argumentFor("    ", block("ZK", "007", "127.0.0.1", "RELOJ")),
    };
    for (const QString &argument : arguments) {
        const ProgramRun run = runProgram(argument);
        // A missing line is a normal end, not an error. Since exitCode starts at -1, the 0 also
        // proves that the finished callback ran.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.calls.empty()) << argument.toStdString();
    }
}

TEST(ControllerProgram, OtherVerbsReachNoOperation)
{
    test::TestWorkDir dir;
    test::RecordingMessages messages;
    for (const char *v : {"CHEQ", "MONI"}) {
        const ProgramRun run = runProgram(argumentFor(v, block("ZK", "007", "127.0.0.1", "R")), [](int) {
            return std::optional<QString>(); // as the operations answer a verb they lack
        });
        // An unknown verb also ends with 0. The absent result file is what sets it apart from a
        // verb that was carried out.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(QFile::exists(resultFilePath()));
    }
}

TEST(ControllerProgram, FingerprintVerbOpensTheFormsWithBlankTerminalLines)
{
    test::TestWorkDir dir;
    test::RecordingMessages messages;
    // All four terminal lines are blank, which ends DESC without an operation in the test above.
    // HUEL needs no terminal, so it still has to open its forms, once, and must not reach the
    // operation.
    const ProgramRun run = runProgram(argumentFor("HUEL", block(" ", " ", "  ", "   ")));
    EXPECT_EQ(run.fingerprintForms, 1);
    EXPECT_TRUE(run.calls.empty());
    EXPECT_EQ(run.values.COPERADOR, "OP1");
}

TEST(ControllerProgram, FingerprintFormsApplyTheMainProgramsAccessLevel)
{
    test::TestWorkDir dir;
    test::RecordingMessages messages;
    struct Case {
        const char *what;
        QString argument;
        int level;
    };
    // fingerprintBlock() takes no arguments, so the level and titles go in through the shared
    // variables. The copy is taken after the level is set: restoring it puts the titles back but
    // leaves the level in place.
    const auto fromMainProgram = [](int level, int titleLength = 0) {
        globals().NNIVELACCESO = level;
        const ProgramVariables before = globals();
        if (titleLength > 0)
            globals().CDESTITULO1 = globals().CDESTITULO2 = globals().CDESTITULO3 = QString(titleLength, 'T');
        const QString argument = argumentFor("HUEL", fingerprintBlock());
        globals() = before;
        return argument;
    };
    // Titles of 120 characters take the scrambled block far past 600 digits.
    ASSERT_GT(fromMainProgram(5, 120).size(), 4 + 600);
    // An empty level leaves the line out, as a block of an older main program.
    const auto withLine = [](const QString &level) {
        // Starts from the same blank terminal lines as the HUEL test, so the level line is what
        // varies between these cases.
        ControllerBlock b = block(" ", " ", "  ", "   ");
        b.accessLevel = level;
        return argumentFor("HUEL", b);
    };
    // Levels 2 to 5 have to arrive unchanged, with short and with long titles. A level that is
    // absent, out of range (0, 9) or not a number (X) falls back to 1, the side on which
    // extraction stays disabled.
    const Case cases[] = {
        {"level 2", fromMainProgram(2), 2}, {"level 4", fromMainProgram(4), 4},
        {"level 5", fromMainProgram(5), 5}, {"level 5, long titles", fromMainProgram(5, 120), 5},
        {"level 3, long titles", fromMainProgram(3, 120), 3}, {"no level", withLine(""), 1},
        {"level 0", withLine("0"), 1},      {"level 9", withLine("9"), 1},
        {"level X", withLine("X"), 1},
    };
    for (const Case &c : cases) {
        // Both start values make a callback that never runs show up: -1 matches no case, and true
        // is wrong for levels 1 and 2.
        int seenLevel = -1;
        bool extractEnabled = true;
        ControllerProgram program(c.argument);
        // The employee form is built inside the callback, with the terminal objects of the running
        // controller. It is not given the level, so the state of its button shows that the level
        // reached the shared variables as well.
        program.setFingerprintForms([&](const ProgramVariables &values, ControllerForm &form) {
            seenLevel = values.NNIVELACCESO;
            ForedicionHuella employeeForm(*form.oZkem, *form.oTQW);
            extractEnabled = employeeForm.extractButton()->isEnabled();
        });
        bool finished = false;
        program.setFinished([&](int) { finished = true; });
        program.start();
        QElapsedTimer timer;
        timer.start();
        while (!finished && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(seenLevel, c.level) << c.what;
        // Extracting and sending change stored data: the edit level, above 2.
        EXPECT_EQ(extractEnabled, c.level > 2) << c.what;
    }
}

TEST(ControllerProgram, AnUnhandledErrorRunsTheVerbAgain)
{
    test::TestWorkDir dir;
    test::RecordingMessages messages;
    // Calls 1 and 2 throw and call 3 succeeds, so three calls, three runs and exit code 0 are
    // expected. The failed runs leave their trace in Error.log.
    const ProgramRun run = runProgram(argumentFor("TARJ", block("ZK", "001", "127.0.0.1", "R")), [](int call) {
        if (call < 3)
            throw RuntimeError(QStringLiteral("lost the terminal"));
        // The recorder stands in for the operation and so writes the result file itself; the file
        // has to be there still when the program has ended.
        writeResultFile(QStringLiteral("\r\nok"));
        return std::optional<QString>(QStringLiteral("\r\nok"));
    });
    EXPECT_EQ(run.calls.size(), 3u);
    EXPECT_EQ(run.runs, 3);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(resultFilePath()));
    EXPECT_TRUE(QFile::exists(dir.file("Error.log")));
}

TEST(ControllerProgram, RerunsAreBoundedAndLeaveNoResultFile)
{
    test::TestWorkDir dir;
    test::RecordingMessages messages;
    // A plain std::runtime_error has to cause reruns just as RuntimeError does. The return type is
    // spelled out because a body that only throws would be deduced as void and would not fit the
    // operation's signature.
    const ProgramRun run = runProgram(argumentFor("DESC", block("ZK", "001", "127.0.0.1", "R")), [](int) -> std::optional<QString> {
        throw std::runtime_error("always");
    });
    // The limit includes the first run: the operation is called kMaxRuns times in all, after which
    // the program gives up with exit code 1.
    EXPECT_EQ(run.runs, ControllerProgram::kMaxRuns);
    EXPECT_EQ(run.calls.size(), std::size_t(ControllerProgram::kMaxRuns));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFile::exists(resultFilePath()));
}

TEST(InstanceLock, OneHolderAtATime)
{
    test::TestWorkDir dir;
    // The environment belongs to the whole test process, so the old value is kept and put back at
    // the end.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(dir.file("run"));
    // The XDG rules ask for a runtime directory that only its owner can access.
    QFile::setPermissions(dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir.file("run").toLocal8Bit());
    {
        // Both locks live in this inner scope so that their destruction at its end releases the
        // file. The second one is refused although it belongs to the same process.
        InstanceLock first;
        InstanceLock second;
        EXPECT_TRUE(first.path().startsWith(dir.file("run")));
        EXPECT_TRUE(first.path().endsWith("velcontroler.lock"));
        EXPECT_TRUE(first.acquire());
        EXPECT_FALSE(second.acquire());
    }
    // Succeeds only if the destructor of the first holder gave the lock up.
    InstanceLock again;
    EXPECT_TRUE(again.acquire());
    // qgetenv returns an empty array for an unset variable and for an empty one, so both are put
    // back as unset.
    if (previous.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previous);
}

TEST(OperationWait, TheSharedWaitWindowStaysOpenForTheOperation)
{
    {
        WaitOnProgress wait;
        // The text ends in a space, which the window has to drop, as the comparison below shows.
        wait.begin(QStringLiteral("Preparando test de Equipo 007 SerieZK PUERTA 10.0.0.7 "), 0);
        ASSERT_NE(waitWindow(), nullptr);
        EXPECT_TRUE(waitWindow()->isVisible());
        EXPECT_EQ(waitWindow()->text(), "Preparando test de Equipo 007 SerieZK PUERTA 10.0.0.7");
        wait.end();
        EXPECT_EQ(waitWindow(), nullptr);

        // The same object can begin again after end(). This time end() is left out, so closing the
        // window falls to the destructor at the end of the scope.
        wait.begin(QStringLiteral("Recogiendo Datos de Equipo 007"), 0);
        ASSERT_NE(waitWindow(), nullptr);
    }
    EXPECT_EQ(waitWindow(), nullptr) << "an operation that leaves early closes it too";
}
