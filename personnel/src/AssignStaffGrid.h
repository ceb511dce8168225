#pragma once
// The staff grid of the bulk assignment forms: a sortable grid with an optional filter
// bar ("Filtrado Especial") and the choice between one selected row ("Seleccion simple")
// and several marked rows ("Seleccion multiple").

#include "BulkAssignStore.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

// A read-only grid of single whole rows over `model`: the code lists beside the staff.
QTableView *codeGrid(QWidget *parent, QStandardItemModel *model);
// Puts `rows` in the model of a code list, each row's first values up to the model's
// columns, in place of what it held.
void fillCodeGrid(QStandardItemModel *model, const QList<QStringList> &rows);

class AssignStaffGrid : public QWidget {
    Q_OBJECT
public:
    using Column = std::function<QString(const AssignStaffRow &)>;
    AssignStaffGrid(const QStringList &captions, QList<Column> columns, const QString &filterGroup,
                    const QString &selectionGroup, QWidget *parent = nullptr);

    void setRows(const QList<AssignStaffRow> &rows);
    const QList<AssignStaffRow> &rows() const { return m_rows; }
    AssignStaffRow &row(int i) { return m_rows[i]; }
    // Shows the row's values again after a change.
    void refreshRow(int i);

    // The row under the cursor; nothing without one.
    std::optional<int> current() const;
    void setCurrent(int i);
    // The marked rows in grid order (multiple selection only).
    QList<int> marked() const;
    bool multiple() const;
    void setMultiple(bool on);
    void setFilterShown(bool on);

    QTableView *view() const { return m_view; }
    QLineEdit *filterBar() const { return m_filter; }
    QCheckBox *filterCheck() const { return m_filterCheck; }
    QRadioButton *simpleChoice() const { return m_simple; }
    QRadioButton *multipleChoice() const { return m_multiple; }

    // The staff the assignment concerns, as the forms apply it: several marked rows, or the
    // current row (simple selection, or one marked row); nothing with no marked row.
    enum class Target { None, NoCurrent, One, OneMarked, Many };
    Target target(QList<int> *rows) const;
    // The target as an assignment takes it: None as well when no row is current, after
    // telling the operator to choose one.
    Target assignmentTarget(QList<int> *rows) const;

signals:
    void currentChanged(int row);

private:
    QList<AssignStaffRow> m_rows;
    QList<Column> m_columns;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_filter = nullptr;
    QCheckBox *m_filterCheck = nullptr;
    QRadioButton *m_simple = nullptr;
    QRadioButton *m_multiple = nullptr;
};

} // namespace velmor
