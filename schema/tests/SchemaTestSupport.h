/*
 * Supplies the common ground of the database suites. SetUp makes the database, then the connection
 * file, then the module, and TearDown releases the module before the database. Tests hand the
 * module and the three recorders to the code they run, queue answers in the box recorder, and then
 * read the outcome through the query helpers. Those helpers use the fixture's own connection and
 * the server's catalogue, so they do not rely on what the tested code believes it did.
 */
#pragma once
// Fixtures of the schema suites: a fresh database per test with a connection file in a
// fresh working folder, a progress recorder, and the structure read back independently
// of the code under test.

#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "QtPrinting.h"
#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <memory>

namespace velmor::test {

// Both numbers start at -1, which tells a bar that was never begun from one that was begun and
// stayed at 0.
class RecordingProgress : public Progress {
public:
    // Restarts the position for a new stage but keeps the earlier texts, so a recorder used for
    // several runs accumulates them.
    void begin(const QString &text, int total) override
    {
        texts.append(text);
        // The parameter hides the member of the same name, so this-> is required.
        this->total = total;
        last = 0;
    }
    void advance(int done) override { last = done; }
    void setText(const QString &text) override { texts.append(text); }
    void end() override { ++ended; }

    QStringList texts;
    int total = -1;
    int last = -1;
    int ended = 0;
};

struct ColumnRow {
    QString name;
    QString type;
    bool nullable;
    QVariant defaultValue;
};

class SchemaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp with db and modulo still null. The test body is then not
        // run, but TearDown is, and resetting null pointers there does nothing.
        if (!serverConfigured())
            GTEST_SKIP() << "no test database server (run through scripts/test)";
        db = std::make_unique<TestDatabase>(QStringLiteral("schema"));
        // Must come before the module is made, because TModulo is given no connection details.
        db->writeConnectionFile();
        // The fixtures write rows the way the programs do: zero dates, omitted columns.
        db->exec(QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"));
        modulo = std::make_unique<TModulo>();
    }
    void TearDown() override
    {
        // The module goes first, so that it does not outlive the database it works on.
        modulo.reset();
        db.reset();
    }

    // Every table of the registry in its original shape (as older installations have
    // them), except those named.
    void createOriginalSchema(const QStringList &except = {})
    {
        for (const schema::TableSpec &t : schema::schemaTables())
            if (!except.contains(t.tableName()))
                db->exec(schema::createTableStatement(t, schema::Shape::Original));
    }

    // A failing statement is recorded as a test failure and yields an empty list, so the caller
    // carries on. A valid query without rows gives the same empty list but no failure.
    QList<QVariantList> rows(const QString &sql) const
    {
        QSqlQuery q(db->connection());
        QList<QVariantList> out;
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i));
            out.append(row);
        }
        return out;
    }

    QStringList tables() const
    {
        QStringList out;
        for (const auto &r : rows(QStringLiteral("SHOW TABLES")))
            out.append(r.value(0).toString());
        return out;
    }

    // Sorted by ordinal position, so an index into the list is the column's place in the table. An
    // unknown table gives an empty list.
    QList<ColumnRow> columns(const QString &table) const
    {
        QList<ColumnRow> out;
        for (const auto &r : rows(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT FROM "
                                                 "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                                                 "TABLE_NAME = '%2' ORDER BY ORDINAL_POSITION")
                                      .arg(db->name(), table)))
            out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString() == "YES", r.value(3)});
        return out;
    }

    // Follows the order inside the key, not the order of the columns in the table.
    QStringList primaryKey(const QString &table) const
    {
        QStringList out;
        for (const auto &r : rows(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE "
                                                 "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' AND INDEX_NAME = 'PRIMARY' "
                                                 "ORDER BY SEQ_IN_INDEX")
                                      .arg(db->name(), table)))
            out.append(r.value(0).toString());
        return out;
    }

    // Returns the engine in the server's own spelling: a table created with engine=myisam is
    // reported as MyISAM.
    QString engine(const QString &table) const
    {
        return db->scalar(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                         "AND TABLE_NAME = '%2'")
                              .arg(db->name(), table))
            .toString();
    }

    // The table's columns, types and key are those of the registry's current shape.
    void expectCurrentShape(const schema::TableSpec &spec) const
    {
        SCOPED_TRACE(spec.name);
        const QList<ColumnRow> actual = columns(spec.tableName());
        const auto wanted = spec.columnsIn(schema::Shape::Current);
        // Protects the indexing below. It leaves only this helper, so a caller looping over tables
        // goes on with the next one.
        ASSERT_EQ(actual.size(), qsizetype(wanted.size()));
        for (int i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].name, wanted[i]->columnName());
            EXPECT_EQ(actual[i].type, wanted[i]->typeIn(schema::Shape::Current)) << wanted[i]->name;
        }
        EXPECT_EQ(primaryKey(spec.tableName()), spec.primaryKey(schema::Shape::Current));
    }

    std::unique_ptr<TestDatabase> db;
    // Built together with the fixture, hence before SetUp writes the connection file into the
    // working folder.
    TestWorkDir dir;
    RecordingMessages boxes;
    std::unique_ptr<TModulo> modulo;
    RecordingProgress tablesBar, columnsBar, dataBar;
};

} // namespace velmor::test
