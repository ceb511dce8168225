#pragma once
// The MariaDB client's own connection under a QMYSQL data source, for what the Qt driver
// does not offer (array binding, rows fetched in place).

#include <QSqlDatabase>

#include <optional>

struct st_mysql;

namespace velmor {

// The connection of an open QMYSQL data source; nullptr for a closed one or any other source.
st_mysql *clientConnection(const QSqlDatabase &db);

// What the server said with its last answer on a QMYSQL data source: whether the session
// is inside a transaction. Nothing for any other source.
std::optional<bool> serverInTransaction(const QSqlDatabase &db);

} // namespace velmor
