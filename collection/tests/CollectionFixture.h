#pragma once
// A test database with the collection's tables, created from the schema registry, and a
// connection file in a fresh working folder.

#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include "db/TModulo.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmor::test {

void createSchemaTable(const TestDatabase &db, const char *name);

class CollectionFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }
    // Makes the server refuse every insert into `table`.
    void refuseInserts(const char *table) const;

    static TestDatabase *db;
    TestWorkDir dir;
    RecordingMessages boxes;
    std::unique_ptr<TModulo> modulo;
};

} // namespace velmor::test
