#pragma once
// The statements of the punch collection: raw punches into fmarcas, the consolidation's
// reads and writes of fmarcas, personal and asiste, and the terminal register zfreloj.
// Every value reaches the server as a bound parameter.

#include "RawPunch.h"

#include "db/TModulo.h"

#include <QDate>
#include <QHash>
#include <QList>

#include <functional>
#include <utility>

#include <algorithm>

namespace velmor {

// What a series of multi-row statements did.
struct BatchOutcome {
    int statements = 0; // statements sent
    int failed = 0;     // statements the server refused
    int inserted = 0;   // rows really inserted (keys already present are ignored)
    int stored = 0;     // rows the table holds once sent (inserted, or there already)
    bool connectionLost = false; // the server went away: the rest was not sent
    bool writesRefused = false;  // the server takes no more rows (full, read-only): the rest was not sent
    bool storedKnown = true;     // false: the answer to a commit was lost and the server could not say what it holds
    bool allSucceeded() const { return failed == 0; }
    bool stopped() const { return connectionLost || writesRefused; }
};

// An active employee as the consolidation copies him into asiste.
struct ActiveEmployee {
    QString code;
    QString dni;
    QString name;
    QString schedule;
    QString group;
    QString company;
};

// A consolidated punch, ready for asiste.
struct TakenPunch {
    RawPunch raw;
    QString key; // archivo
    const ActiveEmployee *employee = nullptr;
};

// A terminal of zfreloj as the register form edits it.
struct TerminalRow {
    QString zfnumero;
    QString zfnombre;
    QString zftipo;
    QString zfip;
    QString zfcom;
    QString zfmodelo;
    QString zfserie;
    QString zkpuerto;
    QString modo;
};

// A terminal of the QW family (zfcom "QN"); every other one is of the ZK family.
inline bool isQnFamily(const TerminalRow &t)
{
    return t.zfcom.trimmed().toUpper() == QLatin1String("QN");
}

class PunchStore {
public:
    explicit PunchStore(TModulo &modulo) : m_db(modulo) {}

    // "INSERT IGNORE INTO fmarcas (codperson,fecha,hora,device) VALUES ..." of the rows
    // from `first`, `count` of them, as one statement.
    BatchOutcome insertRaw(const QList<RawPunch> &punches, qsizetype first, qsizetype count);
    // The same rows in one request of array-bound values: inside a transaction, where a
    // refused row leaves nothing once rolled back.
    BatchOutcome insertRawTogether(const QList<RawPunch> &punches, qsizetype first, qsizetype count);
    static QString insertRawStatement(qsizetype rows);
    // Of the keys (code, date, time) of the punches `nextPiece` gives a piece at a time (an
    // empty piece ends them), how many there are and how many fmarcas holds; nothing when
    // the server could not be asked.
    struct Held {
        int keys = 0;
        int held = 0;
    };
    std::optional<Held> rawPunchesHeld(const std::function<QList<RawPunch>()> &nextPiece);
    // The connection's time-out of the connection settings, in milliseconds: how long a
    // server that is starting again may take to answer.
    int connectTimeoutMs() const { return std::max(m_db.cTime.trimmed().toInt(), 1000); }

