/*
 * Turns an exception that escapes an event handler into one decision: carry on, or report it and
 * then restart or quit. VelmorApplication::notify catches it and hands it to XSERROR as a
 * RuntimeError. XSERROR lets divisions by zero and soft lock conflicts pass, and sends the rest
 * through LOGERROR before closing the connections. A single ErrorHandler keeps the network mark,
 * the count and the exit code, and run() returns that code when the event loop itself ended with
 * 0.
 */
#include "ErrorHandler.h"

#include "FileWrite.h"
#include "ui/DateTimeTyping.h"
#include "ui/FileDialogTexts.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTimer>

namespace velmor {

namespace {
// An odd remainder goes to the right: a 28-character title leaves 51, so 25 fill characters stand
// before it and 26 after.
QString centred(const QString &text, QChar fill)
{
    const int width = 79;
    const int left = (width - int(text.size())) / 2;
    return QString(left, fill) + text + QString(width - left - int(text.size()), fill);
}

QString freeMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : meminfo.readAll().split('\n'))
            if (line.startsWith("MemAvailable:"))
                return QString::fromLatin1(line.mid(13).trimmed());
    }
    return QStringLiteral("?");
}

// A valid value of a type not listed, such as a QDateTime, gives 'O'; an invalid variant gives
// 'U'.
QChar typeLetter(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return 'C';
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return 'N';
    case QMetaType::QDate: return 'D';
    case QMetaType::Bool: return 'L';
    default: return v.isValid() ? 'O' : 'U';
    }
}

// "SAVE(12)" becomes "SAVE". A frame that starts with the parenthesis is kept whole, since cutting
// it would leave nothing.
QString procedureName(const QString &frame)
{
    const int paren = frame.indexOf('(');
    return paren > 0 ? frame.left(paren) : frame;
}

void closeAllDataSources()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // The false argument stops Qt from opening a closed connection just to close it again.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
}
} // namespace

bool LOGERROR(const RuntimeError &error, const QString &path, QString *why)
{
    const QString nl = QStringLiteral("\r\n");
    const QDateTime now = QDateTime::currentDateTime();
    QString out;
    out += centred(QStringLiteral(" Registro de errores "), '*') + nl + nl;
    out += QString(13, ' ') + QStringLiteral("Exe: ") + QCoreApplication::applicationFilePath() + nl;
    out += QStringLiteral("           Fecha: %1\r\n            Hora: %2\r\n   Memoria libre: %3\r\n     Area actual: %4\r\n")
               .arg(now.toString(QStringLiteral("dd/MM/yyyy")), now.toString(QStringLiteral("hh:mm:ss")), freeMemory(),
                    QStringLiteral("0"));
    out += nl;
    out += centred(QStringLiteral(" Información del compilador "), '-') + nl + nl;
    out += QStringLiteral("  Versión Xailer: %1\r\n      Compilador: %2\r\nCompilador C/C++: %3\r\n      Plataforma: %4\r\n")
               .arg(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
                    QStringLiteral("C++ %1").arg(__cplusplus), QStringLiteral("GCC " __VERSION__),
                    QSysInfo::prettyProductName());
    out += nl;
    out += centred(QStringLiteral(" Información detallada del error "), '-') + nl + nl;
    QString args;
    // The value is filled in last, so a "%1" inside it is not taken for a placeholder. A first
    // argument "abc" reads " [ 1] = Tipo: C Valor: abc".
    for (int i = 0; i < error.arguments.size(); ++i)
        args += QStringLiteral(" [%1] = Tipo: %2 Valor: %3")
                    .arg(i + 1, 2)
                    .arg(typeLetter(error.arguments[i]))
                    .arg(error.arguments[i].toString());
    out += QStringLiteral("      Subsistema: %1\r\n Código de error: %2\r\n          Estado: %3\r\n     Descripción: %4\r\n"
                          "       Operación: %5\r\n      Argumentos: %6\r\n         Fichero: %7\r\n Código error SO: %8\r\n"
                          "\r\nPila de llamadas:\r\n")
               .arg(error.subsystem, QString::number(error.subCode),
                    error.canDefault ? QStringLiteral("Puede continuar") : QStringLiteral("No puede continuar"),
                    error.description, error.operation, args, error.fileName, QString::number(error.osCode));
    for (const QString &frame : error.callStack)
        out += QStringLiteral("  %1 (0)").arg(procedureName(frame)) + nl;
    out += nl;
    QString reason;
    if (writeFileWhole(path, out.toUtf8(), &reason))
        return true;
    if (why)
        *why = fileWriteFailure(path, reason);
    return false;
}

ErrorHandler &ErrorHandler::instance()
{
    static ErrorHandler handler;
    return handler;
}

// The caller goes on when this returns true. False means the error was counted and the restart or
// exit has been started.
bool ErrorHandler::XSERROR(const RuntimeError &error)
{
    if (error.generalCode == kZeroDivision)
        return true;
    // An open error is soft only for a sharing violation, and both cases need canDefault. The mark
    // they set stays until clearNetworkError.
    const bool soft = (error.generalCode == kOpenError && error.osCode == kSharingViolation && error.canDefault)
                      || (error.generalCode == kAppendLock && error.canDefault);
    if (soft) {
        m_networkError = true;
        return true;
    }
    ++m_handled;
    m_exitCode = 1;
    QString why;
    if (!LOGERROR(error, QString::fromLatin1(kErrorReportName), &why))
        msgStop(why); // the report is lost: the operator hears which file and why
    // Done after the report and before the restart, so a new main window does not begin with the
    // old connections open.
    closeAllDataSources();
    if (m_restart)
        m_restart();
    else if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
    // The zero timer queues the exit until control returns to the event loop. A restart handler
    // replaces this exit, but m_exitCode stays 1 either way.
    return false;
}

void ERRORSYS(ErrorHandler::Restart restart)
{
    ErrorHandler::instance().setRestart(std::move(restart));
}

VelmorApplication::VelmorApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // A file that reaches the size limit fails its write, which the writer reports,
    // instead of ending the program at its first export.
    handleFileSizeSignal();
    DateTimeTyping::install();
    FileDialogTexts::install();
}

// Qt's event loop does not support exceptions passing through it, so they are stopped here. A
// RuntimeError keeps its own codes; other exceptions are wrapped with their text and an operation
// such as "QPushButton event 3".
bool VelmorApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const RuntimeError &error) {
        ErrorHandler::instance().XSERROR(error);
    } catch (const std::exception &e) {
        RuntimeError error(QString::fromLocal8Bit(e.what()));
        error.operation = QStringLiteral("%1 event %2").arg(
            QString::fromLatin1(receiver ? receiver->metaObject()->className() : "?"))
            .arg(event ? int(event->type()) : 0);
        ErrorHandler::instance().XSERROR(error);
    } catch (...) {
        ErrorHandler::instance().XSERROR(RuntimeError(QStringLiteral("unknown error")));
    }
    // Reached after an exception: the event counts as not handled.
    return false;
}

int VelmorApplication::run()
{
    const int code = exec();
    return code != 0 ? code : ErrorHandler::instance().exitCode();
}

} // namespace velmor
