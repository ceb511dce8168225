/*
 * Shows a list of value rows as a flat, read-only table under a fixed set of captions. The
 * captions alone decide the number of columns, so longer rows keep their extra values out of
 * sight, and replacing the rows resets the model so that attached views read everything again.
 */
#include "ListingModel.h"

#include "Expression.h"

namespace velmor::reports {

ListingModel::ListingModel(const QStringList &captions, QObject *parent) : QAbstractTableModel(parent), m_captions(captions) {}

void ListingModel::setRows(const QList<QVariantList> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Only the header is announced as changed, so the new list must be as long as the old one; another
// length would need a model reset. With no captions the last section would be -1, hence the test.
void ListingModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    if (!m_captions.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_captions.size()) - 1);
}

int ListingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant ListingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // value() gives an empty variant where a row is shorter than the captions. The tooltip repeats
    // the cell's text, so a cut-off cell can still be read.
    return displayText(m_rows.value(index.row()).value(index.column()));
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return section + 1;
}

} // namespace velmor::reports
