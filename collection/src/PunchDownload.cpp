#include "PunchDownload.h"

#include "ControllerCommand.h"
#include "PunchLines.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "TerminalRegister.h"

#include "FileWrite.h"
#include "db/DatabaseThread.h"
#include "log/ErrorLog.h"
#include "security/Scramble.h"
#include "ui/MessageService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace velmor {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kNoConnection = QStringLiteral("NO SE PUDO CONECTAR");
const QString kNotCompatible = QStringLiteral("NO COMPATIBLE");
const QString kReadFailed = QStringLiteral("NO SE PUDO DESCARGAR");
constexpr int kZkPort = 4370;
constexpr int kAttendanceRecordsStatus = 6;
// A QW-family terminal: its fixed port, the connect time-out, and the status kind that
// counts every record of its attendance log (the download reads them all).
constexpr int kQnPort = 5005;
constexpr int kQnConnectTimeoutMs = 500;
constexpr int kQnAllAttendanceStatus = 8;
constexpr int kQnOk = 1;
// Inside the transaction the rows go in array-bound requests of this many: the server
// takes larger requests at a lower cost a row, and a refused one is rolled back with the
// rest and sent again in statements of kDownloadBatchRows.
constexpr int kDownloadRequestRows = 10 * kDownloadBatchRows;

// The last statement as a trace: the rows written out as literal values.
QString traceStatement(const QList<RawPunch> &punches)
{
    QString text = QStringLiteral("INSERT IGNORE INTO fmarcas (codperson,fecha,hora,device) VALUES ");
    for (const RawPunch &p : punches) {
        if (&p != &punches.first())
            text += QLatin1Char(',');
        text += QStringLiteral("('%1','%2','%3','%4')").arg(p.code, p.date, p.time, p.device);
    }
    return text;
}

} // namespace

// The punches of a download as places in its result text: where every kDownloadBatchRows-th
// punch line starts. A download is hundreds of thousands of punches: they are made into rows
// a statement at a time, read from the text from where their statement starts.
class DownloadedPunches {
public:
    DownloadedPunches(const ResultTextSource &text, const QString &device) : m_text(text), m_device(device) {}

    // A line of the text that gives a punch, starting at `position`.
    void add(qint64 position)
    {
        if (m_count % kDownloadBatchRows == 0)
            m_statementStarts.append(position);
        ++m_count;
    }
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // Fewer than `count` only when the text could not be read.
    QList<RawPunch> rows(qsizetype first, qsizetype count) const
    {
        QList<RawPunch> out;
        out.reserve(count);
        ResultLines lines(m_text, m_statementStarts.at(first / kDownloadBatchRows));
        qsizetype skip = first % kDownloadBatchRows;
        QStringView line;
        while (out.size() < count && lines.next(line)) {
            if (!downloadFields(line))
                continue;
            if (skip > 0)
                --skip;
            else
                out.append(*downloadLine(line, m_device));
        }
        if (out.size() < count)
            m_unreadable = true;
        return out;
    }
    // Some rows could not be read again from the text (the file was cut meanwhile).
    bool unreadable() const { return m_unreadable; }

private:
    const ResultTextSource &m_text;
    QString m_device;
    qsizetype m_count = 0;
    QList<qint64> m_statementStarts;
    mutable std::atomic_bool m_unreadable = false; // rows are read on two connections' threads
};

namespace {

// The form's words before the reason, in the same box.
QString led(const QString &lead)
{
    return lead.isEmpty() ? QString() : lead + QStringLiteral(". ");
}

bool failed(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

// The text in the system's code page, written piece by piece; the file appears whole or not
// at all. False, with the reason in Spanish in `why`, when it could not be written.
bool writeText(const QString &path, const ResultTextSource &text, QString *why)
{
    constexpr qint64 kPiece = 256 * 1024;
    if (QFileInfo(path).isDir())
        return failed(why, fileErrorReason(EISDIR));
    // The punches are the operator's alone, written beside their place and renamed over it.
    FileReplacement file(path, FileAccess::OwnerOnly);
    QString piece;
    for (qint64 at = 0; at < text.size(); at += kPiece) {
        piece.clear();
        if (!text.read(at, kPiece, piece))
            return failed(why, QStringLiteral("no se pudo leer el archivo de resultados ")
                                   + QString::fromLatin1(kResultFileName));
        if (!file.write(toLegacyBytes(piece)))
            return failed(why, file.error());
    }
    if (!file.commit())
        return failed(why, file.error());
    return true;
}

QString rejectedText(const TerminalEntry &terminal, const QStringList &lines)
{
    return QStringLiteral("%1 marcaciones del Reloj ").arg(lines.size()) + terminal.name
           + QStringLiteral(" no se pueden grabar (") + downloadLineFaults(lines) + QStringLiteral(")");
}

// Adds to the rejected-punches file the lines it does not hold yet: a clearing tried again
// reads the same lines from the terminal again.
bool keepRejected(const QString &path, const QStringList &lines, QString *why)
{
    QSet<QByteArray> held;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                held.insert(line.endsWith('\r') ? line.chopped(1) : line);
    }
    QStringList added;
    for (const QString &line : lines) {
        const QByteArray bytes = toLegacyBytes(line);
        if (!held.contains(bytes)) {
            held.insert(bytes);
            added << line;
        }
    }
    return added.isEmpty() || appendDurably(path, added, why);
}

ControllerBlock blockFor(const TerminalEntry &t)
{
    ControllerBlock b = ControllerBlock::ofProgram();
    b.family = t.family;
    b.number = t.number;
    b.ip = t.ip;
    b.name = t.name;
    return b;
}
} // namespace

