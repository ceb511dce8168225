/*
 * Creates single tables in a test's database from the schema's own specifications, and turns an
 * unknown name into a test failure instead of running SQL.
 */
#include "SchemaTables.h"

#include "SchemaRegistry.h"
#include "SchemaSql.h"

#include <gtest/gtest.h>

namespace velmor::test {

void createTable(const TestDatabase &db, const QString &name, const QString &engine)
{
    const schema::TableSpec *spec = schema::findTable(name);
    if (!spec) {
        ADD_FAILURE() << "no table " << name.toStdString() << " in the schema";
        return;
    }
    QString statement = schema::createTableStatement(*spec, schema::Shape::Current);
    // The match is exact and case-sensitive; a statement with the clause spelled differently would
    // keep its engine.
    statement.replace(QLatin1String("engine=InnoDB"), QStringLiteral("engine=%1").arg(engine));
    // An existing table is dropped with its rows, so each call starts empty.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    db.exec(statement);
}

void createTableIfMissing(const TestDatabase &db, const QString &name)
{
    if (const schema::TableSpec *spec = schema::findTable(name))
        db.exec(schema::createTableStatement(*spec, schema::Shape::Current));
    else
        ADD_FAILURE() << "no table " << name.toStdString() << " in the schema";
}

} // namespace velmor::test
