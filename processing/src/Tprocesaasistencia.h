#pragma once
// The older day-record builder: when its window is first activated it builds the work
// table "bpasiste" for the chosen company, group, DNI, option and dates, showing its
// progress, and closes.

#include "db/TModulo.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QProgressBar;

namespace velmor {

class Tprocesaasistencia : public QDialog {
    Q_OBJECT
public:
    explicit Tprocesaasistencia(QWidget *parent = nullptr);

    // The selection, set by the caller before the form is shown; empty codes select all.
    QString cEmpresa, cGrupo, cDni, cOpcion;
    QDate dFechai = QDate::currentDate().addDays(-30);
    QDate dFechaf = QDate::currentDate();

    TModulo oModulo;
    QLabel *oEtiqueta = nullptr;
    QProgressBar *oProgreso = nullptr;

    // Builds the records; false when the data could not be read or written.
    bool mProcesar();

protected:
    bool event(QEvent *event) override;

private:
    bool m_done = false;
};

} // namespace velmor
