#pragma once
// Base of the test suites that run against the test server: one database for the whole
// suite, and for each test a fresh working folder holding a connection file to it, the
// main program's profile, and a recorder of the operator's boxes.
//
//   class StoreTest : public test::DatabaseSuite<StoreTest> {
//   public:
//       static constexpr const char *kPrefix = "store";
//       static void prepareDatabase(test::TestDatabase &db) { ... }   // optional, once
//   };
//
// A suite that adds its own SetUp calls DatabaseSuite::SetUp() first and returns when
// IsSkipped().

#include "RecordingMessages.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"
#include "app/ProgramProfile.h"

#include <gtest/gtest.h>

namespace velmor::test {

template <typename Suite>
class DatabaseSuite : public ::testing::Test {
public:
    static void prepareDatabase(TestDatabase &) {}

protected:
    static void SetUpTestSuite()
    {
        if (!serverConfigured())
            return;
        db = new TestDatabase(QString::fromLatin1(Suite::kPrefix));
        Suite::prepareDatabase(*db);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        if (!db)
            GTEST_SKIP() << "no test database server (run through scripts/test)";
        setCurrentProgram(ProgramKind::Main);
        db->writeConnectionFile();
    }

    inline static TestDatabase *db = nullptr;
    TestWorkDir dir;
    RecordingMessages boxes;
};

} // namespace velmor::test