    // Open raw punches (verificado not 'X') from `from` to `to`, by employee, day and time.
    QList<RawPunch> openRawPunches(const QDate &from, const QDate &to);
    // Those of the codes from `first` to `last` (as the server orders codes; a null end
    // leaves that side open).
    struct CodeRange {
        QString first, last;
    };
    QList<RawPunch> openRawPunches(const QDate &from, const QDate &to, const CodeRange &codes);
    // The number of open raw punches of each code, in code order.
    QList<std::pair<QString, int>> openRawCounts(const QDate &from, const QDate &to);
    QList<ActiveEmployee> activeEmployees();
    // The real asiste punches (code, date, time) of the days from `from` to `to`: a time in
    // `hora` and none in `atiempo`. Leave days ("xx") and hour permissions (start and end
    // time) are no punches.
    QList<RawPunch> punchesBetween(const QDate &from, const QDate &to);
    // The same punches copied into a table of this connection's session keyed by employee,
    // so that those of a few employees are read without going over every punch of the days
    // (asiste's own key begins with the date).
    bool stagePunchesBetween(const QDate &from, const QDate &to);
    // The codes of the copied punches, each as the table holds it: two codes that differ in
    // case or in blanks around them are two codes. Nothing when the read failed.
    std::optional<QStringList> stagedCodes();
    // The copied punches of `codes` (given as stagedCodes gives them), their codes trimmed;
    // they may come with punches of codes the server takes for the same.
    std::optional<QList<RawPunch>> stagedPunchesOf(const QStringList &codes);
    // Every spelling of `code` among the open raw punches from `from` to `to`: the codes
    // the server orders as the same one (in case or trailing blanks apart).
    std::optional<QStringList> openRawSpellings(const QDate &from, const QDate &to, const QString &code);
    // Inserts the punches into asiste in one statement; true when the server took it.
    bool insertTaken(const QList<TakenPunch> &punches, const QString &operatorCode);
    // Marks the raw rows as consolidated.
    bool markTaken(const QList<TakenPunch> &punches);
    // Both for many punches in requests of array-bound values, for use inside a
    // transaction (a refused row stops the request where it stands).
    bool insertTakenTogether(const QList<TakenPunch> &punches, const QString &operatorCode);
    // The same with the punches' asiste values as `appendTakenValues` gives them.
    bool insertTakenTogether(const QVariantList &values);
    static constexpr int kTakenColumns = 11;
    static void appendTakenValues(QVariantList &values, const TakenPunch &punch, const QString &operatorCode);
    bool markTakenTogether(const QList<TakenPunch> &punches);
    // The places in `punches` of those whose punch (code, date, time) asiste holds now, as
    // the server compares them; nothing when the server could not be asked.
    std::optional<QList<qsizetype>> inAsiste(const QList<TakenPunch> &punches);
    bool lastFailed() const { return m_db.lastFailed(); }
    // The last failure may pass when the same writes are tried again (TModulo::mayTryAgain).
    bool mayTryAgain() const { return m_db.mayTryAgain(); }
    // The last failure refused a row whose key the table holds already.
    bool duplicateKey() const { return m_db.lastErrorNumber() == 1062; }
    void waitBeforeAttempt(int attempt) { m_db.waitBeforeAttempt(attempt); }
    // A lock of the server, by database, that the consolidations of two stations take
    // around each transaction they write, so that one waits for the other's to end instead
    // of each holding rows the other waits for on its other connections (the server sees
    // no deadlock there, only a lock wait that runs out). Nodes of a cluster do not share
    // it; their conflicts are refused at the commit. False when it was not taken (another
    // run held it too long, or the server has no such lock): the writes go on without it.
    bool lockWrites();
    void unlockWrites();

    // Whether the table keeps transactions (asked once per table); false when the question
    // itself failed.
    bool transactional(const QString &table);
    // A transaction on the store's connection; commit and rollback end it.
    bool begin() { return m_db.begin(); }
    bool commit() { return m_db.commit(); }
    void rollback() { m_db.rollback(); }
    // The last failure lost the server rather than being refused.
    bool connectionLost() const { return m_db.connectionLost(); }
    // The last failure will repeat for every row (TModulo::refusesEveryRow).
    bool refusesEveryRow() const { return m_db.refusesEveryRow(); }

    // Terminal register.
    QList<TerminalRow> terminals(bool *ok = nullptr);
    std::optional<TerminalRow> terminal(const QString &number);
    bool insertTerminal(const TerminalRow &row);
    bool updateTerminal(const TerminalRow &row);
    bool deleteTerminal(const QString &number);
    // The serial is stored scrambled.
    bool updateTestResult(const QString &number, const QString &family, const QString &model, const QString &serial);
    // The highest registered number, or nothing for an empty register.
    std::optional<int> highestTerminalNumber(bool *ok = nullptr);

private:
    // What the last statement of `rows` rows did.
    void noteResult(BatchOutcome &outcome, int rows) const;

    TModulo &m_db;
    QHash<QString, bool> m_transactional;
};

} // namespace velmor
