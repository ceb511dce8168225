#pragma once
// What the structure check must do to one existing table: the comparison of its columns
// and primary key against the registry, and the alteration statements that follow.
// Pure computation: the caller reads the table's structure and runs the statements.

#include "SchemaRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace velmor::schema {

struct ExistingColumn {
    QString name;
    QString type; // as the server reports it, e.g. "char(5)"
    bool nullable = false;
    QString defaultSql; // the default as an SQL expression ("'x'", "0", "NULL"); empty: none
};

// The default of a column as information_schema reports it (COLUMN_DEFAULT), turned into
// an SQL expression: MariaDB reports quoted literals, "NULL" and expressions; MySQL reports
// bare literals, which are quoted here. A null value means the column has no default.
QString defaultSqlFromServer(const QVariant &columnDefault);

struct ExistingTable {
    QString name; // as the server spells it
    QList<ExistingColumn> columns;
    QStringList primaryKey; // in key order; empty when the table has none
    QString engine;         // "MyISAM", "InnoDB", ...; empty when not known
    const ExistingColumn *column(const QString &name) const; // case-insensitive
};

struct ColumnChange {
    enum class Kind { Add, Change };
    Kind kind = Kind::Add;
    const ColumnSpec *column = nullptr;
    QString after;        // Add: the column it follows; empty: first place
    QString existingType; // Change: the type the table has now
    // Change: the column keeps its own NULL rule and default under the new type.
    bool existingNullable = false;
    QString existingDefaultSql;
    // Change only: the new type holds less than the old one. The change may then cut
    // stored values, so it is made only when every stored value fits `capacity`,
    // measured with `measure` ("CHAR_LENGTH" or "LENGTH").
    bool narrows = false;
    qint64 capacity = 0;
    QString measure;
};

struct TablePlan {
    QString table;
    const TableSpec *spec = nullptr;
    QList<ColumnChange> changes;
    QStringList existingKey;
    QStringList wantedKey;
    QString existingEngine;

    bool keyDiffers() const;
    // Every table of the schema is an InnoDB table (older databases made them MyISAM).
    bool engineDiffers() const;
    bool upToDate() const { return changes.isEmpty() && !keyDiffers() && !engineDiffers(); }
};

// True when the registry's type `listed` begins with the reported type (case aside), so
// "int(5)" matches a server that reports "int" without a display width.
bool sameType(const QString &listed, const QString &reported);

TablePlan planTable(const TableSpec &spec, const ExistingTable &existing);

// One ALTER TABLE holding every column clause, or an empty text when there is none.
QString alterColumnsStatement(const QString &table, const QList<ColumnChange> &changes);
// The primary key in one statement: "DROP PRIMARY KEY, ADD PRIMARY KEY (...)", or only the
// ADD for a table without one; empty when the key already is the wanted one.
QString alterKeyStatement(const TablePlan &plan);
// "ENGINE=InnoDB" for a table on another engine; empty when it is on InnoDB already.
QString alterEngineStatement(const TablePlan &plan);
// The statements that bring a table on another engine to InnoDB, in order; none when it
// is on InnoDB already. `replicated`: on a cluster node, where rows of a table without
// transactions reach no other node and an ALTER runs on each node against its own copy,
// the rows move through statements that replicate: a new InnoDB table of the same
// columns and keys, filled from the table, takes its name, and the old one is dropped.
QStringList engineStatements(const TablePlan &plan, bool replicated);
// Whether this server may bring a table on another engine to InnoDB by itself. A plain
// server holds every row of the table. A cluster node may not know where the rows are (a
// restore through one node leaves them there only, and those statements would replace the
// table on every node with this node's copy of it, also on a node that joins later): it
// converts a table only while it is alone in its cluster and holds rows of it, and leaves
// it alone otherwise. `clusterSize`: the nodes of the cluster, nothing when unknown;
// `holdsRows`: whether the table has rows on this server.
bool mayConvertEngineHere(bool clusterNode, std::optional<int> clusterSize, bool holdsRows);
// The tables those statements leave behind when they stop part way (a check that was
// ended); they are dropped before the statements run again.
QString engineCopyTable(const QString &table);
QString engineFormerTable(const QString &table);

} // namespace velmor::schema
