#pragma once
// "Mantenimiento de Conceptos": the one-letter concepts of leave and justified absences,
// with their type (paid or not) and motive.

#include "CatalogueStore.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;

namespace velmor {

class TConceptos : public QDialog {
    Q_OBJECT
public:
    explicit TConceptos(QWidget *owner = nullptr);

    void mAgregar();
    void mEditar();
    void mGuardar();
    void mEliminar();
    void mListar();
    void mAyuda();
    void mSalir();
    void mMostrar(int row);
    bool mValidaConcepto();
    void mSeleccionaTipo(int index);
    void mSeleccionaMotivo(int index);

    bool lnuevo = false;
    QString oMoti;
    TModulo oSqlOpciones;

    // Controls, for tests.
    QLineEdit *codigo = nullptr;
    QLineEdit *descripcion = nullptr;
    QLineEdit *abreviatura = nullptr;
    QLineEdit *tipoLetra = nullptr;
    QComboBox *tipo = nullptr;
    QComboBox *motivo = nullptr;
    QPushButton *guardar = nullptr;
    QTableView *lista = nullptr;
    QToolBar *toolBar = nullptr;
    QStatusBar *statusBar = nullptr;

    const QList<QStringList> &rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void mCrearCabecera();
    bool mCargaArray();
    // Rebuilds the list from m_rows and selects the concept of that code, when given.
    void refreshList(const QString &selectCode = QString());
    void setEditing(bool on, bool code);
    void showPlaceholder(QComboBox *list, const QString &text);
    int currentRow() const;

    CatalogueStore m_store{oSqlOpciones};
    bool m_loaded = false;
    bool m_sorting = false;
    QList<QStringList> m_rows;
    QStandardItemModel *m_model = nullptr;
};

} // namespace velmor