TerminalEntry TerminalEntry::fromArelojes(const QVariantList &row)
{
    TerminalEntry t;
    t.number = row.value(0).toString().trimmed();
    t.name = row.value(1).toString().trimmed();
    t.ip = row.value(3).toString().trimmed();
    t.family = row.value(4).toString().trimmed().toUpper();
    t.port = row.value(6).toString().trimmed();
    t.webService = row.value(7).toString().trimmed() == QLatin1String("S");
    return t;
}

TerminalLogClearer::Result ZkLogClearer::clearLog(const TerminalEntry &terminal, int expected)
{
    const int machine = terminal.number.toInt();
    if (!m_zkem.CONNECT_NET(terminal.ip, kZkPort))
        return Result::NoConnection;
    Result result = Result::Failed;
    if (m_zkem.ENABLEDEVICE(machine, false)) {
        int count = -1;
        if (!m_zkem.GETDEVICESTATUS(machine, kAttendanceRecordsStatus, count))
            result = Result::Failed;
        else if (count != expected)
            result = Result::CountChanged;
        else
            result = m_zkem.CLEARGLOG(machine) ? Result::Cleared : Result::Failed;
        m_zkem.ENABLEDEVICE(machine, true);
    }
    m_zkem.DISCONNECT();
    return result;
}

TerminalLogClearer::Result QnLogClearer::clearLog(const TerminalEntry &terminal, int expected)
{
    if (m_qw.CONNECTNET(terminal.number.toInt(), terminal.ip, kQnPort, kQnConnectTimeoutMs, 0, 0) != kQnOk)
        return Result::NoConnection;
    Result result = Result::Failed;
    if (m_qw.ENABLEDEVICE(0) == kQnOk) {
        int count = -1;
        if (m_qw.GETDEVICESTATUS(kQnAllAttendanceStatus, count) != kQnOk)
            result = Result::Failed;
        else if (count != expected)
            result = Result::CountChanged;
        else
            result = m_qw.EMPTYGENERALLOGDATA() == kQnOk ? Result::Cleared : Result::Failed;
        m_qw.ENABLEDEVICE(1);
    }
    m_qw.DISCONNECT();
    return result;
}

bool appendDurably(const QString &path, const QStringList &lines, QString *why)
{
    // The punches are the operator's alone; a link or a FIFO under the name is refused.
    const int fd = openForAppending(path, FileAccess::OwnerOnly, why);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(why, fileErrorReason(EIO));
    }
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toLegacyBytes(line) + "\r\n";
    errno = 0;
    if (file.write(bytes) != bytes.size())
        return failed(why, fileErrorReason(file, errno));
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        return failed(why, fileErrorReason(errno));
#endif
    return true;
}

QString backupFileName(const QString &terminal, const QDateTime &when)
{
    return terminal + QStringLiteral("bak") + when.toString(QStringLiteral("yyyyMMdd-HH-mm")) + QStringLiteral(".dat");
}

PunchDownload::PunchDownload(TModulo &modulo, Progress &progress, TerminalLogClearer *zkClearer,
                             TerminalLogClearer *qnClearer)
    : m_db(modulo), m_store(modulo), m_progress(progress), m_zkClearer(zkClearer), m_qnClearer(qnClearer),
      m_clock([] { return QDateTime::currentDateTime(); })
{
}

PunchDownload::~PunchDownload() = default;

