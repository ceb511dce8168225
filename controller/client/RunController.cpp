#include "RunController.h"

#include "ResultFile.h"
#include "dialogs/WaitWindow.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

namespace velmor {

namespace {
const QString kTitle = QStringLiteral("Importante");

ControllerResult failed(const QString &text)
{
    msgStop(text, kTitle);
    return {};
}

// The open wait window says the controller is working: its bar runs as a busy indicator
// and its text counts the seconds; both are put back when the controller has ended.
class ControllerWorkingSign {
public:
    ControllerWorkingSign()
        : m_window(waitWindow())
    {
        if (!m_window)
            return;
        m_text = m_window->text();
        m_window->bar()->setRange(0, 0);
        m_window->bar()->show();
        m_window->setText(m_text);
        m_clock.start();
    }
    ~ControllerWorkingSign()
    {
        if (!m_window)
            return;
        m_window->setText(m_text);
        m_window->end();
    }
    void tick()
    {
        if (m_window)
            m_window->setText(QStringLiteral("%1 (%2 s)").arg(m_text).arg(m_clock.elapsed() / 1000));
    }

private:
    QPointer<WaitWindow> m_window;
    QString m_text;
    QElapsedTimer m_clock;
};

// Waits for the controller while the program's windows go on painting and its timers go
// on running; the operator's clicks and keys are held back until it has ended, so no
// second run starts from the same window meanwhile.
void waitForController(QProcess &process)
{
    if (!QCoreApplication::instance()) {
        process.waitForFinished(-1);
        return;
    }
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&] {
        if (process.state() == QProcess::NotRunning)
            loop.quit();
    });
    ControllerWorkingSign sign;
    QTimer seconds;
    QObject::connect(&seconds, &QTimer::timeout, &loop, [&] { sign.tick(); });
    seconds.start(1000);
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Lets `ms` pass as the wait for the controller does: the windows paint, the timers run,
// the operator's clicks and keys are held back.
void pauseWithEvents(qint64 ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// One controller at a time from this program: a run asked for while another waits (from a
// timer, say) is refused, until its result file has been read.
bool g_controllerRunning = false;

struct ControllerRunning {
    ControllerRunning() { g_controllerRunning = true; }
    ~ControllerRunning() { g_controllerRunning = false; }
};
} // namespace

QString controllerProgram()
{
    const QString name = QString::fromLatin1(kControllerProgramName);
    const QFileInfo here(QDir::current().filePath(name));
    if (here.isFile() && here.isExecutable())
        return here.absoluteFilePath();
    if (QCoreApplication::instance()) {
        const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return name;
}

ControllerResult runController(const QString &verbName, const ControllerBlock &block, const ControllerRunOptions &options)
{
    if (g_controllerRunning)
        return failed(QStringLiteral("El controlador de equipos ya esta en ejecucion"));
    QString why;
    const auto argument = buildControllerArgument(verbName, block, &why);
    if (!argument)
        return failed(why);

    const bool wantsResult = verbName != verb::HUEL;
    const QString resultPath = resultFilePath();
    if (wantsResult && QFile::exists(resultPath) && !QFile::remove(resultPath))
        return failed(QStringLiteral("No se pudo borrar el archivo de resultados ") + QString::fromLatin1(kResultFileName));

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(options.program.isEmpty() ? controllerProgram() : options.program, {*argument});
    if (!process.waitForStarted(-1))
        return failed(QStringLiteral("No se pudo iniciar el controlador de equipos ")
                      + QString::fromLatin1(kControllerProgramName));
    const ControllerRunning running;
    waitForController(process);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == kControllerBusyExitCode)
        return failed(QStringLiteral("El controlador de equipos esta ocupado con otra operacion\r\n"
                                     "Espere a que termine e intente nuevamente"));
    // A controller that crashed, was killed or gave up writes no result file any more.
    const bool endedWell = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    QElapsedTimer pause;
    pause.start();
    if (options.duringPause)
        options.duringPause();
    pauseWithEvents(std::max(options.pauseMs, 0) - pause.elapsed());

    if (!wantsResult)
        return {true, {}, {}};
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(resultPath)) {
        if (!endedWell || waited.elapsed() >= options.resultWaitMs)
            return failed(QStringLiteral("No se recibio respuesta del controlador de equipos\r\n"
                                         "Verifique el equipo e intente nuevamente"));
        pauseWithEvents(100);
    }
    const QString unreadable = QStringLiteral("No se pudo leer el archivo de resultados ") + QString::fromLatin1(kResultFileName);
    if (!options.readWhole) {
        std::shared_ptr<const ResultFileText> file = ResultFileText::open(resultPath);
        if (!file)
            return failed(unreadable);
        return {true, {}, std::move(file)};
    }
    const auto text = readResultFile(resultPath);
    if (!text)
        return failed(unreadable);
    return {true, *text, {}};
}

} // namespace velmor
