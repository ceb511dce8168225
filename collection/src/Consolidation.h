#pragma once
// Consolidation of open raw punches into asiste. A raw punch is taken for an active
// employee when he has no punch in asiste within the window of it; the window is measured
// on the punches' real date and time, so 23:58 and 00:03 of the next day are five
// minutes apart also across a month or a year end. One employee's punches are taken in
// time order, each taken punch is seen by the next test, and a raw row is marked only
// once its insert succeeded. A lost connection to the server, or a server that takes no
// more rows (its table or disk full, read-only), stops the run at once, with one message
// that says how many punches were taken; a row refused for its own values is written
// again alone. A raw row whose punch is in asiste already (its mark was lost after the
// insert) is marked, so that the open rows are the punches still to be taken.
//
// Where both tables keep transactions, the open raw punches are read on a second
// connection in pieces (in one snapshot), each with the asiste punches of its employees,
// and what the run knows of an employee is dropped after his piece, so that it holds a few
// pieces at a time however long the range; the next ones are decided on a worker thread
// while a transaction is written, and the raw rows of a transaction are marked on another
// connection while its asiste rows are inserted (a large one's later half on a third): the
// asiste transactions commit first, then the marks. A refusal on any connection rolls all
// of them back and the rows are written again piece by piece on the form's connection, as
// without the overlap; a side connection whose transaction the server would not end (or
// that did not answer) is closed, so that no lock of it is left for the form's connection
// to wait on. Should marks be lost after asiste committed, they are written again on the
// form's connection; those that cannot be stay open, the one box says how many, and a
// later run finds their punch in asiste and marks them, which loses nothing.
//
// On a cluster node that leaves its cluster for a while (it stalled, or lost the others),
// every statement is refused until it is back: a transaction refused so waits for the node
// (up to kNodeReadySeconds) before it is tried again, and a node that does not come back
// stops the run with one box, as a lost server does.
//
// Two runs over the same range at once (two stations, or two nodes of a cluster) take
// the same punches: the later one finds its rows refused, for their keys (the other run
// stored them), for a deadlock or a lock wait, or, on a cluster, at its commit. A refused
// transaction is then tried again whole, a few times: the punches another run stored
// meanwhile count as in asiste (their raw rows are marked) and only the rest are written.
// A refused statement of the piece by piece writing is handled the same way before its
// rows are tried alone.

#include "PunchStore.h"

#include "ui/Progress.h"

#include <QDate>

#include <functional>
#include <memory>

namespace velmor {

// The archivo key of a punch: the date as YYYYMMDD times 86400 plus the seconds of the
// time, in decimal text; empty for a time that is not HH:MM[:SS].
QString punchKey(const QString &date, const QString &time);
// Seconds since an epoch, for measuring the window; nothing for a bad date or time.
std::optional<qint64> punchInstant(const QString &date, const QString &time);
// The employee a raw or asiste code stands for, as a key: the code with the blanks around
// it cut, then compared as the database compares codes (letter case and accents folded).
QString employeeKey(const QString &code);

struct ConsolidationOutcome {
    int read = 0;       // open raw punches of the range
    int taken = 0;      // inserted into asiste and marked
    int notActive = 0;  // no active employee of that code
    int inWindow = 0;   // an asiste punch lies within the window
    int inAsiste = 0;   // of those, the punch itself is in asiste: its raw row is marked
    int failed = 0;     // the insert or the mark failed
    int unmarked = 0;   // inserted into asiste, but their raw rows stay open: a rerun marks them
    bool connectionLost = false; // the run stopped there; the punches not taken stay open
    bool writesRefused = false;  // the server took no more rows (full, read-only): the run stopped there
    bool readFailed = false;     // a piece of the raw punches could not be read: the run stopped there
    // The cluster node of the connection left its cluster and refused every statement until
    // the run could wait no more for it: the run stopped there.
    bool nodeNotReady = false;
    // A stopped run decides the rest of the range too; false when it could not read it.
    bool takeableKnown = true;
    bool stopped() const { return connectionLost || writesRefused || nodeNotReady; }
    // The punches that could be taken: neither of an inactive employee nor inside the window
    // (over the whole range where takeableKnown).
    int takeable() const { return read - notActive - inWindow; }
};

class DatabaseThread;

class Consolidation {
public:
    using Taken = std::function<void(const RawPunch &punch)>;

