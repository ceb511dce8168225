#pragma once

#include <sql.h>

namespace velmor {

// A call into the ODBC driver did what it was asked, with or without a note beside it.
inline bool odbcSucceeded(SQLRETURN r)
{
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

} // namespace velmor
