/*
 * Declares a dialog that holds a list of operator records, the index of the current one and a mode
 * of viewing, adding or editing. The actions, the row choice and the field checks are public, and
 * so are the controls, so outside code can drive the form step by step. The dialog owns its
 * TModulo and its store, while the controls are plain pointers that start as null.
 */
#pragma once
// "Mantenimiento Operadores": the operators of the main program with their type, rights
// and grants of companies, groups and options.

#include "OperatorGrants.h"
#include "OperatorStore.h"

#include <QDialog>
#include <QList>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace velmor {

class TextTableModel;

class TEdit;
class TModulo;

class TOperadores : public QDialog {
    Q_OBJECT
public:
    explicit TOperadores(QWidget *owner = nullptr);
    // TModulo is only forward-declared here and unique_ptr needs the full type to delete it, so
    // the destructor has to be defined where that type is complete.
    ~TOperadores() override;

    enum class Mode { Viewing, Adding, Editing };
    Mode mode() const { return m_mode; }

    void mAgregar();
    void mEditar();
    void mAnular();
    void mGrabar();
    void mSalir();
    void selectRow(int row);
    void applyType(const QString &type);
    void validateCode();   // leaving "Codigo"
    void validateRetype(); // leaving "Reescribir clave"

    // Controls, for tests.
    TEdit *codigo = nullptr;
    QComboBox *tipo = nullptr;
    TEdit *nombre = nullptr;
    TEdit *clave = nullptr;
    TEdit *reclave = nullptr;
    QPushButton *grabar = nullptr;
    QTableView *lista = nullptr;
    QListWidget *empresas = nullptr;
    QListWidget *grupos = nullptr;
    QListWidget *opciones = nullptr;
    QCheckBox *todosEmpresas = nullptr;
    QCheckBox *todosGrupos = nullptr;
    QCheckBox *todosOpciones = nullptr;
    QList<QCheckBox *> derechos; // op1..op21
    QAction *agregarAction = nullptr;
    QAction *editarAction = nullptr;
    QAction *anularAction = nullptr;
    QAction *ayudaAction = nullptr;

    // Refers to the dialog's own list, so a reference kept by the caller shows later changes to
    // m_rows.
    const QList<OperatorRecord> &operators() const { return m_rows; }
    int currentRow() const { return m_current; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // QDialog sends both accept() and reject() through here, Escape included.
    void done(int result) override;

private:
    void CreateForm();
    // Says which characters of `code` cannot be stored; true when there are any.
    bool refuseUnstorableCode(const QString &code);
    bool loadOperators();
    void enableGroups(bool operatorData, bool grants, bool rights);
    void fillGrantList(QListWidget *list, const QList<GrantListItem> &items);
    void applyTodos(QCheckBox *todos, QListWidget *list);
    GrantChoice choiceOf(QCheckBox *todos, QListWidget *list, GrantKind kind);
    QList<CatalogueEntry> catalogueOf(GrantKind kind);
    bool isMaster() const;
    void fail(const QString &text);

    // Members are destroyed in reverse order, so m_store goes first, while this object still
    // exists.
    std::unique_ptr<TModulo> m_db;
    std::unique_ptr<OperatorStore> m_store;
    TextTableModel *m_model = nullptr;
    QGroupBox *m_operatorGroup = nullptr;
    QGroupBox *m_grantGroup = nullptr;
    QGroupBox *m_rightsGroup = nullptr;
    QList<OperatorRecord> m_rows;
    QList<Grant> m_currentGrants;
    // -1 is no valid index into m_rows; test it before indexing.
    int m_current = -1;
    Mode m_mode = Mode::Viewing;
    bool m_loaded = false;
    bool m_inCheck = false;
};

} // namespace velmor