DownloadOutcome PunchDownload::download(const TerminalEntry &terminal, bool clearAfter)
{
    // A statement refused for its rows leaves the connection for the next one (also on the
    // second connection, made here).
    const KeepConnectionOnRefusal keep(m_db);
    ControllerRunOptions options = m_options;
    // The connections and the question whether fmarcas keeps transactions need no result:
    // they are dealt with while the program pauses after the controller (the second
    // connection on its own thread, for a large download). A failure there is recorded
    // and comes up again, with its box, where the punches are stored.
    options.duringPause = [this, before = m_options.duringPause] {
        if (before)
            before();
        m_alongside = std::make_unique<DatabaseThread>(m_db);
        m_alongside->run([](TModulo &db) { return PunchStore(db).transactional(QStringLiteral("fmarcas")); });
        ErrorBoxBatch quiet;
        m_store.transactional(QStringLiteral("fmarcas"));
    };
    // The result file is read piece by piece, as often as the storing needs.
    options.readWhole = false;
    const ControllerResult result = runController(verb::DESC, blockFor(terminal), options);
    DownloadOutcome outcome;
    if (result.ok)
        outcome = storeText(terminal, *result.file, clearAfter);
    else
        outcome.kind = DownloadOutcome::Kind::ControllerFailed;
    m_alongside.reset();
    return outcome;
}

DownloadOutcome PunchDownload::store(const TerminalEntry &terminal, const QString &resultText, bool clearAfter)
{
    return storeText(terminal, ResultStringText(resultText), clearAfter);
}

DownloadOutcome PunchDownload::storeText(const TerminalEntry &terminal, const ResultTextSource &text, bool clearAfter)
{
    DownloadOutcome outcome;
    outcome.clearRequested = clearAfter;
    const KeepConnectionOnRefusal keep(m_db);
    const auto unreadable = [&outcome] {
        outcome.kind = DownloadOutcome::Kind::ControllerFailed;
        msgStop(QStringLiteral("No se pudo leer el archivo de resultados ") + QString::fromLatin1(kResultFileName),
                QStringLiteral("Importante"));
        return outcome;
    };
    // The lines are read in pieces: a download is hundreds of thousands of them.
    ResultLines lines(text);
    QStringView line;
    if (!lines.next(line))
        return unreadable();
    const QStringView first = line.trimmed();
    if (first == kNoConnection) {
        outcome.kind = DownloadOutcome::Kind::NoConnection;
        msgStop(QStringLiteral("Fallo de Conexion con el Reloj ") + terminal.name);
        return outcome;
    }
    if (first == kNotCompatible) {
        outcome.kind = DownloadOutcome::Kind::NotCompatible;
        msgStop(QStringLiteral("Equipo no Compatible con el Sistema"));
        return outcome;
    }
    if (first == kReadFailed) {
        outcome.kind = DownloadOutcome::Kind::ReadFailed;
        msgStop(QStringLiteral("No se pudo leer las Marcaciones del Reloj ") + terminal.name);
        return outcome;
    }

    DownloadedPunches punches(text, terminal.number);
    QStringList rejected;
    const int total = int(text.lineBreaks());
    m_progress.begin(QStringLiteral("Descargando Marcaciones"), total);
    for (int i = 1;; ++i) {
        const qint64 lineStart = lines.position();
        if (!lines.next(line))
            break;
        if (downloadFields(line)) {
            punches.add(lineStart);
            if (m_shown)
                m_shown(*downloadLine(line, terminal.number), line.toString());
        } else {
            ++outcome.skipped;
            if (!line.trimmed().isEmpty())
                rejected.append(line.toString());
        }
        m_progress.advance(i);
    }
    if (lines.failed()) {
        m_progress.end();
        return unreadable();
    }
    if (m_logRead)
        m_logRead();
    outcome.records = total > 0 ? total : 0;
    if (punches.isEmpty() && rejected.isEmpty()) {
        m_progress.end();
        return outcome; // an empty log: nothing to store and nothing to say
    }

    if (!punches.isEmpty()) {
        m_progress.begin(QStringLiteral("Grabando Marcaciones"), int(punches.size()));
        outcome.batches = insertAll(punches);
        const qsizetype lastCount = (punches.size() - 1) % kDownloadBatchRows + 1;
        // The last statement sent, kept for whoever looks into a download; a trace that
        // cannot be written is told and the download goes on.
        const QString trace = QFileInfo(QStringLiteral("aver.txt")).absoluteFilePath();
        QString why;
        if (!writeFileWhole(trace, traceStatement(punches.rows(punches.size() - lastCount, lastCount)).toUtf8(),
                            &why))
            msgStop(fileWriteFailure(trace, why));
    }
    m_progress.end();
    if (punches.unreadable()) {
        // The result file could not be read again while its punches were stored: what was
        // stored stays, the log stays on the terminal, and the download did not end.
        outcome.kind = DownloadOutcome::Kind::ControllerFailed;
        msgStop(led(m_failureLead) + QStringLiteral("No se pudo leer el archivo de resultados ") + QString::fromLatin1(kResultFileName)
                    + QStringLiteral(": se grabaron %1 de %2 marcaciones del Reloj %3. Las marcaciones quedan en el"
                                     " reloj; descargue de nuevo.")
                          .arg(outcome.batches.stored)
                          .arg(punches.size())
                          .arg(terminal.name),
                QStringLiteral("Importante"));
        return outcome;
    }
    if (outcome.batches.stopped()) {
        outcome.kind = DownloadOutcome::Kind::Stopped;
        msgStop(led(m_failureLead) + (outcome.batches.connectionLost
                     ? QStringLiteral("Se perdio la conexion con el servidor")
                     : QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura)"))
                + (outcome.batches.storedKnown
                       ? QStringLiteral(": se grabaron %1 de %2 marcaciones del Reloj %3.")
                             .arg(outcome.batches.stored)
                             .arg(punches.size())
                             .arg(terminal.name)
                       : QStringLiteral(": no se pudo saber cuantas de las %1 marcaciones del Reloj %2 se grabaron.")
                             .arg(punches.size())
                             .arg(terminal.name))
                + QStringLiteral(" Las marcaciones quedan en el reloj; descargue de nuevo cuando ")
                + (outcome.batches.connectionLost ? QStringLiteral("la conexion vuelva.")
                                                  : QStringLiteral("el servidor las acepte.")));
        return outcome;
    }
    outcome.kind = DownloadOutcome::Kind::Done;

    if (clearAfter)
        clear(terminal, text, rejected, outcome);
    else if (!rejected.isEmpty())
        msgInfo(rejectedText(terminal, rejected) + QStringLiteral("; no se descargaron y quedan en el reloj"),
                QStringLiteral("Aviso"));
    // Not after a download of punches none of which the server holds: their failures were shown.
    if (punches.isEmpty() || outcome.batches.stored > 0)
        msgInfo(QStringLiteral("Proceso De Descarga Terminado"));
    return outcome;
}

