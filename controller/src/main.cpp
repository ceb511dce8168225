// velcontroler: carries out one terminal operation for the main program and leaves its
// answer in "data.vel", or opens the fingerprint forms ("HUEL").

#include "ControllerCommand.h"
#include "ControllerProgram.h"
#include "InstanceLock.h"
#include "ResultFile.h"
#include "app/InstallationFiles.h"
#include "app/ProgramProfile.h"
#include "db/ConnectionFile.h"
#include "app/QtTranslations.h"
#include "log/ErrorHandler.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace velmor;

namespace {
volatile std::sig_atomic_t g_terminate = 0;
// Set while a terminal operation runs. Its calls wait on the terminal (a large read for
// many seconds) without looking at the event loop, so a request to end is acted on in the
// handler itself: nothing of the run is kept, since its result file appears only whole
// (the part of it written is removed here) and the terminal's session ends when its
// socket closes with the process.
volatile std::sig_atomic_t g_endAtOnce = 0;

void onTerminate(int)
{
    if (g_endAtOnce) {
        removeResultPartNow();
        _exit(kControllerEndedExitCode);
    }
    g_terminate = 1;
}
} // namespace

int main(int argc, char **argv)
{
    // First of all: a request to end that comes while the program is still starting (the
    // main program gave up waiting, the session closes) is taken, not the default death.
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    std::signal(SIGHUP, onTerminate);
#ifdef __GLIBC__
    // One short run: memory it frees is kept for its next allocations instead of being
    // handed back and faulted in again (a download passes several megabytes through).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    VelmorApplication app(argc, argv);
    startInSpanish(app);
    QCoreApplication::setApplicationName(QStringLiteral("velcontroler"));
    setCurrentProgram(ProgramKind::Controller);
    const QStringList args = app.arguments();
    const QString argument = args.size() > 1 ? args[1] : QString();

    // Started by the main program, nobody watches the screen: messages go to the log.
    UnattendedMessageService unattended(QDir::current().filePath(QStringLiteral("velcontroler.log")));
    if (!ControllerProgram::needsOperator(argument))
        setMessageService(&unattended);

    InstanceLock lock;
    if (!lock.acquire()) {
        std::fprintf(stderr, "velcontroler: another instance is running (%s)\n", qPrintable(lock.path()));
        return kControllerBusyExitCode;
    }
    // The installation as the main program leaves it: the folder writable by its owner
    // only, both settings files private; what was changed is said once, in the log.
    if (!secureInstallationFolder(QDir::currentPath()))
        return 1;
    QString why;
    bool madePrivate = false;
    const auto security =
        loadSecuritySettings(QDir::current().filePath(QString::fromLatin1(kSettingsFileName)), &why, &madePrivate);
    if (madePrivate)
        msgInfo(QString::fromLatin1(kSettingsMadePrivateMessage), QStringLiteral("Aviso Importante"));
    if (!security) {
        std::fprintf(stderr, "velcontroler: %s\n", qPrintable(why));
        return 1;
    }
    setCurrentSecurity(*security);
    secureConnectionFile(QDir::current().filePath(QString::fromLatin1(kConnectionFileName)));

    ControllerProgram program(argument);
    program.setFinished([](int code) { QCoreApplication::exit(code); });
    // Asked to end (the session closes): the open forms close as if the operator closed
    // them, so their connections are released and the program ends normally.
    QTimer terminateWatch;
    terminateWatch.callOnTimeout([] {
        if (g_terminate)
            QApplication::closeAllWindows();
    });
    terminateWatch.start(100);
    if (!ControllerProgram::needsOperator(argument)) {
        // A terminal operation has no window to close: asked to end before it begins, it
        // does not begin; asked while it runs, it ends at once.
        g_endAtOnce = 1;
        if (g_terminate)
            return kControllerEndedExitCode;
    }
    program.start();
    return app.run();
}
