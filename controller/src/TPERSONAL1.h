#pragma once
// "Registrar y Enrolar Huella Digital": the staff list of the device-controller program,
// from which the operator opens one employee's fingerprint form.

#include "db/TModulo.h"

#include <QDialog>
#include <QVariantList>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

class TCZKEM;
class TONDRASIL;

class TPERSONAL1 : public QDialog {
    Q_OBJECT
public:
    TPERSONAL1(TCZKEM &zkem, TONDRASIL &tqw, QWidget *owner = nullptr);
    ~TPERSONAL1() override;

    // False (the operator has been told) when the list cannot be shown.
    bool mCargar();
    void mEditar();
    void mSalir();

    // How the list runs the employee form; tests replace it.
    using DialogRunner = std::function<void(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    QTableView *grid() const { return m_grid; }
    QCheckBox *filtro() const { return m_filtro; }
    QLineEdit *filterEdit() const { return m_filterEdit; }
    int rowCount() const;
    QVariantList currentRow() const;

protected:
    void done(int result) override;

private:
    void build();
    void rowChanged();

    TCZKEM &m_zkem;
    TONDRASIL &m_tqw;
    std::unique_ptr<TModulo> m_modulo;
    QList<QVariantList> m_rows;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_grid = nullptr;
    QCheckBox *m_filtro = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    DialogRunner m_runDialog;
};

} // namespace velmor
