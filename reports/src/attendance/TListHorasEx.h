#pragma once
// The condensed summaries: every processed day of the filtered employees with all its
// values, for payroll sheets per employee. `TListHorasEx` covers up to 31 days and prints
// by the titles of the "LHORE" rows; `TListHorasExSem` covers up to 7 days, prints
// "LSEMA1" and opens its special templates ("LSEMA") in the designer.

#include "listing/TListadoBase.h"

class QProgressBar;

namespace velmor::reports {

class TListCondensado : public TListadoBase {
    Q_OBJECT
public:
    // Procesar: refused while a load runs ("Procesando Por favor Espere ").
    void mProcesar() override;
    // Ajustar: the grid takes the form's size scaled from 1124 x 651 to 1101 x 501.
    void fajustar();
    // The spreadsheet exports of the grid: the condensed summary and its payroll variant,
    // one line per day; no toolbar item invokes them, only these entry points.
    QString fexportar();
    QString fplanicarep();
    QString fexportare() { return fexportar(); }
    QString fplanicare() { return fplanicarep(); }

    QDate dfechaini, dfechafin;
    bool lproceso = false;

protected:
    TListCondensado(const ListingSettings &settings, const ReportContext &context, QWidget *parent);
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
    void showEvent(QShowEvent *event) override;
    static ListingSettings condensedSettings();

private:
    QProgressBar *m_bar = nullptr;
    bool m_toolsAdded = false;
};

class TListHorasEx : public TListCondensado {
    Q_OBJECT
public:
    explicit TListHorasEx(const ReportContext &context, QWidget *parent = nullptr);
    static ListingSettings listingSettings();
};

class TListHorasExSem : public TListCondensado {
    Q_OBJECT
public:
    explicit TListHorasExSem(const ReportContext &context, QWidget *parent = nullptr);
    static ListingSettings listingSettings();

    void mProcesar() override;
    // Header clicks on "Fecha", "Dni" and "Nombre".
    void AmensualColumn2HeaderClick();
    void AmensualColumn3HeaderClick();
    void AmensualColumn4HeaderClick();

private:
    void FechainiChange(const QDate &date);
};

} // namespace velmor::reports
