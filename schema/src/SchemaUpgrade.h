#pragma once
// Brings a database to the registry's schema: creation of an empty database, creation of
// missing tables, the structure check of every known table, the default rows and the
// rebuild of the main memberships. The form "factualizardatos" runs it; so can any
// caller with a database object.

#include "SchemaStore.h"
#include "ui/Progress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmor {
class TModulo;
}

namespace velmor::schema {

// The three bars of the form: tables created, tables checked, memberships rebuilt.
struct UpgradeProgress {
    Progress &tables;
    Progress &columns;
    Progress &data;
};

struct TableCheck {
    QString table;
    QStringList statements;  // the alterations that ran
    QStringList keptColumns; // changes not made: stored values would not fit the new type
    bool failed = false;     // a statement failed; the rest of the table was left alone
    bool connectionLost = false; // it failed because the server was lost, not for the table
    // Of those: the server takes connections, but did not answer a statement in time.
    bool notAnswering = false;
    // It failed because the server takes no writes now (read-only, its table or disk full).
    bool writesRefused = false;
    QString reason; // the server's text of the failure
    // The table stays on an engine without transactions (`engine`): why it could not be
    // brought to InnoDB (the server's reason). Empty when it is on InnoDB.
    QString otherEngine;
    QString engineReason;
    // On a cluster node with other nodes: the table is on another engine and was left as it
    // was, since its rows may be on another node only (the server that holds them converts it).
    bool leftForItsServer = false;
    // Of those: the node is alone in its cluster but holds no row of the table.
    bool holdsNoRowsHere = false;
};

struct UpgradeReport {
    bool emptyDatabase = false;
    QStringList createdTables;
    QStringList failedTables; // creations or checks that failed
    QList<TableCheck> checks; // every checked table
    int conceptsInserted = 0;
    bool administratorInserted = false;
    bool defaultRowsFailed = false;
    bool membershipsRebuilt = false;
    bool membershipsFailed = false;
    bool aborted = false; // the tables could not be listed
    // The server was lost on the way: the process stopped there, with one box that says so.
    bool connectionLost = false;
    // Of those: the server was there but did not answer a statement within the read
    // time-out (its disk full, or a table another station holds locked).
    bool notAnswering = false;
    // The server took no writes (read-only, full): the process stopped there, with one box.
    bool writesRefused = false;
    // On a cluster node: tables left on an engine without transactions whose default rows or
    // memberships were not written (they would stay on this node only).
    QStringList defaultRowsLeft;
    int tablesChecked = 0; // of those the column check went through before it stopped
    int tablesToCheck = 0;

    int alterations() const;
};

// The stored forms of the administrator row: code, password and name as ENCRY text.
OperatorRow administratorRow();

class SchemaUpgrade {
public:
    SchemaUpgrade(TModulo &db, UpgradeProgress progress);

    // Run when the operator asks to bring in the data of an older installation after a
    // creation; without one the option is reported as not available.
    void setMigration(std::function<void()> migration) { m_migration = std::move(migration); }

    // The whole process with its boxes, as the form's " Procesar " runs it.
    UpgradeReport procesar();

    // The steps.
    void createDatabase(UpgradeReport &report);        // every table, then the default rows
    void createMissingTables(const QStringList &existing, UpgradeReport &report);
    void checkTables(const QStringList &tables, UpgradeReport &report);
    TableCheck checkTable(const QString &table);
    void insertDefaultRows(UpgradeReport &report);
    void rebuildMemberships(UpgradeReport &report); // asks first when memberships exist

private:
    bool createTable(const TableSpec &table, UpgradeReport &report);
    // Brings the table to InnoDB; false (with the reason in `check`) when it stays on its engine.
    bool convertEngine(const TablePlan &plan, TableCheck &check);
    void offerMigration();

    // Notes a failure that stops the process (the server lost, or taking no writes).
    bool stops(UpgradeReport &report);
    // On a cluster node, whether rows written into `table` now would reach the other nodes
    // (it is not one left on an engine without transactions); noted in the report when not.
    bool replicates(const QString &table, UpgradeReport &report);

    SchemaStore m_store;
    QStringList m_notReplicated; // on a cluster node: tables still on an engine without transactions
    UpgradeProgress m_progress;
    std::function<void()> m_migration;
};

} // namespace velmor::schema
