#pragma once
// The grids of the staff browse: the staff list (rows of the list query; inactive
// employees in red) and the revision list of the selected employee's processed days.

#include "PersonnelStore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariantList>

namespace velmor {

class StaffListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column of the birth date, shown while "Mostrar Cumpleaños" is checked.
    static constexpr int kBirthdayColumn = 11;
    static constexpr int kHiddenColumn = 10;
    static constexpr int kFotocheckColumn = 3;

    explicit StaffListModel(QObject *parent = nullptr);
    void setRows(const QList<QVariantList> &rows);
    const QList<QVariantList> &rows() const { return m_rows; }
    void removeRowAt(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QVariantList> m_rows;
};

class RevisionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RevisionListModel(QObject *parent = nullptr);
    void setDays(const QList<RevisionDay> &days);
    const QList<RevisionDay> &days() const { return m_days; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RevisionDay> m_days;
};

// The colour of an observation in the revision list: none for an empty one, blue for a
// rest day ("DESC..."), red for any other.
enum class ObservationColour { Plain, Blue, Red };
ObservationColour observationColour(const QString &observation);

} // namespace velmor
