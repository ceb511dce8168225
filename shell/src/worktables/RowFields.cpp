/*
 * Turns the loosely typed values of a row into text, dates and numbers. A RowFields maps
 * lowercased column names to positions once, and its readers then fetch a value by name and pass
 * it to the converters. A missing column yields an invalid value, which comes out as empty text,
 * an invalid date or 0.
 */
#include "worktables/RowFields.h"

#include <QDateTime>

namespace velmor {

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QDate valueDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDate();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default: {
        const QString t = value.toString().trimmed();
        // A zero date has month 0, so it fails both formats and stays invalid.
        QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        return d;
    }
    }
}

RowFields::RowFields(const QStringList &names) : m_names(names)
{
    for (int i = 0; i < names.size(); ++i) {
        // The first of two equal names keeps the index: "a, b, A" maps "a" to 0. Blanks are cut
        // here but not in indexOf(), so callers must pass names without them.
        const QString key = names[i].trimmed().toLower();
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

int RowFields::indexOf(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant RowFields::value(const QVariantList &row, const QString &name) const
{
    const int i = indexOf(name);
    return i >= 0 && i < row.size() ? row[i] : QVariant();
}

QString RowFields::text(const QVariantList &row, const QString &name) const
{
    return valueText(value(row, name));
}

QDate RowFields::date(const QVariantList &row, const QString &name) const
{
    return valueDate(value(row, name));
}

double RowFields::number(const QVariantList &row, const QString &name) const
{
    return value(row, name).toDouble();
}

} // namespace velmor
