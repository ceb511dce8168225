#pragma once
// Bulk rows through an ODBC data source, sent as the driver's parameter arrays: the
// statement of one row of placeholders is prepared once and every column is bound once, to
// an array of that column's values for a few thousand rows, and the driver sends them in
// one go. Through the Qt driver each value would be bound on its own (the Qt driver and the
// MariaDB ODBC driver both spend longer on a bound value than the server spends storing
// it), and a multi-row statement binds as many values. Every value stays a bound parameter
// and is sent as the Qt driver sends it: texts as their UTF-8 bytes, whole numbers and
// decimals as numbers, NULL as NULL. Rows holding values of other kinds (dates) go as before.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace velmor {

struct OdbcArrayResult {
    enum class Kind {
        Done,        // every row was written
        Failed,      // the driver or the server refused (error, number, state say why)
        Unsupported, // not an ODBC source, or values of a kind not sent this way
    };
    Kind kind = Kind::Unsupported;
    qint64 affected = 0;
    QString error;
    int number = 0;
    QString state;
};

// Runs the one-row `statement` (its `columns` placeholders) for every row of `values`
// (`columns` values a row) on the ODBC data source `db`, at most `rowsPerExecute` rows a
// time. Unsupported leaves the data source as it was.
OdbcArrayResult runOdbcArrays(const QSqlDatabase &db, const QString &statement, int columns,
                              const QVariantList &values, int rowsPerExecute);

} // namespace velmor
