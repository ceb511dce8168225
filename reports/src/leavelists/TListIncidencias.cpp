/*
 * Supplies the incidence listing with its captions, print settings and statement, and leaves the
 * window, filters and printing to TListadoBase. When the base processes a period it calls
 * runStatement, which gets the rows from LeaveListingStore and hands them back for the grid.
 */
#include "TListIncidencias.h"

#include "LeaveListingStore.h"
#include "ui/MessageService.h"
#include "exports/HtmlExport.h"

namespace velmor::reports {

namespace {

ListingSettings incidenceSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado De Incidencias Registradas");
    s.statusText = QStringLiteral("Reporte General de Incidencias ");
    s.waitText = QStringLiteral("Cargando ");
    s.helpTopic = QStringLiteral("Reporte de Incidencias en el periodo");
    s.helpCaption = QStringLiteral("Ayuda Listar Incidencias");
    s.specialPrefix = QStringLiteral("RELINCI");
    s.columns = {QStringLiteral("Dia"),     QStringLiteral("Fecha"),       QStringLiteral("Hora"),
                 QStringLiteral("Codigo"),  QStringLiteral("DNI"),         QStringLiteral("Nombre "),
                 QStringLiteral("Descripcion"), QStringLiteral("Operador")};
    s.printCode = QStringLiteral("LINCI001");
    s.print.previewTitle = QStringLiteral("Reporte de Incidencias");
    s.print.errorText = QStringLiteral("Error al Listar las Incidencias");
    // The eight print fields, the eight captions and the eight values of an incidenceRows row go
    // together; a new column has to be added to all three.
    s.print.fields = letterFields(8);
    return s;
}

} // namespace

TListIncidencias::TListIncidencias(const ReportContext &context, QWidget *parent)
    : TListadoBase(incidenceSettings(), context, parent)
{
    setObjectName(QStringLiteral("TListIncidencias"));
}

QList<QVariantList> TListIncidencias::runStatement(const ListingQuery &query, Progress &progress)
{
    QList<QVariantList> rows = LeaveListingStore(oSqlopciones).incidenceRows(query);
    // The rows are already loaded here, as their number is needed for the bar's length; the loop
    // only moves the bar to its end.
    progress.begin(settings().waitText, static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        progress.advance(i + 1);
    // An empty result is not an error: the user is told, and the empty list still goes back to the
    // base, which shows an empty grid and a total of 0.
    if (rows.isEmpty())
        msgInfo(QStringLiteral("No hay datos de Incidencias en ese Periodo"));
    return rows;
}

QString TListIncidencias::fexportar()
{
    return exportGrid(listingExport(ExportKind::Incidencias));
}

} // namespace velmor::reports
