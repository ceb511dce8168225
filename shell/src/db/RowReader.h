#pragma once
// A result of many rows read through the MariaDB client's own prepared statement: the
// values of each row are fetched into buffers made once for the statement and handed to
// the reader in place (RowValues), with no value object and no list made for a row. Used
// on the connection of a QMYSQL data source; any other source says so, and the caller
// reads its rows another way.

#include "RowValues.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmor {

struct RowReadResult {
    enum class Kind { Done, Failed, Unsupported };
    Kind kind = Kind::Unsupported;
    qint64 rows = 0;
    QStringList columns;
    QString error; // the server's text of a failure
    int number = 0;
};

// Runs `statement`, its '?' placeholders bound in order to `params` (as TModulo binds
// them), and hands every row of its result to `onRow`, in order. The rows come whole from
// the server before the first is handed over: a failure, of the statement or while its
// rows come, hands none.
RowReadResult readEveryRow(const QSqlDatabase &db, const QString &statement, const QVariantList &params,
                           const EachRow &onRow);

} // namespace velmor