namespace {
// The rows [first, first + count) in one transaction on `store`, in array-bound requests
// of kDownloadRequestRows rows: committed when every request was taken, else rolled back
// (then the outcome has a failure). Statements are counted as kDownloadBatchRows rows.
BatchOutcome insertOnce(PunchStore &store, const DownloadedPunches &punches, qsizetype first, qsizetype count,
                        const std::function<void(qsizetype)> &advanced)
{
    BatchOutcome total;
    if (count <= 0)
        return total;
    const auto failedHere = [&] {
        ++total.failed;
        total.connectionLost = store.connectionLost();
        total.writesRefused = !total.connectionLost && store.refusesEveryRow();
    };
    if (!store.begin()) {
        failedHere();
        return total;
    }
    for (qsizetype at = first; at < first + count; at += kDownloadRequestRows) {
        const qsizetype rows = std::min<qsizetype>(kDownloadRequestRows, first + count - at);
        const QList<RawPunch> request = punches.rows(at, rows);
        BatchOutcome b = store.insertRawTogether(request, 0, request.size());
        if (request.size() != rows)
            ++b.failed; // the rest of the text could not be read
        total.statements += int((rows + kDownloadBatchRows - 1) / kDownloadBatchRows);
        total.inserted += b.inserted;
        total.failed += b.failed;
        total.connectionLost = b.connectionLost;
        total.writesRefused = b.writesRefused;
        if (advanced)
            advanced(at + rows);
        if (b.failed)
            break;
    }
    if (!total.allSucceeded()) {
        store.rollback();
        return total;
    }
    if (store.commit()) {
        total.stored = int(count);
        return total;
    }
    failedHere();
    if (total.connectionLost) {
        // The commit may have been made with its answer lost: what the server holds (once it
        // answers again) says what was stored.
        // A server started again takes a while to answer: it is asked again for as long as
        // the connection's time-out allows.
        const auto askHeld = [&]() -> std::optional<PunchStore::Held> {
            qsizetype at = first;
            bool whole = true; // every key of the rows was read from the text
            auto held = store.rawPunchesHeld([&] {
                const qsizetype rows = std::min<qsizetype>(kDownloadBatchRows, first + count - at);
                QList<RawPunch> piece = rows > 0 && whole ? punches.rows(at, rows) : QList<RawPunch>();
                whole = whole && piece.size() == rows;
                at += rows;
                return piece;
            });
            if (!whole)
                held.reset();
            return held;
        };
        QElapsedTimer waited;
        waited.start();
        auto held = askHeld();
        while (!held && store.connectionLost() && waited.elapsed() < store.connectTimeoutMs()) {
            QThread::msleep(200);
            held = askHeld();
        }
        if (held && held->held == held->keys)
            return {total.statements, 0, total.inserted, int(count)};
        if (held)
            total.stored = held->held;
        else
            total.storedKnown = false;
    } else {
        store.rollback();
    }
    return total;
}

// The same, tried again whole a few times while another transaction holds or took the
// same keys (another station downloads the same punches, or a cluster refuses the later of
// two transactions at its commit): the rows of the attempt that commits are those this
// download inserted, and the keys the other one stored count as there already.
BatchOutcome insertInOneTransaction(PunchStore &store, const DownloadedPunches &punches, qsizetype first,
                                    qsizetype count, const std::function<void(qsizetype)> &advanced)
{
    for (int attempt = 1;; ++attempt) {
        ErrorBoxBatch quiet;
        BatchOutcome b = insertOnce(store, punches, first, count, advanced);
        if (b.allSucceeded() || b.stopped() || attempt >= TModulo::kTransactionAttempts || store.connectionLost()
            || !store.mayTryAgain())
            return b;
        quiet.forget();
        store.waitBeforeAttempt(attempt + 1);
    }
}
} // namespace

