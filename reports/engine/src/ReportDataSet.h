#pragma once
// A named array data set: field names and rows of text or numbers, as the listing code
// hands them to the engine. Field names are matched without regard to case.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmor::reports {

struct ReportDataSet {
    QString name;
    QStringList fields;
    QList<QVariantList> rows;

    // -1 when the data set has no such field.
    int fieldIndex(const QString &field) const;
    // The value of one cell; an invalid QVariant outside the rows or fields.
    QVariant value(int row, int field) const;
    int rowCount() const { return static_cast<int>(rows.size()); }
};

} // namespace velmor::reports
