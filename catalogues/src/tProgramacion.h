#pragma once
// "Reporte de Programacion de Horarios ": the work table of the shift programme as a
// matrix of employees by dates, in three variants (schedule codes, hours, times), and its
// print with the preview.

#include "ShiftProgramme.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QMap>

class QPagedPaintDevice;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;

namespace velmor {

// Paints the matrix on the device: the title, the date and time, "Codigo", "Nombre" (30
// characters) and at most the first 35 date columns, with grid lines and "Page: " numbers.
bool paintProgrammeMatrix(const programme::Matrix &matrix, QPagedPaintDevice &device);

class tProgramacion : public QDialog {
    Q_OBJECT
public:
    explicit tProgramacion(QWidget *owner = nullptr);

    void procesar(programme::MatrixKind kind);
    void imprimir();
    void mSalir();

    // Paints the print on this device instead of showing the preview (tests).
    void setPrintTarget(QPagedPaintDevice *device) { m_target = device; }

    TModulo oSqlProg;
    QTableView *matriz = nullptr;
    QToolBar *toolBar = nullptr;
    QStatusBar *statusBar = nullptr;
    const programme::Matrix &matrix() const { return m_matrix; }

private:
    bool load();
    QMap<QString, QString> names();

    programme::WorkProgramme m_work;
    programme::Matrix m_matrix;
    QStandardItemModel *m_model = nullptr;
    QPagedPaintDevice *m_target = nullptr;
    bool m_loaded = false;
};

} // namespace velmor
