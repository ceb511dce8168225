#pragma once
// Reading the values of a row by column name: the rows of a query or of a work table come
// as lists of values, with the column names beside them.

#include "worktables/CodeKey.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace velmor {

// A value as text: texts as they are, dates as 'YYYY-MM-DD', numbers in plain notation,
// nothing (null) as empty text.
QString valueText(const QVariant &value);
// A value as a date: dates as they are, texts 'YYYY-MM-DD' or 'YYYYMMDD'; invalid otherwise
// (also for the zero date).
QDate valueDate(const QVariant &value);

class RowFields {
public:
    RowFields() = default;
    explicit RowFields(const QStringList &names);

    const QStringList &names() const { return m_names; }
    // Case-insensitive; -1 when the row has no such column.
    int indexOf(const QString &name) const;

    QVariant value(const QVariantList &row, const QString &name) const;
    QString text(const QVariantList &row, const QString &name) const;
    QDate date(const QVariantList &row, const QString &name) const;
    double number(const QVariantList &row, const QString &name) const;

private:
    QStringList m_names;
    QHash<QString, int> m_index;
};

} // namespace velmor
