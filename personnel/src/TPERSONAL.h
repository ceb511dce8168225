#pragma once
// "Mantenimiento de Personal": the employees the signed-in operator may see, the selected
// employee's contact data, photo and processed days, and the entry to editing, deleting,
// the punch review and the staff reports.

#include "PersonnelStore.h"
#include "StaffReports.h"

#include "db/TModulo.h"
#include "operators/StaffVisibility.h"
#include "ui/Progress.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QTableView;
class QToolBox;

namespace velmor {

class StaffListModel;
class RevisionListModel;

class TPERSONAL : public QDialog {
    Q_OBJECT
public:
    explicit TPERSONAL(QWidget *owner = nullptr);
    ~TPERSONAL() override;

    // Actions of the menu and toolbar.
    // False (after its box) when the staff could not be read.
    bool mCargar();
    void mNuevo();
    void mEditar();
    void mAnular();
    void mAjustar();
    void mFicha();
    void mListar(const QString &caption);
    void mRevisar(const QString &caption);
    void mDetalle(int revisionRow);
    void mSalir();
    void showRow(int row);
    void selectRow(int row);

    // How the form runs its modal children (the edit form); tests replace it.
    using DialogRunner = std::function<void(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    void setProgress(Progress *progress) { m_progress = progress; }

    StaffListModel *staffModel() const { return m_model; }
    RevisionListModel *revisionModel() const { return m_revision; }
    QTableView *grid() const { return m_grid; }
    QCheckBox *soloActivos() const { return m_soloActivos; }
    QCheckBox *verImagen() const { return m_verImagen; }
    QCheckBox *revision() const { return m_revisionCheck; }
    QCheckBox *filtro() const { return m_filtro; }
    QCheckBox *cumpleanos() const { return m_cumple; }
    QLineEdit *filterEdit() const { return m_filterEdit; }
    QDateEdit *fechaInicio() const { return m_fechaIni; }
    QDateEdit *fechaFinal() const { return m_fechaFin; }
    QLabel *photo() const { return m_photo; }
    QToolBox *sidePanel() const { return m_panel; }
    QLineEdit *field(const QString &caption) const;
    QMenu *listMenu() const { return m_listMenu; }
    QMenu *revisionMenu() const { return m_revisionMenu; }
    QMenu *specialMenu() const { return m_specialMenu; }
    QAction *action(const QString &toolText) const;
    // The list row under the current selection, empty when none.
    QVariantList currentRow() const;
    bool photoShown() const { return m_photoShown; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildMenus();
    void buildPopups();
    void showPhoto(int row, const QString &code);
    void showNoPicture();
    void fillRevision(const QString &code);
    int currentSourceRow() const;
    bool trap(const QString &error, const std::function<void()> &work);

    TModulo m_modulo;
    PersonnelStore m_store{m_modulo};
    reports::ReportContext m_context;
    DialogRunner m_runDialog;
    Progress *m_progress = nullptr;
    bool m_lconsulta = false;
    bool m_limagen = false;
    bool m_photoShown = false;
    int m_nProceso = 0;
    int m_nPos = 0;
    bool m_shown = false;

    StaffListModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    RevisionListModel *m_revision = nullptr;
    QTableView *m_grid = nullptr;
    QTableView *m_revisionGrid = nullptr;
    QCheckBox *m_filtro = nullptr;
    QCheckBox *m_cumple = nullptr;
    QCheckBox *m_soloActivos = nullptr;
    QCheckBox *m_verImagen = nullptr;
    QCheckBox *m_revisionCheck = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QDateEdit *m_fechaIni = nullptr;
    QDateEdit *m_fechaFin = nullptr;
    QToolBox *m_panel = nullptr;
    QLabel *m_photo = nullptr;
    QList<QPair<QString, QLineEdit *>> m_fields;
    QMenu *m_listMenu = nullptr;
    QMenu *m_revisionMenu = nullptr;
    QMenu *m_specialMenu = nullptr;
    QAction *m_specialAction = nullptr;
    QList<QAction *> m_toolActions;
};

} // namespace velmor
