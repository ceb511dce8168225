#pragma once
// The maintenance form of the organisation's code catalogues: one class that a
// CodeCatalogue configures, and the three forms the menu opens, Tempresa (companies),
// TGrupos (work groups) and TOpciones (options).

#include "CatalogueStore.h"
#include "CodeCatalogue.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QList>

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;

namespace velmor {

class CatalogueForm : public QDialog {
    Q_OBJECT
public:
    CatalogueForm(const CodeCatalogue &catalogue, QWidget *owner = nullptr);

    const CodeCatalogue &catalogue() const { return m_catalogue; }

    // The actions of the menu and the toolbar.
    void mAgregar();
    void mEditar();
    void mGuardar();
    void mEliminar();
    void mListar();
    void mAyuda();
    void mSalir();
    // Shows the list row (the browse's row change).
    void mMostrar(int row);
    // The code check of the code field: false (with the box) for an empty code or one
    // already in the list.
    bool mValidaCodigo();

    bool lnuevo = false;
    TModulo oSqlOpciones;

    // Controls and state, for tests.
    QList<QLineEdit *> fields() const { return m_fields; }
    QLineEdit *field(int i) const { return m_fields.value(i); }
    QPushButton *grabar() const { return m_grabar; }
    QTableView *list() const { return m_view; }
    QStandardItemModel *model() const { return m_model; }
    QToolBar *toolBar() const { return m_toolBar; }
    QStatusBar *statusBar() const { return m_status; }
    // The list rows in browse order, every loaded column.
    QList<QStringList> rows() const;
    int currentRow() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void mCrearCabecera();
    bool mCargaArray();
    void setFieldsEnabled(bool on, bool code);
    void clearFields();
    QStringList fieldValues() const;
    void appendRow(const QStringList &values);
    void replaceRow(int row, const QStringList &values);
    void rebuildGrantList(int separator);
    void fail(const QString &text, const QString &title = QStringLiteral("Importante"));
    bool mRevisar(const QString &code, bool *failed);

    const CodeCatalogue &m_catalogue;
    CatalogueStore m_store{oSqlOpciones};
    bool m_loaded = false;
    QList<QLineEdit *> m_fields;
    QPushButton *m_grabar = nullptr;
    QTableView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_status = nullptr;
};

class Tempresa : public CatalogueForm {
    Q_OBJECT
public:
    explicit Tempresa(QWidget *owner = nullptr) : CatalogueForm(companyCatalogue(), owner) {}
};

class TGrupos : public CatalogueForm {
    Q_OBJECT
public:
    explicit TGrupos(QWidget *owner = nullptr) : CatalogueForm(groupCatalogue(), owner) {}
};

class TOpciones : public CatalogueForm {
    Q_OBJECT
public:
    explicit TOpciones(QWidget *owner = nullptr) : CatalogueForm(optionCatalogue(), owner) {}
};

} // namespace velmor
