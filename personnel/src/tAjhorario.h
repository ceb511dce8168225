#pragma once
// "Ajuste de Horarios del Personal": one schedule given to one employee or to many marked
// ones, beside the rest days and, for a varied schedule, the seven day rows of the
// schedule chosen.

#include "AssignStaffGrid.h"
#include "BulkAssignStore.h"
#include "db/TModulo.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolBox;

namespace velmor {

class tAjhorario : public QDialog {
    Q_OBJECT
public:
    explicit tAjhorario(QWidget *owner = nullptr);

    // Shows the employee's schedule (the schedule grid's cursor on it) and its rest days.
    void showEmployee(int row);
    void showSchedule(const QString &code);
    // Gives the schedule under the schedule grid's cursor to the staff concerned.
    void asignar();
    void mSalir();
    void mAyuda();

    TModulo oSqlHorario;

    AssignStaffGrid *staff = nullptr;
    QTableView *horarios = nullptr;
    QStandardItemModel *horariosModel = nullptr;
    std::array<QCheckBox *, 7> descansos{};
    QTableView *semana = nullptr;
    QStandardItemModel *semanaModel = nullptr;
    QToolBox *explorer = nullptr;
    QToolBar *toolBar = nullptr;
    QStatusBar *statusBar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool load();
    int scheduleRow() const;

    BulkAssignStore m_store{oSqlHorario};
    bool m_loaded = false;
};

} // namespace velmor
