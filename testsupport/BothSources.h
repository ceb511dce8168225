#pragma once
// Whether the programs under test were handed the test database (a connection file or
// settings of TestDatabase): such a suite runs once through the MySQL client and once
// through ODBC, and the test main checks that CTest has it run both ways
// (VELMOR_ODBC_TWIN, set by velmor_add_test and velmor_add_odbc_run).

#include <atomic>

namespace velmor::test {

inline std::atomic<bool> programsReachedTheDatabase{false};

} // namespace velmor::test
