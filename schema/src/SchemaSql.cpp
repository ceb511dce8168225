/*
 * Builds SQL text from registry entries without touching a connection. createTableStatement asks
 * the table for the columns and key of one shape, turns each column into a definition and joins
 * them; names pass through quoteName and default texts through quoteText.
 */
#include "SchemaSql.h"

namespace velmor::schema {

QString quoteName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

// A backslash is an escape character in the server's default SQL mode, so it is doubled like the
// quote: it's becomes 'it''s' and a\b becomes 'a\\b'.
QString quoteText(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString nameList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted.append(quoteName(n));
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString columnDefinition(const QString &name, const QString &type, bool nullable, const QString &defaultSql)
{
    QString out = quoteName(name) + QLatin1Char(' ') + type
                  + (nullable ? QLatin1String(" NULL") : QLatin1String(" NOT NULL"));
    if (!defaultSql.isEmpty())
        out += QLatin1String(" default ") + defaultSql;
    return out;
}

// The default arrives below as finished SQL. An empty literal becomes '' with its quotes, so it
// still yields a clause, whereas DefaultKind::None yields none.
QString columnDefinition(const ColumnSpec &column, Shape shape)
{
    QString defaultSql;
    switch (column.def.kind) {
    case DefaultKind::None:
        break;
    case DefaultKind::Null:
        defaultSql = QStringLiteral("NULL");
        break;
    case DefaultKind::Literal:
        defaultSql = quoteText(QString::fromLatin1(column.def.text));
        break;
    }
    return columnDefinition(column.columnName(), column.typeIn(shape), column.nullable, defaultSql);
}

// A table that already exists is left as it is, whatever its shape, so success does not show that
// it has the requested columns.
QString createTableStatement(const TableSpec &table, Shape shape)
{
    QStringList parts;
    for (const ColumnSpec *c : table.columnsIn(shape))
        parts.append(columnDefinition(*c, shape));
    parts.append(QLatin1String("primary key ") + nameList(table.primaryKey(shape)));
    const QLatin1String engine = shape == Shape::Current ? QLatin1String("InnoDB") : QLatin1String("myisam");
    return QLatin1String("create table if not exists ") + quoteName(table.tableName()) + QLatin1String(" (")
           + parts.join(QLatin1String(", ")) + QLatin1String(") engine=") + engine
           + QLatin1String(" default charset=utf8");
}

} // namespace velmor::schema
