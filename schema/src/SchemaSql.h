#pragma once
// Statement texts built from the registry: column definitions, creation statements and
// the quoting of names and texts. Only registry data goes into them.

#include "SchemaRegistry.h"

#include <QString>
#include <QStringList>

namespace velmor::schema {

// `name`, with inner backquotes doubled.
QString quoteName(const QString &name);
// 'text', with quotes and backslashes escaped.
QString quoteText(const QString &text);
// (`a`,`b`)
QString nameList(const QStringList &names);

// `name` type NULL|NOT NULL [default ...], as in creation and in the check's alterations.
QString columnDefinition(const ColumnSpec &column, Shape shape);
// The same with the NULL rule and default given (defaultSql empty: no default clause).
QString columnDefinition(const QString &name, const QString &type, bool nullable, const QString &defaultSql);
// "create table if not exists" with the columns, the primary key, engine and charset.
QString createTableStatement(const TableSpec &table, Shape shape);

} // namespace velmor::schema
