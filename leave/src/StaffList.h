#pragma once
// The staff list of the leave forms: a grid over the employees with the columns a form
// chooses, sortable, with a filter bar the form shows or hides.

#include "LeaveStore.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

// Before a form goes: its controls stop calling it and filtering for it (focus changes
// while its children are destroyed would otherwise reach the half-destroyed form).
void detachChildren(QObject *form);

class StaffList : public QWidget {
    Q_OBJECT
public:
    using Columns = std::function<QStringList(const StaffRow &)>;
    StaffList(const QStringList &captions, Columns columns, QWidget *owner = nullptr);
    ~StaffList() override;

    void setRows(const QList<StaffRow> &rows);
    const QList<StaffRow> &rows() const { return m_rows; }
    // The employee of the current grid row, or nullptr.
    const StaffRow *current() const;
    // Makes the employee with this code current; false when he is not listed.
    bool selectCode(const QString &code);
    void selectFirst();
    void showFilter(bool on);

    QTableView *view() const { return m_view; }
    QLineEdit *filterBar() const { return m_filter; }

signals:
    void currentChanged();
    void activated(); // double click

private:
    Columns m_columns;
    QList<StaffRow> m_rows;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_filter = nullptr;
};

// A grid of fixed text rows (the forms' lists of days and permissions), sortable.
class TextGrid : public QWidget {
    Q_OBJECT
public:
    explicit TextGrid(const QStringList &captions, QWidget *owner = nullptr);
    ~TextGrid() override;
    void setRows(const QList<QStringList> &rows);
    int rowCount() const;
    QString text(int row, int column) const;
    // The grid row of the current cell, as a row of setRows; -1 when none.
    int currentRow() const;
    void selectRow(int row);
    void highlight(const QList<int> &rows);
    void showFilter(bool on);
    QTableView *view() const { return m_view; }
    QStandardItemModel *model() const { return m_model; }

signals:
    void currentChanged(int row);

private:
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_filter = nullptr;
};

} // namespace velmor
