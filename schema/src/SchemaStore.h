#pragma once
// Every statement of the schema subsystem: structure reading, creation and alteration,
// the default rows, the membership table, the raw punch log's terminal numbers and the
// table optimisation. Runs through the form's database object.

#include "TablePlan.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {
class TModulo;
}

namespace velmor::schema {

struct ConceptRow {
    const char *code;
    const char *description;
    const char *abbreviation;
    const char *type;
    const char *motive;
};

// The default concepts, in the order they are inserted.
const QList<ConceptRow> &defaultConcepts();

struct OperatorRow {
    QString code;     // stored form (scrambled)
    QString password; // stored form
    QString name;     // stored form
};

class SchemaStore {
public:
    explicit SchemaStore(TModulo &db) : m_db(db) {}

    // Names of the tables of the database ("show tables"); empty after a failure too,
    // which `lastFailed` tells apart.
    QStringList tableNames();
    // Columns and primary key of one table, or nothing after a failure.
    std::optional<ExistingTable> readTable(const QString &table);

    // Runs one creation or alteration statement; true when it ran without error.
    bool execute(const QString &statement);
    bool lastFailed() const;
    // The server's text of the last failure.
    QString lastErrorText() const;
    // Whether the last failure lost the server (gone, not answering, none to connect to)
    // rather than a statement the server refused.
    bool connectionLost() const;
    // Whether the last failure will repeat for every statement that writes: the server is
    // read-only, or its table or disk is full (TModulo::refusesEveryRow), and not lost.
    bool refusesEveryWrite() const;
    // Whether the last execute() lost its connection only after waiting the whole read
    // time-out for the server's answer (the statement may still be running there).
    bool timedOut() const { return m_timedOut; }
    // The server's number of this connection's session; nothing after a failure.
    std::optional<qint64> sessionId();
    // Whether the server takes a connection and answers now (connecting again), without a box.
    bool answersAgain();
    // Ends the session `id` on the server (a statement of it that the server did not answer
    // would keep running, and holding its table, with no one waiting for it), without a box.
    void endSession(qint64 id);
    // Whether the table has a row on this server; nothing after a failure.
    std::optional<bool> holdsRows(const QString &table);
    // Whether the server is a node of a synchronous cluster (known once connected).
    bool clusterNode() const;
    // The nodes of the cluster this server is a node of, itself included (1 where it is alone);
    // nothing after a failure.
    std::optional<int> clusterSize();

    // The longest stored value of a column, by `measure` ("CHAR_LENGTH" or "LENGTH").
    std::optional<qint64> longestValue(const QString &table, const QString &column, const QString &measure);

    bool conceptExists(const QString &code);
    bool insertConcept(const ConceptRow &row);

    // True when an operator row holds one of the stored codes.
    bool operatorExists(const QStringList &storedCodes);
    // Widens `claveop` first when it cannot hold a password hash; false (nothing written)
    // when that fails.
    bool insertAdministrator(const OperatorRow &row);

    // Rows of `nivelpersonal`, or nothing after a failure.
    std::optional<qint64> membershipCount();
    std::optional<qint64> employeeCount();
    // Adds each employee's main membership (company, group, option; "XXXXX" for an empty
    // group or option) when missing; other memberships stay. Returns rows added or nothing.
    std::optional<qint64> addMainMemberships();
    // Removes every membership that is not its employee's main one, and those of codes
    // no longer in `personal`. Returns rows removed or nothing.
    std::optional<qint64> removeOtherMemberships();

    // Pads one- and two-character terminal numbers of `fmarcas` to three digits.
    std::optional<qint64> padTerminalNumbers();

    // "OPTIMIZE TABLE"; false when the statement failed or the server reported an error.
    bool optimizeTable(const QString &table);

    bool begin();
    bool commit();
    void rollback();

private:
    std::optional<qint64> changed(); // rows the last statement changed, nothing after a failure
    TModulo &m_db;
    bool m_timedOut = false;
};

} // namespace velmor::schema
