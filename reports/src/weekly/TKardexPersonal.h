#pragma once
// "Listado Semanal": one employee's processed days, a week per row with the entry, exit
// and observation of each weekday; printed as a table and exported as a spreadsheet.

#include "WeeklyHours.h"

#include "db/TModulo.h"

#include <QDialog>

class QPagedPaintDevice;
class QStandardItemModel;
class QTableView;

namespace velmor::reports {

class TKardexPersonal : public QDialog {
    Q_OBJECT
public:
    explicit TKardexPersonal(QWidget *owner = nullptr);
    ~TKardexPersonal() override;

    // The employee and period the opener gives.
    QString cCodperson;
    QDate dfechai, dfechaf;
    QDate dFechain, dFechafin;
    QStringList aTitulo;

    void mPProcesar();
    void mPImprimir();
    QString mPExportar();
    void mPSalir();

    // Paints the print on a device instead of the preview (tests).
    void setPrintTarget(QPagedPaintDevice *target) { m_target = target; }
    QStandardItemModel *oSemana() const { return m_model; }
    const QList<QVariantList> &rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TModulo m_modulo;
    QList<QVariantList> m_rows;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPagedPaintDevice *m_target = nullptr;
};

} // namespace velmor::reports
