#pragma once
// The incomplete-punch listing "Listado de Marcas Erroneas": the days whose worked hours
// could not be computed because the punches do not form pairs ("**:**").

#include "listing/TListadoBase.h"

namespace velmor::reports {

class TListMarcErroneas : public TListadoBase {
    Q_OBJECT
public:
    explicit TListMarcErroneas(const ReportContext &context, QWidget *parent = nullptr);
    // The spreadsheet export of the grid; no toolbar item invokes it.
    QString fexportar();
    static ListingSettings listingSettings();

    void mProcesar() override;

    // The period of the last load.
    QDate Dfechaini, Dfechafin;

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;

private:
    bool m_failed = false;
};

} // namespace velmor::reports
