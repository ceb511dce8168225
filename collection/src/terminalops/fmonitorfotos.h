#pragma once
// The punch photo review "Monitoreo de fotos de ingreso registradas": a folder of the
// terminals' punch photos is loaded into `monitorf`; the photos of a date range are listed
// beside the employee's own picture, with whether the punch exists; photos can be marked
// as checked ("Separar").

#include "PunchPhotos.h"
#include "db/TModulo.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

class fmonitorfotos : public QDialog {
    Q_OBJECT
public:
    explicit fmonitorfotos(QWidget *owner = nullptr);

    // " Cargar Fotos ": asks for the folder, then loads it.
    void mCargarFotos();
    // Loads the "*.jpg" photos of a folder that are not loaded yet; the number added.
    int cargarCarpeta(const QString &folder);
    void mProcesar();
    void mSeparar();
    void mSalir();
    // Shows the photo of a grid row.
    void mostrar(int row);

    QDateEdit *desde() const { return m_desde; }
    QDateEdit *hasta() const { return m_hasta; }
    QRadioButton *todas() const { return m_options[0]; }
    QRadioButton *sinSeparar() const { return m_options[1]; }
    QRadioButton *separadas() const { return m_options[2]; }
    QStandardItemModel *rows() const { return m_rows; }
    QLabel *validada() const { return m_validada; }
    QLabel *photoPicture() const { return m_photo; }
    QLabel *employeePicture() const { return m_employee; }
    const QList<PhotoRow> &photos() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    PhotoFilter filter() const;
    void failed();

    TModulo m_modulo;
    QList<PhotoRow> m_list;
    int m_current = -1;
    bool m_shown = false;
    QDateEdit *m_desde = nullptr;
    QDateEdit *m_hasta = nullptr;
    QRadioButton *m_options[3] = {};
    QCheckBox *m_filter = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QStandardItemModel *m_rows = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_photo = nullptr;
    QLabel *m_employee = nullptr;
    QLabel *m_validada = nullptr;
    QProgressBar *m_bar = nullptr;
};

} // namespace velmor