BatchOutcome PunchDownload::insertAll(const DownloadedPunches &punches)
{
    auto oneByOne = [&] {
        BatchOutcome total;
        bool unreadable = false;
        for (qsizetype at = 0; at < punches.size(); at += kDownloadBatchRows) {
            const qsizetype count = std::min<qsizetype>(kDownloadBatchRows, punches.size() - at);
            BatchOutcome b;
            {
                // A refused statement shows its box; a refusal of every row ends the storing
                // with the one message of the download.
                ErrorBoxBatch quiet;
                const QList<RawPunch> statement = punches.rows(at, count);
                b = m_store.insertRaw(statement, 0, statement.size());
                if (statement.size() != count) {
                    ++b.failed; // the rest of the text could not be read: the storing ends here
                    unreadable = true;
                }
                if (!b.stopped() && !unreadable)
                    quiet.showLast();
            }
            total.statements += b.statements;
            total.failed += b.failed;
            total.inserted += b.inserted;
            total.stored += b.stored;
            m_progress.advance(int(at + count));
            if (unreadable)
                break;
            if (b.stopped()) {
                total.connectionLost = b.connectionLost;
                total.writesRefused = b.writesRefused;
                break;
            }
        }
        return total;
    };
    if (!m_store.transactional(QStringLiteral("fmarcas")))
        return oneByOne();
    // The rows of a download go in one transaction (each commit is a disk flush). Those of
    // a large one are split: the later half goes in a transaction of its own on a second
    // connection, while this one writes the first half. Each side commits as soon as its
    // rows are in, so that neither waits for the other.
    const qsizetype requests = (punches.size() + kDownloadRequestRows - 1) / kDownloadRequestRows;
    const qsizetype first = requests > 1 ? (requests + 1) / 2 * kDownloadRequestRows : punches.size();
    BatchOutcome here, there;
    {
        // A refused statement is shown when the statements are sent again one by one.
        ErrorBoxBatch quiet;
        std::unique_ptr<DatabaseThread> own;
        std::future<DatabaseJobResult<BatchOutcome>> later;
        if (first < punches.size()) {
            DatabaseThread *alongside = m_alongside.get();
            if (!alongside) {
                own = std::make_unique<DatabaseThread>(m_db);
                alongside = own.get();
            }
            later = alongside->run([&punches, first](TModulo &db) {
                PunchStore store(db);
                return insertInOneTransaction(store, punches, first, punches.size() - first, {});
            });
        }
        here = insertInOneTransaction(m_store, punches, 0, first,
                                      [this](qsizetype done) { m_progress.advance(int(done)); });
        if (later.valid()) {
            there = later.get().value;
            m_progress.advance(int(punches.size()));
        }
    }
    if (here.allSucceeded() && there.allSucceeded())
        return {here.statements + there.statements, 0, here.inserted + there.inserted, int(punches.size())};
    if (here.stopped() || there.stopped()) {
        // Sending the rows again would meet the same refusal or no server.
        BatchOutcome stop;
        stop.statements = here.statements + there.statements;
        stop.failed = here.failed + there.failed;
        stop.stored = here.stored + there.stored;
        stop.storedKnown = here.storedKnown && there.storedKnown;
        for (const BatchOutcome *side : {&here, &there})
            if (side->allSucceeded())
                stop.inserted += side->inserted;
        stop.connectionLost = here.connectionLost || there.connectionLost;
        stop.writesRefused = !stop.connectionLost;
        return stop;
    }
    // A refusal on either side: every statement is sent again one by one, and each one
    // the server takes is stored. The rows a side committed are found in place then
    // (their keys are there already) and counted as stored by that side.
    BatchOutcome again = oneByOne();
    for (const BatchOutcome *side : {&here, &there})
        if (side->allSucceeded())
            again.inserted += side->inserted;
    return again;
}

