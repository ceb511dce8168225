#pragma once
// The lateness listing "Listado de Tardanzas": the days on which an employee arrived
// late, with the schedule's entry, the first punch and the lateness; its second template
// ("LTARD002") also gets each employee's total lateness.

#include "listing/TListadoBase.h"

namespace velmor::reports {

class TListTardanza : public TListadoBase {
    Q_OBJECT
public:
    explicit TListTardanza(const ReportContext &context, QWidget *parent = nullptr);
    // The spreadsheet export of the grid; no toolbar item invokes it.
    QString fexportar();
    static ListingSettings listingSettings();

    // Two "LTARD" rows: LTARD001 (fimprimir) and LTARD002 (fimprimir1) under their
    // titles; otherwise one item printing LTARD001.
    QList<PrintChoice> printChoices() const override;
    // The totals of LTARD002 in field H.
    void mprocesatardanza();

    QDate dfechaini, dfechafin;

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
    void beforePrint(const PrintChoice &choice) override;

private:
    const ReportContext &m_context;
};

} // namespace velmor::reports
