#pragma once
// The model behind the grids of the forms: rows of texts under column captions, read-only
// to the view. Rows are held as plain lists, so a grid of a long download or a large
// register costs one list per row and a view repaints only what it shows.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace velmor {

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TextTableModel(const QStringList &captions, QObject *parent = nullptr);

    // Replaces every row; a row with fewer texts than columns shows blanks.
    void setRows(const QList<QStringList> &rows);
    void appendRow(const QStringList &row);
    void clear();

    QStringList captions() const { return m_captions; }
    const QStringList &row(int r) const { return m_rows.at(r); }
    // The text of a cell; empty outside the rows or the row's texts.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_captions;
    QList<QStringList> m_rows;
};

} // namespace velmor
