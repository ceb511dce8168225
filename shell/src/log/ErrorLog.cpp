#include "ErrorLog.h"

#include "app/ProgramProfile.h"
#include "dbase/DbfTable.h"
#include "ui/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace velmor {

namespace {
// Each thread has its own batches: a thread that runs statements on a connection of its
// own keeps its failures to itself and hands them to the window thread.
thread_local ErrorBoxBatch *g_batch = nullptr;
// The error table is one file for every thread of the program.
std::mutex g_tableMutex;
const QString kDefaultMessage = QStringLiteral("Ocurrio un error en el Proceso Realizado");

// True when the open table has the error table's fields (of any description width, which
// differs between the programs).
bool isErrorTable(const DbfTable &table)
{
    const QList<DbfField> &f = table.fields();
    return f.size() == 3 && f[0].name.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0 && f[0].type == 'N'
           && f[1].name.compare(QLatin1String("Descripcio"), Qt::CaseInsensitive) == 0 && f[1].type == 'C'
           && f[2].name.compare(QLatin1String("Fecha"), Qt::CaseInsensitive) == 0 && f[2].type == 'C';
}

bool isRegularFileName(const QString &path)
{
    struct stat place {};
    return ::lstat(QFile::encodeName(path).constData(), &place) == 0 && S_ISREG(place.st_mode);
}

// Moves a damaged table out of the way, to "<name>-danado-<date>-<time>.<ext>" beside it.
bool setAside(const QString &path)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName() + QStringLiteral("-danado-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n < 100; ++n) {
        const QString target = info.dir().filePath(stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + suffix);
        if (!QFile::exists(target))
            return QFile::rename(path, target);
    }
    return false;
}
} // namespace

QString withReason(const QString &text, const QString &reason)
{
    const QString why = reason.trimmed();
    return why.isEmpty() || text.contains(why) ? text : text + QLatin1Char('\n') + why;
}

ErrorLog::ErrorLog()
    : ErrorLog(currentProgram().errorTableName, currentProgram().errorDescriptionWidth)
{
}

ErrorLog::ErrorLog(const QString &tableName, int descriptionWidth)
    : cNameError(tableName), m_width(descriptionWidth)
{
}

bool ErrorLog::mCreaLogError(QString *why)
{
    return DbfTable::create(cNameError, {{"No", 'N', 5}, {"Descripcio", 'C', m_width}, {"Fecha", 'C', 20}}, 1, why);
}

void ErrorLog::mErrorLog(const QString &procedure, const QString &message)
{
    append({QStringLiteral("Error en el Procedimiento ") + procedure}, message);
}

void ErrorLog::mErrorLog(const QList<StatementError> &errors, const QString &message)
{
    QStringList lines;
    for (const StatementError &e : errors)
        lines.append(e.source.trimmed() + " - " + e.message.trimmed() + " - " + e.location.trimmed());
    append(lines, message);
}

void ErrorLog::append(const QStringList &descriptions, const QString &message)
{
    // A failure to write the table does not stop the box: the box says it as well, with the
    // file and the reason, since the record is lost.
    QString logFault;
    std::unique_lock tableLock(g_tableMutex);
    if (QFile::exists(cNameError) || mCreaLogError(&logFault)) {
        DbfTable table;
        QString why;
        bool open = table.open(cNameError, DbfTable::OpenMode::Exclusive, &why);
        // A damaged table (not a table, or not this one) would lose every later failure: it
        // is kept under another name and the table started again. One in use is left alone.
        // Something else under the name (a link, a FIFO another user left) is not taken
        // for a damaged table: it is neither followed nor moved, and the box says why.
        if (!open && !table.sharingViolation() && !isRegularFileName(cNameError)) {
            logFault = why;
        } else if ((!open && !table.sharingViolation()) || (open && !isErrorTable(table))) {
            table.close();
            open = setAside(cNameError) && mCreaLogError(&logFault)
                   && table.open(cNameError, DbfTable::OpenMode::Exclusive, &logFault);
        }
        if (open) {
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss"));
            for (const QString &text : descriptions)
                if (!table.appendRecord({int(table.recordCount()) + 1, text, stamp})) {
                    logFault = table.errorString();
                    break;
                }
        }
    }
    tableLock.unlock();
    const QString reason = std::exchange(m_reason, QString());
    const QString serverText = std::exchange(m_serverText, QString());
    QString shown = message.isEmpty() ? kDefaultMessage : message;
    if (!logFault.isEmpty())
        shown += QStringLiteral("\nNo se pudo registrar el error: ") + logFault;
    if (ErrorBoxBatch *batch = ErrorBoxBatch::active()) {
        ++batch->m_failures;
        batch->m_lastMessage = shown;
        batch->m_lastReason = reason;
        batch->m_serverText = serverText;
        if (!logFault.isEmpty())
            batch->m_logFault = logFault;
        return;
    }
    msgStop(withReason(shown, reason), QStringLiteral("Importante"));
}

ErrorBoxBatch::ErrorBoxBatch() : m_outer(g_batch)
{
    g_batch = this;
}

ErrorBoxBatch::~ErrorBoxBatch()
{
    g_batch = m_outer;
    if (m_outer && m_said)
        m_outer->m_said = true;
    if (m_outer && m_failures > 0) {
        m_outer->m_failures += m_failures;
        m_outer->m_lastMessage = m_lastMessage;
        m_outer->m_lastReason = m_lastReason;
        m_outer->m_serverText = m_serverText;
        if (!m_logFault.isEmpty())
            m_outer->m_logFault = m_logFault;
    }
}

bool ErrorBoxBatch::showLast()
{
    if (m_outer)
        return false;
    return reportOnce(withReason(m_lastMessage, m_lastReason));
}

QString ErrorBoxBatch::claimStopBox(const QString &text)
{
    ErrorBoxBatch *step = g_batch;
    while (step && !step->m_step)
        step = step->m_outer;
    if (!step)
        return text;
    // The latest failure is in the innermost batch that holds one.
    const ErrorBoxBatch *last = nullptr;
    for (ErrorBoxBatch *b = g_batch; b; b = b->m_outer) {
        if (!last && b->m_failures > 0)
            last = b;
        if (b == step)
            break;
    }
    if (!last)
        return text;
    // A box that gives the server's text already gets what it means put before it.
    QString shown = text;
    const QString &reason = last->m_lastReason;
    if (!reason.isEmpty() && !text.contains(reason)) {
        const QString &server = last->m_serverText;
        if (!server.isEmpty() && reason.endsWith(server) && text.contains(server))
            shown.replace(shown.indexOf(server), server.size(), reason);
        else
            shown = withReason(text, reason);
    }
    for (ErrorBoxBatch *b = g_batch; b; b = b->m_outer) {
        b->m_failures = 0; // said now; what the error table could not take is said by the step
        b->m_lastMessage.clear();
        b->m_lastReason.clear();
        b->m_serverText.clear();
        if (b == step)
            break;
    }
    step->m_said = true;
    return shown;
}

ErrorBoxBatch *ErrorBoxBatch::active()
{
    return g_batch;
}

bool ErrorBoxBatch::reportOnce(const QString &message, const QString &title)
{
    if (m_failures == 0)
        return false;
    msgStop(message, title);
    m_failures = 0;
    return true;
}

} // namespace velmor
