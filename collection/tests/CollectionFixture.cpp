/*
 * Runs form tests against a real database server. One TestDatabase is created for the whole suite,
 * and without a configured server it stays null and tests are skipped. Otherwise SetUp rebuilds
 * four tables from the schema registry, so no rows pass between tests, then writes the connection
 * file and builds the TModulo.
 */
#include "CollectionFixture.h"

#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "app/ProgramProfile.h"

namespace velmor::test {

TestDatabase *CollectionFixture::db = nullptr;

void createSchemaTable(const TestDatabase &db, const char *name)
{
    // An unknown name ends this helper before anything is dropped.
    const schema::TableSpec *spec = schema::findTable(QString::fromLatin1(name));
    ASSERT_NE(spec, nullptr) << name;
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(name)));
    db.exec(schema::createTableStatement(*spec, schema::Shape::Current));
}

void CollectionFixture::SetUpTestSuite()
{
    if (serverConfigured())
        db = new TestDatabase(QStringLiteral("collect"));
}

void CollectionFixture::TearDownTestSuite()
{
    delete db;
    db = nullptr;
}

void CollectionFixture::SetUp()
{
    if (!db)
        GTEST_SKIP() << "no test database server (run through scripts/test)";
    setCurrentProgram(ProgramKind::Main);
    for (const char *t : {"fmarcas", "asiste", "personal", "zfreloj"})
        createSchemaTable(*db, t);
    db->writeConnectionFile();
    modulo = std::make_unique<TModulo>();
}

void CollectionFixture::refuseInserts(const char *table) const
{
    // Dropping the table removes its trigger too.
    db->exec(QStringLiteral("CREATE TRIGGER %1_refuses BEFORE INSERT ON %1 FOR EACH ROW"
                            " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                 .arg(QLatin1String(table)));
}

} // namespace velmor::test
