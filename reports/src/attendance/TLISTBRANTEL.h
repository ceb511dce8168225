#pragma once
// The observed-staff summary "Listado Resumido de un Periodo Mensual ": one row per
// employee with at least one observation in the period, listing the days of the month
// on which he was absent, late, late beyond the limit, left early or had incomplete
// punches, with their counts.

#include "listing/TListadoBase.h"

class QProgressBar;
class QStatusBar;

namespace velmor::reports {

class TLISTBRANTEL : public TListadoBase {
    Q_OBJECT
public:
    explicit TLISTBRANTEL(const ReportContext &context, QWidget *parent = nullptr);
    static ListingSettings listingSettings();

    void mProcesar() override;
    void fajustar();
    QString statusText() const;
    // The spreadsheet exports of the grid: the observed staff, and the payroll sheet with
    // what the grid holds of it; no toolbar item invokes them.
    QString fexportar();
    QString fplanicarep();

    // The earliest and the latest day read by the last Procesar.
    QDate dfechaini, dfechafin;

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
    void beforePrint(const PrintChoice &choice) override;
    void showEvent(QShowEvent *event) override;

private:
    QProgressBar *m_bar = nullptr;
    QStatusBar *m_status = nullptr;
    int m_daysRead = 0;
    bool m_ran = false;
    bool m_toolsAdded = false;
};

} // namespace velmor::reports