void PunchDownload::clear(const TerminalEntry &terminal, const ResultTextSource &text, const QStringList &rejected,
                          DownloadOutcome &outcome)
{
    if (!outcome.batches.allSucceeded()) {
        keepLog(terminal, QStringLiteral("no todas las marcaciones se grabaron en la base de datos"));
        return;
    }
    // A line that is no punch (a user number that is not the employee's 8 digits comes as
    // "********" followed by the whole number; a day the calendar lacks) cannot be stored:
    // it is kept in the rejected-punches file first, or the log stays on the terminal.
    if (!rejected.isEmpty()) {
        const QString path = QFileInfo(QString::fromLatin1(kRejectedPunchesFile)).absoluteFilePath();
        QString why;
        if (!keepRejected(path, rejected, &why)) {
            keepLog(terminal, QStringLiteral("no se guardaron %1 marcaciones que no se pueden grabar. ").arg(rejected.size())
                                  + fileWriteFailure(path, why));
            return;
        }
        outcome.rejectedFile = path;
        msgInfo(rejectedText(terminal, rejected) + QStringLiteral("; se guardaron en ") + path, QStringLiteral("Aviso"));
    }
    // The backup's name begins with the terminal number: one read from a row that does not
    // hold the register's three digits ("../", "/tm") would put the file anywhere.
    if (!isTerminalNumber(terminal.number)) {
        keepLog(terminal, QStringLiteral("el numero del reloj \"%1\" no es de 3 digitos, no se puede escribir su copia")
                              .arg(terminal.number));
        return;
    }
    const QString backup = backupFileName(terminal.number, m_clock());
    QString why;
    if (!writeText(backup, text, &why)) {
        keepLog(terminal, QStringLiteral("no se escribio la copia de las marcaciones. ")
                              + fileWriteFailure(QFileInfo(backup).absoluteFilePath(), why));
        return;
    }
    outcome.backupFile = backup;
    TerminalLogClearer *clearer = terminal.family == QLatin1String("QN") ? m_qnClearer : m_zkClearer;
    if (!clearer) {
        keepLog(terminal, QStringLiteral("esta funcion no esta habilitada en este tipo de Reloj"));
        return;
    }
    switch (clearer->clearLog(terminal, outcome.records)) {
    case TerminalLogClearer::Result::Cleared:
        outcome.cleared = true;
        return;
    case TerminalLogClearer::Result::NoConnection:
        msgStop(QStringLiteral("Fallo de eliminacion de Marcaciones en el Reloj ") + terminal.name,
                QStringLiteral("Importante "));
        return;
    case TerminalLogClearer::Result::CountChanged:
        keepLog(terminal, QStringLiteral("el reloj tiene marcaciones que no se descargaron; vuelva a descargar"));
        return;
    case TerminalLogClearer::Result::NotSupported:
        keepLog(terminal, QStringLiteral("esta funcion no esta habilitada en este tipo de Reloj"));
        return;
    case TerminalLogClearer::Result::Failed:
        keepLog(terminal, QStringLiteral("el reloj no acepto la eliminacion"));
        return;
    }
}

void PunchDownload::keepLog(const TerminalEntry &terminal, const QString &why)
{
    msgStop(QStringLiteral("No se eliminaron las Marcaciones del Reloj ") + terminal.name + QStringLiteral(": ") + why,
            QStringLiteral("Importante "));
}

} // namespace velmor
