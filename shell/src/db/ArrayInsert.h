#pragma once
// One statement run for many rows at once through the MariaDB client's array binding: the
// statement holds one row of '?' placeholders, the values of every row go in one
// request, each still a bound parameter. Used on the connection of a QMYSQL data source;
// any other source (ODBC, a MySQL server without array binding) says so, and the caller
// sends its rows another way.

#include "RowTexts.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace velmor {

struct ArrayInsertResult {
    enum class Kind { Done, Failed, Unsupported };
    Kind kind = Kind::Unsupported;
    qint64 affected = 0;
    QString error; // the server's text of a failure
    int number = 0;
};

// Whether the open data source offers array binding.
bool arrayBindingAvailable(const QSqlDatabase &db);

// What the server said of the last statement run on the data source's connection: the
// "Records: 3  Duplicates: 1  Warnings: 0" of a statement of many rows. Empty when it said
// nothing (a statement of one row) or the source is not a MariaDB connection.
QString lastStatementInfo(const QSqlDatabase &db);

// Runs `statement` for each row of `values` (`columns` values a row, row after row).
ArrayInsertResult runForEveryRow(QSqlDatabase db, const QString &statement, int columns, const QVariantList &values);
// The same for rows already in the client's form.
ArrayInsertResult runForEveryRow(QSqlDatabase db, const QString &statement, const RowTexts &rows);

} // namespace velmor