    Consolidation(TModulo &modulo, Progress &progress);
    void setTaken(Taken taken) { m_taken = std::move(taken); }
    // Rows per statement of the writes.
    void setBatchRows(int rows) { m_batchRows = rows > 0 ? rows : 1; }
    // The older consolidation form writes the punch's terminal into asiste as 3 digits
    // ("7" becomes "007").
    void setThreeDigitDevice(bool on) { m_threeDigitDevice = on; }
    // The form's own words for a run that failed (stopped, or its punches could not be
    // read); they lead the one box that says so.
    void setFailureLead(const QString &lead) { m_failureLead = lead; }
    // Taken punches written in one transaction where both tables keep them: every commit
    // is a disk flush.
    void setTransactionRows(int rows) { m_transactionRows = rows > 0 ? rows : 1; }
    // Off: every punch is decided, inserted and marked one after the other on the form's
    // connection (on by default).
    void setOverlapped(bool on) { m_overlapped = on; }
    ~Consolidation();

    ConsolidationOutcome run(const QDate &from, const QDate &to, int windowSeconds, const QString &operatorCode);

private:
    // A refused transaction is rolled back and written again statement by statement, row
    // by row where a statement is refused.
    void flush(QList<TakenPunch> &pending, const QString &operatorCode, ConsolidationOutcome &outcome);
    bool writeTogether(const QList<TakenPunch> &pending, const QString &operatorCode);
    enum class Written {
        Stored,         // in asiste and marked
        StoredUnmarked, // the first m_storedAhead in asiste, none marked
        Refused,        // rolled back: to be written piece by piece
        Lost,           // the server is gone
        Full,           // the server takes no more rows
    };
    // The transaction with its marks on the second connection; the asiste values are
    // `m_values`, made ahead with the decisions.
    // `mayTryAgain`: the failure may pass when the transaction is tried again.
    Written writeAlongside(const QList<TakenPunch> &pending, bool &mayTryAgain);
    // Takes out of `pending` the punches asiste holds now (another run stored them), counts
    // them as in asiste and marks their raw rows; false when the server could not be asked.
    // `dropped` tells how many went.
    bool dropStoredMeanwhile(QList<TakenPunch> &pending, ConsolidationOutcome &outcome, qsizetype &dropped);
    void writeBatch(const QList<TakenPunch> &batch, const QString &operatorCode, ConsolidationOutcome &outcome);
    void reportTaken(const QList<TakenPunch> &rows, ConsolidationOutcome &outcome);
    // Marks the raw rows whose punch is in asiste already.
    void markInAsiste(const QList<TakenPunch> &rows, ConsolidationOutcome &outcome);
    // Marks, on the form's connection, the raw rows of punches this run has just committed
    // into asiste while their marks were not; false (the outcome says why when it stops the
    // run) when they stay open.
    bool markStored(const QList<TakenPunch> &rows, ConsolidationOutcome &outcome);
    // Whether the last failure on the form's connection stops the run, as the outcome then
    // says: the server is gone, takes no more rows, or is a node out of its cluster.
    bool stops(ConsolidationOutcome &outcome) const;
    // On a cluster node: waits until the node serves statements again (it leaves its cluster
    // for a while when it stalls or loses the others, and refuses every one meanwhile);
    // false when it did not within kNodeReadySeconds.
    bool waitForNode();

    // Raw punches read and decided in one piece of work.
    static constexpr qsizetype kPieceRows = 5000;
    // A transaction of at least twice this many punches is inserted in two halves at once.
    static constexpr qsizetype kHalfRows = 500;
    // The halves' connections wait this long for a lock: where they wait for each other,
    // the server would end neither wait before its own time-out.
    static constexpr int kHalvesLockWaitSeconds = 3;
    // How long a run waits for its cluster node to join its cluster again.
    static constexpr int kNodeReadySeconds = 60;

    TModulo &m_db;
    PunchStore m_store;
    Progress &m_progress;
    Taken m_taken;
    int m_batchRows = 500;
    int m_transactionRows = 20000;
    bool m_threeDigitDevice = false;
    QString m_failureLead;
    bool m_overlapped = true;
    std::unique_ptr<DatabaseThread> m_marker; // the marks' connection, for one run
    std::unique_ptr<DatabaseThread> m_later;  // the later half's connection, for one run
    QVariantList m_values; // the asiste values of the pending punches, in the overlapped run
    qsizetype m_storedAhead = 0; // of a transaction written StoredUnmarked: its first rows in asiste
};

// The windows of the minute lists: entry k of 1..15 gives k minutes; of the list with the
// 0-minute entry, entry k of 1..16 gives k - 1 minutes.
inline int windowOfMinuteEntry(int entry) { return entry * 60; }
inline int windowOfZeroListEntry(int entry) { return (entry - 1) * 60; }

} // namespace velmor
