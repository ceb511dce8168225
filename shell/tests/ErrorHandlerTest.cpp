/*
 * Follows a runtime error from where it is raised to what it leaves behind: the text report
 * written by LOGERROR, the choice in XSERROR between going on with a default and reporting then
 * restarting, and the table kept by ErrorLog. ErrorHandler is one shared instance, so a test that
 * installs a restart callback takes it out again at its end. Report and table have relative names,
 * which is why a TestWorkDir is set up before anything is written.
 */
#include "log/ErrorHandler.h"
#include "log/ErrorLog.h"
#include "dbase/DbfTable.h"
#include "RecordingMessages.h"
#include "TestWorkDir.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <functional>
#include <limits>

using namespace velmor;

namespace {
// Gives an empty string when no report can be opened, so a search for expected text then fails
// instead of stopping the test.
QString readReport()
{
    QFile f(kErrorReportName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Code, system code and `canDefault` are what the handler's choice depends on, so the callers vary
// them. The rest is fixed to let the report test match it literally: the arguments 10 and "abc"
// appear there as types N and C.
RuntimeError makeError(int code, int os = 0, bool canDefault = false)
{
    RuntimeError e(QStringLiteral("Argument error"), code);
    e.osCode = os;
    e.canDefault = canDefault;
    e.operation = QStringLiteral("/");
    e.arguments = {QVariant(10), QVariant(QStringLiteral("abc"))};
    e.fileName = QStringLiteral("velmorerr.log");
    return e;
}

// An object whose event handler fails the way a form's unguarded code can.
class Failing : public QObject {
public:
    // Only a User event throws; other events sent to the object take the normal path through
    // QObject.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw RuntimeError(QStringLiteral("failure in a handler"), 1);
        return QObject::event(e);
    }
};
} // namespace

TEST(SafeDivision, ZeroDivisorYieldsZero)
{
    struct Case { double a, b, expected; };
    // Plain floating-point division would give an infinity for 10/0 and -3/0, and NaN for 0/0.
    for (const Case c : {Case{10, 4, 2.5}, Case{10, 0, 0}, Case{0, 0, 0}, Case{-3, 0, 0}})
        EXPECT_DOUBLE_EQ(safeDiv(c.a, c.b), c.expected);
    EXPECT_FALSE(std::isnan(safeDiv(std::numeric_limits<double>::infinity(), 0)));
}

TEST(ErrorReport, HasEverySectionWithWindowsLineEnds)
{
    test::TestWorkDir dir;
    ASSERT_TRUE(LOGERROR(makeError(1)));
    const QString report = readReport();
    // Splitting on CR LF also checks the line ends: with bare line feeds the report would stay in
    // one piece and fail the count below.
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 20);
    EXPECT_EQ(lines[0].size(), 79);
    EXPECT_TRUE(lines[0].startsWith("*****") && lines[0].contains(" Registro de errores "));
    EXPECT_TRUE(lines[2].startsWith(QString(13, ' ') + "Exe: "));
    // Labels are right-aligned to 16 columns before the colon: "Fecha" has 11 blanks in front and
    // "Descripción" has 5. The blanks are part of what is matched.
    for (const char *expected : {"           Fecha: ", "            Hora: ", "   Memoria libre: ", "     Area actual: ",
                                 " Información del compilador ", "  Versión Xailer: Qt ", "      Plataforma: ",
                                 " Información detallada del error ", "     Descripción: Argument error",
                                 "       Operación: /", "      Argumentos:  [ 1] = Tipo: N Valor: 10 [ 2] = Tipo: C Valor: abc",
                                 "         Fichero: velmorerr.log", "Pila de llamadas:"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(report.contains("captureCallStack")) << "the error system's own frames are left out";
}

TEST(ErrorReport, UnwritableReportWritesNothing)
{
    test::TestWorkDir dir;
    EXPECT_FALSE(LOGERROR(makeError(1), dir.file("missing-folder/Error.log")));
    QString why;
    // The reason is optional: the call above passes no place for it, this one collects the text.
    EXPECT_FALSE(LOGERROR(makeError(1), dir.file("missing-folder/Error.log"), &why));
    EXPECT_EQ(why, "No se pudo escribir el archivo " + dir.file("missing-folder/Error.log") + ": la carpeta no existe");

    // The handler says so when it cannot leave its report.
    ASSERT_EQ(::mknod(kErrorReportName, S_IFCHR | 0666, ::makedev(1, 7)), 0); // the full device
    test::RecordingMessages boxes;
    // Code 1 is not defaulted, so XSERROR goes on to the restart; an empty callback stands in for
    // it here.
    ErrorHandler::instance().setRestart([] {});
    // Writes to this device fail for lack of space, so the message must give that cause and not
    // the folder one tested above.
    ErrorHandler::instance().XSERROR(makeError(1));
    ErrorHandler::instance().setRestart(nullptr);
    EXPECT_TRUE(boxes.has(QStringLiteral("No se pudo escribir el archivo Error.log: no queda espacio en el disco")));
}

// Every program runs under this application class, the suites too: a write past the
// file-size limit fails (and is told) instead of ending the program.
TEST(ErrorHandler, TheApplicationLetsAWritePastTheFileSizeLimitFail)
{
    struct sigaction current {};
    // With a null new action, sigaction only reads the current setting. By default this signal
    // ends the process; when it is ignored, the write returns an error instead.
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
}

TEST(ErrorHandler, SoftFailuresGoOnAndOthersRestart)
{
    test::TestWorkDir dir;
    ErrorHandler &handler = ErrorHandler::instance();
    int restarts = 0;
    // The callback holds a reference to the local counter, so it has to be removed before this
    // function returns.
    ERRORSYS([&] { ++restarts; });

    struct Case { const char *name; RuntimeError error; bool defaulted; bool network; };
    // Division by zero is defaulted even though `canDefault` is false. An open error needs both
    // the sharing violation and `canDefault`: system code 2 with `canDefault` set still ends in a
    // report and a restart. Only the two defaulted file cases raise the network flag.
    const Case cases[] = {
        {"division by zero", makeError(kZeroDivision), true, false},
        {"file in use", makeError(kOpenError, kSharingViolation, true), true, true},
        {"file in use, no default", makeError(kOpenError, kSharingViolation, false), false, false},
        {"open error, other code", makeError(kOpenError, 2, true), false, false},
        {"append lock", makeError(kAppendLock, 0, true), true, true},
        {"anything else", makeError(1), false, false},
    };
    for (const Case &c : cases) {
        // The report and the network flag would otherwise carry over from the case before;
        // restarts add up across cases and are compared by difference.
        QFile::remove(kErrorReportName);
        handler.clearNetworkError();
        const int before = restarts;
        EXPECT_EQ(handler.XSERROR(c.error), c.defaulted) << c.name;
        EXPECT_EQ(handler.networkError(), c.network) << c.name;
        EXPECT_EQ(QFile::exists(kErrorReportName), !c.defaulted) << c.name;
        EXPECT_EQ(restarts - before, c.defaulted ? 0 : 1) << c.name;
    }
    EXPECT_EQ(handler.exitCode(), 1);
    ERRORSYS(nullptr);
}

TEST(ErrorHandler, ErrorsEscapingAnEventHandlerReachIt)
{
    test::TestWorkDir dir;
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("handler-test"));
    {
        // The inner block ends this handle before removeDatabase below, since Qt warns when a
        // connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("handler-test"), false);
        db.setDatabaseName(dir.file("x.sqlite"));
        ASSERT_TRUE(db.open());
    }
    int restarts = 0;
    ERRORSYS([&] { ++restarts; });
    Failing failing;
    QEvent event(QEvent::User);
    // The exception must be caught during delivery: sendEvent has to return normally for the
    // checks below to run.
    QCoreApplication::sendEvent(&failing, &event);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(readReport().contains("failure in a handler"));
    // Passing false matters here: by default `database()` opens a closed connection, which would
    // hide that the handler had closed it.
    EXPECT_FALSE(QSqlDatabase::database(QStringLiteral("handler-test"), false).isOpen()) << "data sources are closed";
    QSqlDatabase::removeDatabase(QStringLiteral("handler-test"));
    ERRORSYS(nullptr);
}

// A damaged error table would silently lose every later failure: it is kept under another
// name and the table is started again with the new record.
TEST(ErrorTable, ADamagedTableIsSetAsideAndStartedAgain)
{
    struct Case {
        const char *what;
        std::function<void()> damage;
    };
    // Each QFile closes as its lambda ends, so the damage is on disk before the log is used.
    // "Another table" is a valid DBF with the wrong fields, so a check that the file merely opens
    // would not notice it.
    const Case cases[] = {
        {"garbage", [] { QFile f("velmorerr.log"); f.open(QIODevice::WriteOnly); f.write(QByteArray(300, 'x')); }},
        {"empty file", [] { QFile f("velmorerr.log"); f.open(QIODevice::WriteOnly); }},
        {"another table", [] { DbfTable::create("velmorerr.log", {{"a1", 'C', 32}}, 1); }},
        {"cut short", [] {
             // A proper table is made first and then cut to 40 bytes: the 32-byte header survives
             // with only 8 bytes of the first field description.
             ErrorLog().mCreaLogError();
             QFile f("velmorerr.log");
             f.open(QIODevice::ReadWrite);
             f.resize(40);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorkDir dir;
        test::RecordingMessages boxes;
        c.damage();
        QFile original("velmorerr.log");
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // Read before the log runs, as the bytes to compare with the file set aside.
        const QByteArray damaged = original.readAll();
        original.close();

        ErrorLog().mErrorLog(QStringLiteral("fPrueba"));
        EXPECT_TRUE(boxes.has(QStringLiteral("Ocurrio un error en el Proceso Realizado")));
        DbfTable table;
        ASSERT_TRUE(table.open("velmorerr.log", DbfTable::OpenMode::ReadOnly));
        ASSERT_EQ(table.recordCount(), 2u) << "the empty record and the new one";
        // Record 0 is the empty one the new table starts with, so the failure just logged is at
        // index 1.
        EXPECT_EQ(table.readRecord(1).value(1).toString(), QStringLiteral("Error en el Procedimiento fPrueba"));
        table.close();
        // Each case has its own work folder, so exactly one file set aside is expected.
        const QStringList kept = QDir().entryList({QStringLiteral("velmorerr-danado-*.log")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        QFile aside(kept.first());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged) << "kept as it was";
    }
}
