/*
 * Turns a terminal's saved log file into rows of fmarcas and reports how far it got. importFile
 * takes the layout and terminal number from the file name, checks the terminal against the
 * register, decodes the bytes and splits them into lines. Each line that parses as a punch joins a
 * batch, which goes to PunchStore when it is full and once more at the end. After a stop the whole
 * file is parsed again for its total, and after a lost connection the table is asked what it
 * holds. The outcome carries counts and flags that the caller must read together.
 */
#include "PunchImport.h"

#include "log/ErrorLog.h"
#include "security/Scramble.h"
#include "ui/MessageService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QFileInfo>
#include <QStringDecoder>

namespace velmor {

// A bad or absent number leaves the device empty instead of refusing the name, so importFile can
// tell an unknown extension from an unknown terminal. "AGL_001.TXT" gives Txt and "001";
// "1_attlog.dat" from a USB stick gives UsbDat and "001".
std::optional<FileKind> fileKind(const QString &path, ImportSource source)
{
    const QString name = QFileInfo(path).fileName();
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".txt"))) {
        const QString stem = name.left(name.size() - 4);
        return FileKind{FileLayout::Txt, terminalNumber3(stem.right(3)).value_or(QString())};
    }
    if (lower.endsWith(QLatin1String(".dat"))) {
        if (source == ImportSource::WebPage)
            return FileKind{FileLayout::WebDat, QString()};
        const int bar = name.indexOf(QLatin1Char('_'));
        const QString number = bar > 0 ? name.left(bar) : QString();
        return FileKind{FileLayout::UsbDat, terminalNumber3(number).value_or(QString())};
    }
    return std::nullopt;
}

