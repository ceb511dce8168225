#pragma once
// What a value bound to a statement becomes. Text in this system is never NULL: an unset
// QString (a field never typed into, a member left as it was made) is the empty text, as
// every column that holds text expects; the server refuses NULL for a NOT NULL column in
// a single-row insert and turns it silently into its empty value elsewhere. Every other
// value, an invalid QVariant (SQL NULL on purpose) included, is bound as it is.
//
// Through an ODBC data source a text goes as its UTF-8 bytes: Qt 6.4's ODBC driver binds a
// QString with a length that counts its terminating zero, so the server would compare and
// store the text with a NUL after it. The MariaDB ODBC driver sends such bytes as text in
// the connection's character set, which is how the MySQL client sends a QString: the
// server reads the same value through either source.

#include <QVariant>
#include <QVariantList>

class QSqlDriver;
class QSqlQuery;

namespace velmor {

enum class TextBinding {
    AsText,      // the driver sends a QString as it is (MySQL client, SQLite)
    AsUtf8Bytes, // the driver would add a NUL to a QString (ODBC)
};

TextBinding textBindingOf(const QSqlDriver *driver);

QVariant boundValue(const QVariant &value, TextBinding binding = TextBinding::AsText);

// Binds `values` in order to the placeholders of the prepared `query`, as its driver takes them.
void bindValues(QSqlQuery &query, const QVariantList &values);

} // namespace velmor
