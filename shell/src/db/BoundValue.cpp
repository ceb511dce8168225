/*
 * Turns values into what the query's driver should receive: textBindingOf picks the form of text
 * for the driver, boundValue converts one value and bindValues does so for a whole list.
 */
#include "BoundValue.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>

namespace velmor {

TextBinding textBindingOf(const QSqlDriver *driver)
{
    if (!driver)
        return TextBinding::AsText;
    // The ODBC driver's connection handle is the driver manager's "SQLHANDLE".
    const bool odbc = qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0
                      || qstrcmp(driver->handle().typeName(), "SQLHANDLE") == 0;
    // Either sign is enough, the driver's class name or the type of its handle; without a driver,
    // text stays a QString.
    return odbc ? TextBinding::AsUtf8Bytes : TextBinding::AsText;
}

QVariant boundValue(const QVariant &value, TextBinding binding)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    // A null QString would be bound as NULL, so a non-null empty one takes its place.
    if (binding == TextBinding::AsText)
        return text.isNull() ? QVariant(QString(QLatin1String(""))) : value;
    QByteArray bytes = text.toUtf8();
    if (bytes.isNull())
        bytes = QByteArray(""); // the empty text, not NULL
    return bytes;
}

void bindValues(QSqlQuery &query, const QVariantList &values)
{
    const TextBinding binding = textBindingOf(query.driver());
    for (const QVariant &v : values)
        query.addBindValue(boundValue(v, binding));
}

} // namespace velmor
