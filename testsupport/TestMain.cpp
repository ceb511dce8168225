#include "BothSources.h"
#include "SuiteFolders.h"
#include "log/ErrorHandler.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdio>

namespace {
// A suite whose programs reach the test database runs through both sources: CTest names
// its ODBC run in VELMOR_ODBC_TWIN ("none" where it has none). A run by hand, or case by
// case, sets nothing and is not checked, nor is a run without the test script's server,
// whose database cases skip.
int checkedBothWays(int result)
{
    const QByteArray twin = qgetenv("VELMOR_ODBC_TWIN");
    if (twin.isEmpty() || result != 0 || !qEnvironmentVariableIsSet("VELMOR_DB_HOST"))
        return result;
    // A run whose every case skipped (the cluster suite without a cluster) tests nothing
    // either way.
    const testing::UnitTest &run = *testing::UnitTest::GetInstance();
    if (run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count())
        return result;
    const bool odbc = qgetenv("VELMOR_DB_SOURCE").compare("odbc", Qt::CaseInsensitive) == 0;
    const bool reached = velmor::test::programsReachedTheDatabase;
    if (!odbc && reached && twin == "none") {
        std::fprintf(stderr, "The programs of this suite reach the test database: give the suite a run through"
                             " ODBC as well (velmor_add_odbc_run in its CMakeLists.txt).\n");
        return 1;
    }
    if (odbc && !reached) {
        std::fprintf(stderr, "No program of this suite reached the test database, so its run through ODBC"
                             " (%s) tests nothing the other run does not.\n",
                     twin.constData());
        return 1;
    }
    return result;
}
} // namespace

// The suites run under the application class of the programs, so errors escaping an
// event handler reach the program-wide handler as they do in the programs. Forms open on
// one offscreen screen of 1366x768, the smallest screen they must be readable on. Each
// run works in folders of its own (SuiteFolders).
int main(int argc, char **argv)
{
    const velmor::test::SuiteFolders folders;
    if (!folders.ready())
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELMOR_OFFSCREEN_SCREEN);
    velmor::VelmorApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return checkedBothWays(RUN_ALL_TESTS());
}
