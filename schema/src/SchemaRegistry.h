#pragma once
// The one registry of every table of the database: columns in order with type, NULL rule,
// default and key. Creation, the structure check and the tests all read it; no other
// column list exists.
//
// Each table carries two shapes. The original shape is what older installations created
// (MyISAM, the first column types and keys); the current shape is what a new database
// gets today and what the structure check brings an older one to (InnoDB, the later
// column types, the added columns, the rebuilt keys, room for pictures and password
// hashes).

#include <QString>
#include <QStringList>

#include <vector>

namespace velmor::schema {

enum class Shape { Original, Current };

enum class DefaultKind {
    None,    // no default clause
    Literal, // default 'text'
    Null     // default NULL
};

struct DefaultValue {
    DefaultKind kind;
    const char *text;
};

// How the structure check treats a column.
enum class Presence {
    Always,      // created and checked
    NotChecked,  // created, never added nor changed by the check
    AddedByCheck // not in the original shape; the check adds it
};

struct ColumnSpec {
    const char *name;
    const char *type; // type of the original shape
    bool nullable;
    DefaultValue def;
    const char *currentType = nullptr; // type of the current shape when it differs
    Presence presence = Presence::Always;

    QString columnName() const { return QString::fromLatin1(name); }
    QString typeIn(Shape shape) const;
    bool inShape(Shape shape) const { return shape == Shape::Current || presence != Presence::AddedByCheck; }
    bool checked() const { return presence != Presence::NotChecked; }
};

struct TableSpec {
    const char *name;
    std::vector<const char *> originalKey;
    std::vector<const char *> currentKey; // empty when it equals the original key
    std::vector<ColumnSpec> columns;      // every column of both shapes, in table order

    QString tableName() const { return QString::fromLatin1(name); }
    std::vector<const ColumnSpec *> columnsIn(Shape shape) const;
    // The columns the structure check looks at, in order (current shape).
    std::vector<const ColumnSpec *> checkedColumns() const;
    QStringList primaryKey(Shape shape) const;
    const ColumnSpec *column(const QString &name) const; // case-insensitive
};

// Every table, in the order creation and the check process them.
const std::vector<TableSpec> &schemaTables();
// The table of that name (case-insensitive), or nullptr.
const TableSpec *findTable(const QString &name);

} // namespace velmor::schema
