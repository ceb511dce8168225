/*
 * Serves a flat grid from lists of strings: views ask data(), which hands the cell to text() for a
 * bounds-checked lookup. Each change to m_rows is made between matching begin and end calls, so
 * attached views learn of it in step with the data.
 */
#include "TextTableModel.h"

namespace velmor {

TextTableModel::TextTableModel(const QStringList &captions, QObject *parent)
    : QAbstractTableModel(parent), m_captions(captions)
{
}

void TextTableModel::setRows(const QList<QStringList> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void TextTableModel::appendRow(const QStringList &row)
{
    const int at = static_cast<int>(m_rows.size());
    // The position is announced before the row exists: with three rows held, the range is 3 to 3.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
}

void TextTableModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString TextTableModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(column);
}

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return text(index.row(), index.column());
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return section + 1;
}

} // namespace velmor
