/*
 * Takes the MySQL client's connection pointer out of the Qt driver's handle and reads the
 * transaction flag from it. The second function goes through the first, so a null pointer becomes
 * an empty optional.
 */
#include "ClientConnection.h"

#include <QSqlDriver>
#include <QVariant>

#include <mysql.h>

namespace velmor {

MYSQL *clientConnection(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The QMYSQL driver's handle is the client's connection ("st_mysql*", "MYSQL*").
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "st_mysql*") != 0 && qstrcmp(handle.typeName(), "MYSQL*") != 0))
        return nullptr;
    // The variant stores the pointer itself, so constData() is the address of a MYSQL pointer.
    return *static_cast<MYSQL *const *>(handle.constData());
}

std::optional<bool> serverInTransaction(const QSqlDatabase &db)
{
    MYSQL *mysql = clientConnection(db);
    if (!mysql)
        return std::nullopt;
    return (mysql->server_status & SERVER_STATUS_IN_TRANS) != 0;
}

} // namespace velmor
