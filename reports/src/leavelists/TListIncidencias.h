#pragma once
// "Listado de Incidencias": the notes of incidencia of a period (who authorised or
// entered what, and when), printed as "LINCI001" (specials "RELINCI").

#include "listing/TListadoBase.h"

namespace velmor::reports {

class TListIncidencias : public TListadoBase {
    Q_OBJECT
public:
    explicit TListIncidencias(const ReportContext &context, QWidget *parent = nullptr);
    // The spreadsheet export of the grid; no toolbar item invokes it.
    QString fexportar();

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
};

} // namespace velmor::reports
