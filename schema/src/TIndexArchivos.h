#pragma once
// "Reorganizacion de Archivos": one main membership per employee, terminal numbers of the
// raw punch log padded to three digits, and optionally the optimisation of every table.

#include "TableReorganizer.h"
#include "db/TModulo.h"

#include <QDialog>

class QAction;
class QLabel;
class QProgressBar;
class QToolBar;

namespace velmor {

class TIndexArchivos : public QDialog {
    Q_OBJECT
public:
    explicit TIndexArchivos(QWidget *parent = nullptr);
    ~TIndexArchivos() override;

    // True while the reorganisation runs.
    bool lProceso = false;

    void mProcesar();
    void mSalir();

    // The controls, for tests.
    QAction *procesar = nullptr;
    QAction *salir = nullptr;
    QAction *ayuda = nullptr;
    QProgressBar *progreso = nullptr;
    QLabel *estado = nullptr;

    const schema::ReorganisationResult &lastResult() const { return m_result; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void CreateForm();
    bool refuseWhileRunning();
    void leave();

    TModulo m_db;
    QToolBar *m_toolBar = nullptr;
    schema::ReorganisationResult m_result;
};

} // namespace velmor
