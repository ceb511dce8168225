#pragma once
// The lookup dialog: lists the employees or the schedules named by CTTABLA and hands the
// chosen one back in CBUSQUEDAS (CFILTRO chooses the variant of the result).

#include "LookupSource.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

class TModulo;

class TFrmBusquedas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBusquedas(QWidget *owner = nullptr);
    ~TFrmBusquedas() override;

    // Loads the rows and shows the dialog; returns at once when the keyword is not offered.
    int exec() override;

    void mAgregar();  // choose the current row
    void mCancelar(); // empty result
    void mSalir();    // result unchanged

    QTableView *grid() const { return m_grid; }
    QCheckBox *filterSwitch() const { return m_filterSwitch; }
    QLineEdit *filterBar() const { return m_filterBar; }
    int rowCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    bool load();
    std::unique_ptr<TModulo> m_db;
    std::optional<LookupDefinition> m_definition;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_grid = nullptr;
    QCheckBox *m_filterSwitch = nullptr;
    QLineEdit *m_filterBar = nullptr;
};

} // namespace velmor
