#include "RunController.h"

#include "ResultFile.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace velmor {

namespace {
const QString kTitle = QStringLiteral("Importante");

ControllerResult failed(const QString &text)
{
    msgStop(text, kTitle);
    return {};
}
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
    process.waitForFinished(-1);
    QThread::msleep(static_cast<unsigned long>(std::max(options.pauseMs, 0)));

    if (!wantsResult)
        return {true, {}};
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(resultPath)) {
        if (waited.elapsed() >= options.resultWaitMs)
            return failed(QStringLiteral("No se recibio respuesta del controlador de equipos\r\n"
                                         "Verifique el equipo e intente nuevamente"));
        QThread::msleep(100);
    }
    const auto text = readResultFile(resultPath);
    if (!text)
        return failed(QStringLiteral("No se pudo leer el archivo de resultados ") + QString::fromLatin1(kResultFileName));
    return {true, *text};
}

} // namespace velmor
