#pragma once
// The maintenance form of a school catalogue: a code-and-description list with add, edit,
// delete (refused while the code is in use), the printed listing and help. Subjects,
// sections and schools are this form with their definition; cycles derive from it with
// their composed code.

#include "SchoolCatalogues.h"
#include "SchoolStore.h"
#include "db/TModulo.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor::school {

class TFrmCatalogo : public QDialog {
    Q_OBJECT
public:
    TFrmCatalogo(CatalogueKind kind, QWidget *owner);

    TModulo oSqlopciones;
    bool lnuevo = false;

    void mAgregar();
    void mEditar();
    void mEliminar();
    void mGuardar();
    void mListar();
    void mAyuda();
    void mSalir();
    void mMostrar(int row);
    // True when the code is in use; nothing when the count failed.
    std::optional<bool> mRevisar(const QString &code);
    bool mValidaCodigo(const QString &code);

    const CatalogueDefinition &definition() const { return m_def; }
    const QList<CodeRow> &rows() const { return m_rows; }
    QStandardItemModel *list() const { return m_model; }
    QTableView *listView() const { return m_view; }
    QLineEdit *codigo() const { return m_codigo; }
    QLineEdit *descripcion() const { return m_descripcion; }
    QPushButton *grabar() const { return m_grabar; }
    QLineEdit *filterBar() const { return m_filterBar; }
    // The toolbar action with that text (" Agregar ", ...).
    QAction *toolAction(const QString &text) const;
    // A failure closed (or is closing) the form.
    bool closing() const { return m_closing; }

protected:
    // Builds the fields of the "Datos" box.
    virtual void buildEntry(QFormLayout *form);
    // Loads what the form needs besides its list; false closes the form.
    virtual bool loadExtras() { return true; }
    virtual void showRow(const CodeRow *row);
    virtual void beginAdd();
    virtual void beginEdit(const CodeRow &row);
    virtual void save();
    virtual void setEntryEnabled(bool on);
    // The code the delete acts on (empty: nothing chosen).
    virtual QString chosenCode() const;

    // Builds the controls (the derived form's own entry fields included) and loads the list.
    void build();
    void mCargar();
    bool mCargaArray();
    int currentRow() const;
    void appendRow(const CodeRow &row);
    void replaceRow(int row, const CodeRow &value);
    void selectListRow(int row);
    // Stores a new code and lists it as the current row; false when the store failed (the
    // form is closing then).
    bool insertListed(const QString &code, const QString &description);
    // Shows the failure and closes the form.
    void fail(const QString &text, const QString &title = QStringLiteral("Importante"));
    void done(int result) override;

    CatalogueDefinition m_def;
    SchoolStore m_store{oSqlopciones};
    QList<CodeRow> m_rows;
    QGroupBox *m_filterBox = nullptr;
    QCheckBox *m_filterSwitch = nullptr;

private:
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_codigo = nullptr;
    QLineEdit *m_descripcion = nullptr;
    QLineEdit *m_filterBar = nullptr;
    QPushButton *m_grabar = nullptr;
    QList<QAction *> m_toolActions;
    bool m_closing = false;
};

class TFrmMateria : public TFrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmMateria(QWidget *owner = nullptr) : TFrmCatalogo(CatalogueKind::Materia, owner) {
        build();
        mCargar();
    }
};

class TFrmSeccion : public TFrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmSeccion(QWidget *owner = nullptr) : TFrmCatalogo(CatalogueKind::Seccion, owner) {
        build();
        mCargar();
    }
};

class TFrmEscuela : public TFrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmEscuela(QWidget *owner = nullptr) : TFrmCatalogo(CatalogueKind::Escuela, owner) {
        build();
        mCargar();
    }
};

} // namespace velmor::school
