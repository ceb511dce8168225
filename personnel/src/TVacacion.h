#pragma once
// "Mantenimiento de Personal", the earlier staff maintenance form: the staff list with the
// selected employee's data, adding and editing through the employee edit form, deleting,
// the painted staff card, the period analysis as text (with a copy in the export folder),
// the punch review, the table print of the list and its spreadsheet export.

#include "PersonnelStore.h"

#include "db/TModulo.h"

#include <QDialog>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QProgressBar;
class QSortFilterProxyModel;
class QTableView;
class QToolBox;

namespace velmor {

class StaffListModel;
class RevisionListModel;

class TVacacion : public QDialog {
    Q_OBJECT
public:
    explicit TVacacion(QWidget *owner = nullptr);
    ~TVacacion() override;

    void mCargar();
    void showRow(int row);
    void mAgregar();
    void mEditar();
    void mAnular();
    void mFicha();
    void mRevisar();
    void mAjustar();
    void mListado();
    QString mExportar();
    void mKardex();
    void mSalir();
    void mDetalle(int revisionRow);
    void selectRow(int row);

    // Modal children (the edit form) and prints (a device instead of the preview); tests.
    void setDialogRunner(std::function<void(QDialog &)> runner) { m_runDialog = std::move(runner); }
    void setPrintTarget(QPagedPaintDevice *target) { m_target = target; }
    // The period analysis of the last Revisar.
    const QString &analysisText() const { return m_analysis; }

    StaffListModel *staffModel() const { return m_model; }
    RevisionListModel *revisionModel() const { return m_revision; }
    QCheckBox *revision() const { return m_revisionCheck; }
    QCheckBox *filtro() const { return m_filtro; }
    QLineEdit *filterEdit() const { return m_filterEdit; }
    QTableView *grid() const { return m_grid; }
    QDateEdit *fechaInicio() const { return m_fechaIni; }
    QDateEdit *fechaFinal() const { return m_fechaFin; }
    QButtonGroup *marcas() const { return m_marcas; }
    QCheckBox *detallado() const { return m_detallado; }
    QLabel *orderLabel() const { return m_order; }
    QToolBox *panels() const { return m_panel; }
    QAction *action(const QString &text) const;
    QVariantList currentRow() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void print(const std::function<void(QPagedPaintDevice &)> &paint, const QString &jobTitle);
    void paintCard(QPagedPaintDevice &device, const QVariantList &card, const QString &picture);
    void showPanels();
    int currentSourceRow() const;
    // The staff rows the grid shows, through its filter bar and in its order.
    QList<QVariantList> listedRows() const;

    TModulo m_modulo;
    PersonnelStore m_store{m_modulo};
    std::function<void(QDialog &)> m_runDialog;
    QPagedPaintDevice *m_target = nullptr;
    QString m_analysis;
    bool m_showing = false;

    StaffListModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    RevisionListModel *m_revision = nullptr;
    QTableView *m_grid = nullptr;
    QTableView *m_revisionGrid = nullptr;
    QCheckBox *m_filtro = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QCheckBox *m_revisionCheck = nullptr;
    QCheckBox *m_detallado = nullptr;
    QButtonGroup *m_marcas = nullptr;
    QDateEdit *m_fechaIni = nullptr;
    QDateEdit *m_fechaFin = nullptr;
    QLabel *m_order = nullptr;
    QLabel *m_photo = nullptr;
    QToolBox *m_panel = nullptr;
    QList<QLineEdit *> m_fields;
    QList<QWidget *> m_pages;
    QProgressBar *m_progress = nullptr;
    QList<QAction *> m_actions;
};

} // namespace velmor
