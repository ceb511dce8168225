#pragma once
// Import of a terminal's log file (saved to a USB stick or taken from its web page) into
// fmarcas, in statements of at most 1000 rows. Header, blank and malformed lines are
// counted and never stored. A server that goes away or takes no more rows (its table or
// disk full, read-only) ends the import at the first such failure, with one message that
// says how many punches were stored.

#include "PunchLines.h"
#include "PunchStore.h"

#include "ui/Progress.h"

#include <functional>

namespace velmor {

inline constexpr int kImportBatchRows = 1000;

enum class ImportSource { UsbStick, WebPage };

struct ImportOutcome {
    bool imported = false; // false: the file was refused (the operator has been told)
    FileLayout layout = FileLayout::UsbDat;
    QString device;
    int lines = 0;    // lines of the file
    int punches = 0;  // lines that were punches
    int skipped = 0;  // header, blank and malformed lines
    int blank = 0;    // of the skipped lines, the blank ones
    BatchOutcome batches; // batches.inserted: the new punches; stopped(): the import ended there
    // Not empty when the import could not run: why (the server's text, or the file and why
    // it could not be read). Nothing has been said; the form says it.
    QString failure;
    bool stopped() const { return batches.stopped(); }
};

// The text of a log file: UTF-8, UTF-16 LE or UTF-16 BE when it begins with that
// byte-order mark (the mark left out), otherwise the terminals' code page.
QString logFileText(const QByteArray &bytes);

// The skipped lines as the end of an import shows them: "Lineas Omitidas " and the count
// in 5 digits, then how many were blank and how many had no valid code, date or time.
QString skippedLinesText(const ImportOutcome &outcome);

// The layout and terminal of a file name, as the source gives them; nothing for an
// extension other than .dat or .txt (in any letter case).
struct FileKind {
    FileLayout layout;
    QString device; // empty for a web-page .dat (the chosen terminal) or a bad name
};
std::optional<FileKind> fileKind(const QString &path, ImportSource source);

// The progress of line `line` of `count`: line * 100 / (count - 3), 0 when that has no
// positive divisor.
int importPercent(int line, int count);

class PunchImport {
public:
    using RowShown = std::function<void(const RawPunch &punch)>;

    PunchImport(TModulo &modulo, Progress &progress) : m_db(modulo), m_store(modulo), m_progress(progress) {}
    void setRowShown(RowShown shown) { m_shown = std::move(shown); }

    // `chosenTerminal`: the terminal of a web-page .dat file (3 digits).
    ImportOutcome importFile(const QString &path, ImportSource source, const QString &chosenTerminal = QString());

private:
    TModulo &m_db;
    PunchStore m_store;
    Progress &m_progress;
    RowShown m_shown;
};

} // namespace velmor
