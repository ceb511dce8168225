/*
 * Runs the main program from entry to exit code. MAIN prepares the process step by step (instance
 * lock, folder and settings, global variables, help, forms) and then leaves the succession of main
 * windows to VelmorProgram. A window reports its end through finished; start then either queues a
 * successor or emits ended, which stops the event loop.
 */
#include "VelmorProgram.h"

#include "MENUVELMOR.h"
#include "app/InstallationFiles.h"
#include "app/ProgramProfile.h"
#include "app/ProgramVariables.h"
#include "app/QtTranslations.h"
#include "db/ConnectionFile.h"
#include "dialogs/FormBackground.h"
#include "dialogs/Tcheckayuda.h"
#include "log/ErrorHandler.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QLockFile>
#include <QTimer>

#include <sys/stat.h>

namespace velmor {

bool VelmorProgram::start()
{
    auto *window = new MENUVELMOR;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A failure is reported twice: MAIN uses the false result of the first start, while for a
    // queued successor, whose result is dropped, ended stops the running loop.
    if (!window->fcreate()) {
        delete window;
        m_exitCode = 1;
        emit ended(m_exitCode);
        return false;
    }
    m_window = window;
    // Connected before the sign-in, during which the window can already close. The zero timer
    // creates the successor from the event loop, once the code emitting the signal has returned.
    connect(window, &MENUVELMOR::finished, this, [this](bool newSignIn) {
        if (newSignIn)
            QTimer::singleShot(0, this, [this] { start(); });
        else
            emit ended(m_exitCode);
    });
    window->showMaximized();
    return window->finguser();
}

void VelmorProgram::restart()
{
    if (m_window)
        m_window->flogin();
    else
        QTimer::singleShot(0, this, [this] { start(); });
}

QString instanceLockPath()
{
    return QDir::current().filePath(QString::fromLatin1(kInstanceLockName));
}

bool takeSingleInstance(QLockFile &lock)
{
    // The lock file holds a process number; made before any thread runs, it is the
    // operator's alone whatever the umask the session left.
    const mode_t previous = ::umask(077);
    // With no waiting time a second start is answered at once. Under umask 077 a file requested
    // with mode 0666 becomes 0600.
    const bool taken = lock.tryLock(0);
    ::umask(previous);
    if (taken)
        return true;
    msgInfo(QString::fromLatin1(kAlreadyRunningMessage), QStringLiteral("Aviso"));
    return false;
}

bool loadInstallationSecurity(const QString &iniPath)
{
    QString why;
    bool madePrivate = false;
    const auto security = loadSecuritySettings(iniPath, &why, &madePrivate);
    // Comes before the result is checked, so the notice appears even when the settings cannot be
    // used.
    if (madePrivate)
        msgInfo(QString::fromLatin1(kSettingsMadePrivateMessage), QStringLiteral("Aviso Importante"));
    if (!security) {
        msgInfo(QStringLiteral("Por Favor verifique su instalacion \n") + why, QStringLiteral("Archivos de Inicio Incompletos "));
        return false;
    }
    setCurrentSecurity(*security);
    return true;
}

int MAIN(int &argc, char **argv, void (*registerForms)())
{
    VelmorApplication app(argc, argv);
    startInSpanish(app);
    QApplication::setApplicationName(QStringLiteral("velmorpro"));
    // While one main window replaces another, none may be open; Qt's default would quit at that
    // point.
    QApplication::setQuitOnLastWindowClosed(false);
    setCurrentProgram(ProgramKind::Main);
    QApplication::setWindowIcon(QIcon(programPicture(QStringLiteral("LOGin"))));

    // This local holds the lock until MAIN returns, so it covers the whole run.
    QLockFile instance(instanceLockPath());
    if (!takeSingleInstance(instance))
        return 0;
    if (!secureInstallationFolder(QDir::currentPath()))
        return 1;
    if (!loadInstallationSecurity(QString::fromLatin1(kSettingsFileName)))
        return 1;
    secureConnectionFile(QString::fromLatin1(kConnectionFileName));

    globals() = ProgramVariables{};
    globals().CEXPORT = QDir::current().filePath(QStringLiteral("export"));
    globals().CDIRL = QDir::currentPath();

    static HelpViewerService helpViewer;
    setHelpService(&helpViewer);
    registerShellForms();
    if (registerForms)
        registerForms();

    VelmorProgram program;
    QObject::connect(&program, &VelmorProgram::ended, &app, [](int code) { QCoreApplication::exit(code); });
    ERRORSYS([&program] { program.restart(); });
    if (!program.start())
        return program.exitCode();
    return app.run();
}

} // namespace velmor
