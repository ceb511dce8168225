#pragma once
// The in-memory grid of a listing: the rows of the last Procesar under the listing's
// column captions (rows may hold more values than there are visible columns).

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantList>

namespace velmor::reports {

class ListingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListingModel(const QStringList &captions, QObject *parent = nullptr);

    void setRows(const QList<QVariantList> &rows);
    // New column captions (a listing whose columns follow its data); the count stays.
    void setCaptions(const QStringList &captions);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_captions;
    QList<QVariantList> m_rows;
};

} // namespace velmor::reports
