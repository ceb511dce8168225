/*
 * Checks how the gap between a listed table and one a server reports becomes ALTER TABLE text.
 * Most plan cases start from a table that matches its spec, disturb a column or the key, pass it
 * to planTable and then compare the plan's fields or the statements built from it. Column changes
 * and key changes come out as separate statements, and an empty string means there is nothing to
 * run. Two table-driven cases cover the helpers underneath: type comparison and turning a reported
 * default into SQL. No database is opened; the expected SQL is compared as exact text.
 */
#include "SchemaRegistry.h"
#include "TablePlan.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

using namespace velmor::schema;

namespace {

// The table as the current shape has it, so each case changes only what it names.
ExistingTable currentTable(const char *name)
{
    // The result is dereferenced unchecked, so the name must be one the schema lists.
    const TableSpec *spec = findTable(QString::fromLatin1(name));
    ExistingTable t;
    t.name = QString::fromLatin1(name);
    for (const ColumnSpec *c : spec->columnsIn(Shape::Current))
        t.columns.append({c->columnName(), c->typeIn(Shape::Current), c->nullable, QString()});
    // The key must be filled in as well, or an otherwise untouched table would show a key
    // difference.
    t.primaryKey = spec->primaryKey(Shape::Current);
    return t;
}

// An unknown name leaves the table unchanged.
void removeColumn(ExistingTable &t, const QString &name)
{
    // Stepping i back after a removal makes the loop look at the column that slid into the freed
    // place.
    for (int i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name)
            t.columns.removeAt(i--);
}

// The pointer leads into t.columns, so use it before columns are added or removed. Callers here
// dereference it at once, so the name must exist.
ExistingColumn *columnOf(ExistingTable &t, const QString &name)
{
    for (ExistingColumn &c : t.columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace

struct SameTypeCase {
    const char *listed;
    const char *reported;
    bool same;
};

// The match ignores case and runs from the start of the listed type: "int(5)" begins with "int",
// but "mediumblob" does not begin with "blob". The closing parenthesis keeps "char(1)" from
// matching "char(10)". An empty reported type matches nothing, although it is a prefix of any
// text.
TEST(TablePlan, ListedTypeMustBeginWithTheReportedOne)
{
    const SameTypeCase cases[] = {
        {"char(5)", "char(5)", true},       {"char(5)", "CHAR(5)", true},
        {"int(5)", "int", true}, // servers that drop the display width
        {"char(100)", "char(50)", false},   {"char(10)", "char(1)", false},
        {"varchar(5)", "char(5)", false},   {"mediumblob", "blob", false},
        {"blob", "mediumblob", false},      {"decimal(15,4)", "decimal(15,4)", true},
        {"int(2)", "int(11) unsigned", false}, {"char(5)", "", false},
    };
    for (const SameTypeCase &c : cases)
        EXPECT_EQ(sameType(QLatin1String(c.listed), QLatin1String(c.reported)), c.same) << c.listed << " / " << c.reported;
}

TEST(TablePlan, UpToDateTableNeedsNothing)
{
    for (const TableSpec &spec : schemaTables()) {
        const TablePlan plan = planTable(spec, currentTable(spec.name));
        EXPECT_TRUE(plan.upToDate()) << spec.name;
        EXPECT_TRUE(alterColumnsStatement(plan.table, plan.changes).isEmpty());
        EXPECT_TRUE(alterKeyStatement(plan).isEmpty());
    }
}

// Clauses follow column order because the server applies them left to right: `gpdesgrup` can be
// placed AFTER `gpgrupo` only once the earlier clause has added it.
TEST(TablePlan, MissingColumnsAreAddedInPlace)
{
    ExistingTable t = currentTable("gpgrupo");
    removeColumn(t, "gpgrupo");   // the first column, also the key
    removeColumn(t, "gpdesgrup"); // follows the missing first column
    removeColumn(t, "gpopcion");  // the last one
    // With no existing key, the key statement must hold only ADD; DROP PRIMARY KEY would fail on a
    // table without one.
    t.primaryKey.clear();
    const TablePlan plan = planTable(*findTable("gpgrupo"), t);
    ASSERT_EQ(plan.changes.size(), 3);
    EXPECT_EQ(alterColumnsStatement(plan.table, plan.changes),
              "ALTER TABLE `gpgrupo` ADD COLUMN `gpgrupo` char(5) NOT NULL default '' FIRST, "
              "ADD COLUMN `gpdesgrup` char(100) NOT NULL default '' AFTER `gpgrupo`, "
              "ADD COLUMN `gpopcion` char(5) NOT NULL default '' AFTER `gpdesgrup2`");
    EXPECT_EQ(alterKeyStatement(plan), "ALTER TABLE `gpgrupo` ADD PRIMARY KEY (`gpgrupo`)");
}

TEST(TablePlan, UncheckedColumnsAreNeverAddedAndAreSkippedAsPlaces)
{
    ExistingTable t = currentTable("fmarcas");
    removeColumn(t, "archivo");
    removeColumn(t, "hora");
    const TablePlan plan = planTable(*findTable("fmarcas"), t);
    ASSERT_EQ(plan.changes.size(), 1);
    EXPECT_EQ(plan.changes[0].column->columnName(), "hora");
    // The place is `fecha`, not the absent `archivo`: an AFTER naming a column the table lacks
    // would be refused.
    EXPECT_EQ(plan.changes[0].after, "fecha");
}

// MODIFY COLUMN restates the whole definition, and the server drops attributes left out of it. So
// only the type comes from the spec, while nullability and default are carried over from the
// existing column. The defaults set here are already SQL expressions, quotes included.
TEST(TablePlan, ChangedTypeKeepsTheColumnsNullRuleAndDefault)
{
    ExistingTable t = currentTable("personal");
    *columnOf(t, "dirrefer") = {"dirrefer", "char(50)", false, "'sin dato'"};
    *columnOf(t, "fechaing") = {"fechaing", "datetime", true, "NULL"};
    const TablePlan plan = planTable(*findTable("personal"), t);
    ASSERT_EQ(plan.changes.size(), 2);
    EXPECT_FALSE(plan.keyDiffers());
    EXPECT_EQ(alterColumnsStatement(plan.table, plan.changes),
              "ALTER TABLE `personal` MODIFY COLUMN `dirrefer` char(100) NOT NULL default 'sin dato', "
              "MODIFY COLUMN `fechaing` date NULL default NULL");
}

TEST(TablePlan, KeyIsRebuiltOnlyWhenItDiffers)
{
    ExistingTable t = currentTable("asiste");
    // Same three columns in another order: order counts in a key, so this must be rebuilt.
    t.primaryKey = QStringList{"CODPERSONA", "fecha", "hora"};
    TablePlan plan = planTable(*findTable("asiste"), t);
    EXPECT_TRUE(plan.changes.isEmpty());
    EXPECT_EQ(alterKeyStatement(plan),
              "ALTER TABLE `asiste` DROP PRIMARY KEY, ADD PRIMARY KEY (`fecha`,`hora`,`codpersona`)");

    t.primaryKey = QStringList{"FECHA", "Hora", "codpersona"}; // names compare without case
    plan = planTable(*findTable("asiste"), t);
    EXPECT_TRUE(plan.upToDate());
}

// capacity is the longest value the new type holds, in the unit of measure: characters for
// CHAR_LENGTH, bytes for LENGTH. Rows that do not narrow expect 0 and an empty measure.
struct NarrowCase {
    const char *table;
    const char *column;
    const char *existing;
    bool narrows;
    qint64 capacity;
    const char *measure;
};

// For example, `dirrefer` is listed as char(100): coming from varchar(120) it narrows with
// capacity 100, coming from char(50) it only grows. A longblob shrinks to 16777215 bytes, which is
// 2^24 - 1.
TEST(TablePlan, ChangesThatCouldCutValuesAreMarked)
{
    const NarrowCase cases[] = {
        {"hphuella", "zfcom", "varchar(5)", true, 4, "CHAR_LENGTH"},
        {"personal", "dirrefer", "char(50)", false, 0, ""},
        {"personal", "dirrefer", "varchar(120)", true, 100, "CHAR_LENGTH"},
        {"fpersonal", "fimagen", "blob", false, 0, ""},
        {"fpersonal", "fimagen", "longblob", true, 16777215, "LENGTH"},
        {"aoperador", "claveop", "char(64)", false, 0, ""},
        {"bpdata", "bploficial", "text", false, 0, ""},
    };
    for (const NarrowCase &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + c.existing);
        // A fresh table for each row keeps one row's type from adding a second change to the next.
        ExistingTable t = currentTable(c.table);
        columnOf(t, QLatin1String(c.column))->type = QLatin1String(c.existing);
        const TablePlan plan = planTable(*findTable(c.table), t);
        // Guards the changes[0] reads below. A failure here leaves the whole test, so later rows
        // do not run.
        ASSERT_EQ(plan.changes.size(), 1);
        EXPECT_EQ(plan.changes[0].narrows, c.narrows);
        EXPECT_EQ(plan.changes[0].capacity, c.capacity);
        EXPECT_EQ(plan.changes[0].measure, QLatin1String(c.measure));
    }
}

// An invalid QVariant means the column has no default, which differs from the text "NULL", a
// default of NULL.
struct DefaultCase {
    QVariant reported;
    const char *sql;
};

// Complete quoted literals, numbers, NULL and the current-timestamp forms pass through unchanged;
// other text is quoted, with quotes and backslashes doubled. After C++ unescaping, 'a\'', DROP
// COLUMN codsoc has an escaped quote, then a closing one, then more text. It is therefore not one
// literal, and the whole of it is quoted again.
TEST(TablePlan, ServerDefaultsBecomeExpressions)
{
    const DefaultCase cases[] = {
        {QVariant(), ""},                       // no default
        {QVariant("NULL"), "NULL"},
        {QVariant("''"), "''"},                 // MariaDB quotes literals
        {QVariant("' '"), "' '"},
        {QVariant("'0000-00-00'"), "'0000-00-00'"},
        {QVariant("0"), "0"},
        {QVariant("0.0000"), "0.0000"},
        {QVariant("abc"), "'abc'"},             // MySQL reports literals bare
        {QVariant("it's"), "'it''s'"},
        {QVariant("current_timestamp()"), "current_timestamp()"},
        {QVariant("CURRENT_TIMESTAMP"), "CURRENT_TIMESTAMP"}, // MySQL's spelling
        {QVariant("current_timestamp(3)"), "current_timestamp(3)"},
        {QVariant("'it''s'"), "'it''s'"},
        {QVariant("'a\\\\b'"), "'a\\\\b'"}, // a\b as MariaDB reports it
        {QVariant("'x\\ny'"), "'x\\ny'"},
        {QVariant("'a\\'', DROP COLUMN codsoc"), "'''a\\\\'''', DROP COLUMN codsoc'"},
        // Bare text of any shape is one closed literal, never clauses of its own.
        {QVariant("'abc"), "'''abc'"},
        {QVariant("a\\"), "'a\\\\'"},
        {QVariant("x(1), DROP COLUMN codsoc"), "'x(1), DROP COLUMN codsoc'"},
        {QVariant("x(1), DROP COLUMN codsoc, ADD COLUMN y int default f(1)"),
         "'x(1), DROP COLUMN codsoc, ADD COLUMN y int default f(1)'"},
        {QVariant("'a', DROP COLUMN codsoc, MODIFY y char(1) default 'b'"),
         "'''a'', DROP COLUMN codsoc, MODIFY y char(1) default ''b'''"},
        {QVariant("0, DROP COLUMN codsoc"), "'0, DROP COLUMN codsoc'"},
        {QVariant("NULL, DROP COLUMN codsoc"), "'NULL, DROP COLUMN codsoc'"},
    };
    for (const DefaultCase &c : cases)
        EXPECT_EQ(defaultSqlFromServer(c.reported), QLatin1String(c.sql)) << c.reported.toString().toStdString();
}
