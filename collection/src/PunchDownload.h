#pragma once
// The download of one terminal's punch log: the controller reads it into "data.vel", the
// punches go into fmarcas (in one transaction where the table keeps them, else in
// statements of at most 500 rows), and on request the log is
// cleared afterwards through the terminal object the program hosts. The log is cleared
// only when every line was stored or kept in the rejected-punches file, every statement
// succeeded, the backup file was written and the terminal still holds exactly the records
// downloaded. A server that goes away or takes no more rows (its table or disk full,
// read-only) stops the storing at once, with one message that says how many punches were
// stored; the log then stays on the terminal.

#include "PunchStore.h"
#include "RunController.h"

#include "ui/Progress.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace velmor {

class DatabaseThread;
class DownloadedPunches;
class TCZKEM;
class TONDRASIL;

// A terminal of the program-wide list ARELOJES.
struct TerminalEntry {
    QString number; // 3 digits
    QString name;
    QString ip;
    QString family; // trimmed, upper case
    QString port;
    bool webService = false;

    static TerminalEntry fromArelojes(const QVariantList &row);
};

// Clears a terminal's log once it still holds `expected` records, read under the device
// lock so that no punch can come in between.
class TerminalLogClearer {
public:
    enum class Result { Cleared, NoConnection, CountChanged, Failed, NotSupported };
    virtual ~TerminalLogClearer() = default;
    virtual Result clearLog(const TerminalEntry &terminal, int expected) = 0;
};

class ZkLogClearer : public TerminalLogClearer {
public:
    explicit ZkLogClearer(TCZKEM &zkem) : m_zkem(zkem) {}
    Result clearLog(const TerminalEntry &terminal, int expected) override;

private:
    TCZKEM &m_zkem;
};

class QnLogClearer : public TerminalLogClearer {
public:
    explicit QnLogClearer(TONDRASIL &qw) : m_qw(qw) {}
    Result clearLog(const TerminalEntry &terminal, int expected) override;

private:
    TONDRASIL &m_qw;
};

inline constexpr int kDownloadBatchRows = 500;

// "001bak20140812-14-05.dat"
QString backupFileName(const QString &terminal, const QDateTime &when);

// The punches a download could not store (a user number that is not the employee's
// 8 digits, a line that is no punch) are added here, whole, before the log is cleared;
// a line the file holds already is not added again.
inline constexpr const char *kRejectedPunchesFile = "MarcasRechazadas.txt";

// Adds the lines to the file, each ended by CR LF, and has them on disk before it
// returns; false, with the reason in Spanish in `why`, when they could not all be written.
bool appendDurably(const QString &path, const QStringList &lines, QString *why = nullptr);

struct DownloadOutcome {
    // Stopped: the server went away or took no more rows (batches say which, and how many
    // punches it holds); the log stays on the terminal.
    enum class Kind { Done, Empty, ControllerFailed, NoConnection, NotCompatible, ReadFailed, Stopped };
    Kind kind = Kind::Empty;
    int records = 0; // punch lines in the result
    int skipped = 0; // lines that were not a punch
    QString rejectedFile; // where those lines were kept before the clearing
    BatchOutcome batches;
    bool clearRequested = false;
    bool cleared = false;
    QString backupFile;
};

class PunchDownload {
public:
    using RowShown = std::function<void(const RawPunch &punch, const QString &line)>;

    PunchDownload(TModulo &modulo, Progress &progress, TerminalLogClearer *zkClearer,
                  TerminalLogClearer *qnClearer = nullptr);
    ~PunchDownload();

    void setControllerOptions(const ControllerRunOptions &options) { m_options = options; }
    void setRowShown(RowShown shown) { m_shown = std::move(shown); }
    // Called once the terminal's log has been read whole (with punches or empty), before
    // anything is stored or said.
    void setLogRead(std::function<void()> read) { m_logRead = std::move(read); }
    // The form's own words for a download that failed while its punches were stored; they
    // lead the one box that says what was stored and why.
    void setFailureLead(const QString &lead) { m_failureLead = lead; }
    // The clock of the backup file name.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Runs the controller for the terminal and stores what it read.
    DownloadOutcome download(const TerminalEntry &terminal, bool clearAfter);
    // The same for a result text already read.
    DownloadOutcome store(const TerminalEntry &terminal, const QString &resultText, bool clearAfter);

private:
    // The punches in one transaction where fmarcas keeps them (a large download in two,
    // on two connections at once), in array-bound requests of several statements' rows; a
    // refused transaction is rolled back and the punches are sent again in statements of
    // kDownloadBatchRows rows, one by one, so that every statement the server takes is
    // stored; a refusal that will repeat for every row stops it instead. The outcome counts
    // statements of kDownloadBatchRows rows either way.
    BatchOutcome insertAll(const DownloadedPunches &punches);
    DownloadOutcome storeText(const TerminalEntry &terminal, const ResultTextSource &text, bool clearAfter);
    void clear(const TerminalEntry &terminal, const ResultTextSource &text, const QStringList &rejected,
               DownloadOutcome &outcome);
    void keepLog(const TerminalEntry &terminal, const QString &why);

    TModulo &m_db;
    PunchStore m_store;
    Progress &m_progress;
    TerminalLogClearer *m_zkClearer;
    TerminalLogClearer *m_qnClearer;
    ControllerRunOptions m_options;
    RowShown m_shown;
    std::function<void()> m_logRead;
    QString m_failureLead;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<DatabaseThread> m_alongside; // the second connection of a download
};

} // namespace velmor
