#pragma once
// "Mantenimiento y ajuste de Horarios  de Trabajo Semanales": the list of the weekly
// schedules with the rest days, week hours and day-cut of the selected one; adding and
// editing go through the editor Ehorarios.

#include "CatalogueStore.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolBox;

namespace velmor {

class Ehorarios;

class THorario : public QDialog {
    Q_OBJECT
public:
    explicit THorario(QWidget *owner = nullptr);

    void mAgregar();
    void mEditar();
    void mSelectEditar();
    void mEliminar();
    void mListar();
    void mAyuda();
    void mSalir();
    void mMostrar(int row);

    // Runs the editor modally; tests replace it to fill and save the editor.
    using EditorRunner = std::function<void(Ehorarios &)>;
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

    TModulo oSqlOpciones;

    // Controls, for tests.
    std::array<QCheckBox *, 7> descansos{};
    QLabel *jornada = nullptr;
    QLabel *corte = nullptr;
    QTableView *semana = nullptr;
    QStandardItemModel *semanaModel = nullptr;
    QTableView *lista = nullptr;
    QToolBar *toolBar = nullptr;
    QToolBox *explorer = nullptr;
    QStatusBar *statusBar = nullptr;

    const QList<QStringList> &rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void mCrearCabecera();
    bool mCargaArray();
    void refreshList();
    void keepArray();
    void clearWeek();
    int currentRow() const;
    void openEditor(bool adding);

    CatalogueStore m_store{oSqlOpciones};
    bool m_loaded = false;
    QList<QStringList> m_rows;
    QStandardItemModel *m_model = nullptr;
    EditorRunner m_runEditor;
};

} // namespace velmor
