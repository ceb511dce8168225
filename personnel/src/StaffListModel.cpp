/*
 * Feeds two read-only grids, one with the staff rows and one with the processed days of an
 * employee. Each model keeps its own copy of the list it is given and announces changes to the
 * views through Qt's reset and remove calls. Text and colour are worked out from that copy
 * whenever a view asks, so nothing derived is stored.
 */
#include "StaffListModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QPalette>

namespace velmor {

namespace {
// Must hold as many captions as columnCount returns, because headerData indexes it directly. The
// text is read as UTF-8 for the "ñ" in the last one.
const char *const kStaffCaptions[] = {"Codigo", "Nombre ", "DNI",  "Fotocheck", "Local", "Grupo",
                                      "Opcion", "Ho",      "Tipo", "HD",        "",      "Cumpleaños"};
const char *const kRevisionCaptions[] = {"Dia", "", "IN", "Sal", "Obs."};
} // namespace

StaffListModel::StaffListModel(QObject *parent) : QAbstractTableModel(parent) {}

void StaffListModel::setRows(const QList<QVariantList> &rows)
{
    // Views drop their selection and current index on a reset, so callers that need the selected
    // row must restore it afterwards.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void StaffListModel::removeRowAt(int row)
{
    // Checked before beginRemoveRows, because a view must not be told of a removal that does not
    // happen.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

int StaffListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StaffListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 12;
}

QVariant StaffListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantList &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        // A row shorter than the grid gives an invalid variant here, which is shown as an empty
        // cell.
        const QVariant v = r.value(index.column());
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return v.toString();
    }
    if (role == Qt::ForegroundRole) {
        // Anything other than "S", an empty or absent value included, counts as inactive.
        if (r.value(staff::Activo).toString().trimmed() == QLatin1String("S"))
            return QBrush(QApplication::palette().color(QPalette::WindowText));
        return QBrush(Qt::red);
    }
    return {};
}

QVariant StaffListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 12)
        return QString::fromUtf8(kStaffCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

RevisionListModel::RevisionListModel(QObject *parent) : QAbstractTableModel(parent) {}

void RevisionListModel::setDays(const QList<RevisionDay> &days)
{
    beginResetModel();
    m_days = days;
    endResetModel();
}

int RevisionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_days.size());
}

int RevisionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant RevisionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_days.size())
        return {};
    const RevisionDay &d = m_days.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return d.dia;
        case 1: return d.diaMes;
        case 2: return d.marca1;
        case 3: return d.marca2;
        case 4: return d.observaci;
        }
    }
    if (role == Qt::ForegroundRole) {
        // The column is not consulted, so the observation colours the whole row.
        switch (observationColour(d.observaci)) {
        case ObservationColour::Plain: return QBrush(QApplication::palette().color(QPalette::WindowText));
        case ObservationColour::Blue: return QBrush(QColor(0, 0, 255));
        case ObservationColour::Red: return QBrush(Qt::red);
        }
    }
    return {};
}

QVariant RevisionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
        return QString::fromLatin1(kRevisionCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

ObservationColour observationColour(const QString &observation)
{
    if (observation.trimmed().isEmpty())
        return ObservationColour::Plain;
    // The cut to five characters comes before the trim, so one leading space is tolerated but not
    // two: " DESC" still gives "DESC" and blue, while "  DESC" leaves "DES" and turns red.
    if (observation.left(5).trimmed().toUpper().startsWith(QLatin1String("DESC")))
        return ObservationColour::Blue;
    return ObservationColour::Red;
}

} // namespace velmor
