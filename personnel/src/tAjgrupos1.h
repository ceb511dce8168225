#pragma once
// "Ajuste de Grupos y Opciones": one or many employees moved to another option, another
// group or both, their memberships of nivelpersonal moved with them; and the list of one
// employee's memberships, where those other than the main one can be removed.

#include "AssignStaffGrid.h"
#include "BulkAssignStore.h"
#include "db/TModulo.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolBox;

namespace velmor {

class tAjgrupos1 : public QDialog {
    Q_OBJECT
public:
    explicit tAjgrupos1(QWidget *owner = nullptr);

    enum class Change { Option, Group, Both };
    // Moves the staff concerned to the option and/or group under the grids' cursors.
    void asignar(Change change);
    void loadMemberships(int row);
    void eliminar();
    void mSalir();
    void mAyuda();

    TModulo oSqlGrupos;

    AssignStaffGrid *staff = nullptr;
    QTableView *opciones = nullptr;
    QTableView *grupos = nullptr;
    QTableView *detalle = nullptr;
    QStandardItemModel *opcionesModel = nullptr;
    QStandardItemModel *gruposModel = nullptr;
    QStandardItemModel *detalleModel = nullptr;
    QPushButton *eliminarButton = nullptr;
    QToolBox *explorer = nullptr;
    QToolBar *toolBar = nullptr;
    QStatusBar *statusBar = nullptr;

    const QList<Membership> &memberships() const { return m_memberships; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool load(bool *closing);
    QString chosen(QTableView *view, QStandardItemModel *model) const;
    QString question(Change change, AssignStaffGrid::Target target, const QString &name, int n, const QString &option,
                     const QString &group) const;

    BulkAssignStore m_store{oSqlGrupos};
    bool m_loaded = false;
    QList<Membership> m_memberships;
    int m_membershipsOf = -1;
};

} // namespace velmor