QString logFileText(const QByteArray &bytes)
{
    struct Mark {
        QByteArrayView bytes;
        QStringConverter::Encoding encoding;
    };
    static const Mark marks[] = {{"\xEF\xBB\xBF", QStringConverter::Utf8},
                                 {"\xFF\xFE", QStringConverter::Utf16LE},
                                 {"\xFE\xFF", QStringConverter::Utf16BE}};
    for (const Mark &m : marks)
        if (bytes.startsWith(m.bytes)) {
            // The mark is cut here; a U+FEFF after it is text, which the decoder would
            // otherwise take for a mark of its own and drop.
            QStringDecoder decode(m.encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            return decode(QByteArrayView(bytes).sliced(m.bytes.size()));
        }
    return fromLegacyBytes(bytes);
}

// With 12 skipped and 3 of them blank the text is "Lineas Omitidas    12: 3 en blanco, 9 sin
// codigo, fecha u hora validos". A reason whose count is 0 is left out.
QString skippedLinesText(const ImportOutcome &outcome)
{
    QString text = QStringLiteral("Lineas Omitidas ") + QString::number(outcome.skipped).rightJustified(5, QLatin1Char(' '));
    QStringList why;
    if (outcome.blank > 0)
        why << QStringLiteral("%1 en blanco").arg(outcome.blank);
    if (outcome.skipped > outcome.blank)
        why << QStringLiteral("%1 sin codigo, fecha u hora validos").arg(outcome.skipped - outcome.blank);
    return why.isEmpty() ? text : text + QStringLiteral(": ") + why.join(QStringLiteral(", "));
}

int importPercent(int line, int count)
{
    const int divisor = count - 3;
    return divisor > 0 ? int(qint64(line) * 100 / divisor) : 0;
}

ImportOutcome PunchImport::importFile(const QString &path, ImportSource source, const QString &chosenTerminal)
{
    ImportOutcome outcome;
    const auto kind = fileKind(path, source);
    if (!kind) {
        msgInfo(QStringLiteral("Error al importar el archivo"));
        return outcome;
    }
    outcome.layout = kind->layout;
    outcome.device = kind->layout == FileLayout::WebDat ? chosenTerminal : kind->device;
    if (kind->layout != FileLayout::WebDat) {
        bool registered = false;
        if (!outcome.device.isEmpty()) {
            // A register that cannot be read is no missing terminal: the import fails there.
            ErrorBoxBatch quiet;
            registered = m_store.terminal(outcome.device).has_value();
            // terminal() returns nothing both for a missing row and for a failed query;
            // lastFailed() tells them apart and must be read before another statement runs.
            if (!registered && m_db.lastFailed()) {
                outcome.failure = m_db.lastErrorText().trimmed();
                return outcome;
            }
        }
        if (!registered) {
            msgStop(QStringLiteral("ERROR: No encuentra Dispositivo(s) "), QStringLiteral("Verifique Dispositivos "));
            return outcome;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.failure = QStringLiteral("No se pudo leer el archivo ") + path + QStringLiteral(": ") + file.errorString();
        return outcome;
    }
    const QStringList lines = fileLines(logFileText(file.readAll()));
    outcome.lines = int(lines.size());

    // A statement refused for its rows leaves the connection for the next one.
    const KeepConnectionOnRefusal keep(m_db);
    QList<RawPunch> pending;
    pending.reserve(kImportBatchRows);
    auto send = [&] {
        BatchOutcome b;
        {
            // A refused statement shows its box; a refusal of every row (or no server)
            // ends the import with the one message below.
            ErrorBoxBatch quiet;
            b = m_store.insertRaw(pending, 0, pending.size());
            if (!b.stopped())
                quiet.showLast();
        }
        outcome.batches.statements += b.statements;
        outcome.batches.failed += b.failed;
        outcome.batches.inserted += b.inserted;
        outcome.batches.stored += b.stored;
        // The two stop flags are replaced, not added up: the loop ends at the first batch that
        // sets one, so the last batch's values stand.
        outcome.batches.connectionLost = b.connectionLost;
        outcome.batches.writesRefused = b.writesRefused;
        pending.clear();
    };
    m_progress.begin(QStringLiteral("Recolectando Marcaciones"), 100);
    // After a stop the remaining lines are not read, so punches, skipped and blank cover only the
    // lines up to there.
    for (int i = 0; i < lines.size() && !outcome.batches.stopped(); ++i) {
        m_progress.advance(importPercent(i + 1, outcome.lines));
        const auto punch = fileLine(kind->layout, lines.at(i), outcome.device);
        if (!punch) {
            ++outcome.skipped;
            if (lines.at(i).trimmed().isEmpty())
                ++outcome.blank;
            continue;
        }
        ++outcome.punches;
        pending.append(*punch);
        if (m_shown)
            m_shown(*punch);
        if (pending.size() == kImportBatchRows)
            send();
    }
    // The rest below a full batch: 2500 punches go out as 1000, 1000 and 500.
    if (!pending.isEmpty() && !outcome.batches.stopped())
        send();
    m_progress.end();
    // Set even when a batch stopped the import, so a caller has to look at stopped() too.
    outcome.imported = true;
    if (!outcome.batches.stopped())
        return outcome;
    // outcome.punches ends at the failed batch, so the whole file is parsed again to give the
    // message its total and the lookup its keys.
    QList<RawPunch> filePunches;
    for (const QString &line : lines)
        if (const auto punch = fileLine(kind->layout, line, outcome.device))
            filePunches.append(*punch);
    const int punchLines = int(filePunches.size());
    if (outcome.batches.connectionLost) {
        // The last statement may have been stored with its answer lost: what the table holds
        // of the file's punches says what was stored. A server started again takes a while
        // to answer: it is asked for as long as the connection's time-out allows.
        const auto askHeld = [&] {
            const ErrorBoxBatch quiet; // a server that does not answer yet is said below
            // Starts from 0 on each call, so a retry sends all the keys again. mid() past the end
            // gives an empty list, which tells rawPunchesHeld to stop.
            qsizetype at = 0;
            return m_store.rawPunchesHeld([&] {
                const QList<RawPunch> piece = filePunches.mid(at, kImportBatchRows);
                at += piece.size();
                return piece;
            });
        };
        QElapsedTimer waited;
        waited.start();
        auto held = askHeld();
        // Retries only while the connection is still down; another kind of failure ends the wait
        // at once. The sleep holds up the calling thread.
        while (!held && m_store.connectionLost() && waited.elapsed() < m_store.connectTimeoutMs()) {
            QThread::msleep(200);
            held = askHeld();
        }
        // This count replaces the sum of the batches and includes punches the table held before
        // this import.
        if (held)
            outcome.batches.stored = held->held;
        else
            outcome.batches.storedKnown = false;
    }
    msgStop((outcome.batches.connectionLost
                 ? QStringLiteral("Se perdio la conexion con el servidor")
                 : QStringLiteral("El servidor no acepta mas datos (tabla o disco lleno, o solo lectura)"))
            + (outcome.batches.storedKnown
                   ? QStringLiteral(": se grabaron %1 de %2 marcaciones del archivo.")
                         .arg(outcome.batches.stored)
                         .arg(punchLines)
                   : QStringLiteral(": no se pudo saber cuantas de las %1 marcaciones del archivo se grabaron.")
                         .arg(punchLines))
            + QStringLiteral(" Importe el archivo de nuevo cuando ")
            + (outcome.batches.connectionLost ? QStringLiteral("la conexion vuelva.")
                                              : QStringLiteral("el servidor las acepte.")));
    return outcome;
}

} // namespace velmor
