#include "PunchImport.h"

#include "security/Scramble.h"
#include "ui/MessageService.h"

#include <QFile>
#include <QFileInfo>

namespace velmor {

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
    if (kind->layout != FileLayout::WebDat && (outcome.device.isEmpty() || !m_store.terminal(outcome.device))) {
        msgStop(QStringLiteral("ERROR: No encuentra Dispositivo(s) "), QStringLiteral("Verifique Dispositivos "));
        return outcome;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        msgInfo(QStringLiteral("Error al importar el archivo"));
        return outcome;
    }
    const QStringList lines = fileLines(fromLegacyBytes(file.readAll()));
    outcome.lines = int(lines.size());

    QList<RawPunch> pending;
    pending.reserve(kImportBatchRows);
    auto send = [&] {
        const BatchOutcome b = m_store.insertRaw(pending, 0, pending.size());
        outcome.batches.statements += b.statements;
        outcome.batches.failed += b.failed;
        outcome.batches.inserted += b.inserted;
        pending.clear();
    };
    m_progress.begin(QStringLiteral("Recolectando Marcaciones"), 100);
    for (int i = 0; i < lines.size(); ++i) {
        m_progress.advance(importPercent(i + 1, outcome.lines));
        const auto punch = fileLine(kind->layout, lines.at(i), outcome.device);
        if (!punch) {
            ++outcome.skipped;
            continue;
        }
        ++outcome.punches;
        pending.append(*punch);
        if (m_shown)
            m_shown(*punch);
        if (pending.size() == kImportBatchRows)
            send();
    }
    if (!pending.isEmpty())
        send();
    m_progress.end();
    outcome.imported = true;
    return outcome;
}

} // namespace velmor
