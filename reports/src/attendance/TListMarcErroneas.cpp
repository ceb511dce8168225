/*
 * Lists the days with incomplete punches in a period, and prints or exports them. mProcesar lets
 * TListadoBase run the load; runStatement reads the days and turns them into rows, and m_failed
 * carries a trapped error back to mProcesar.
 */
#include "TListMarcErroneas.h"

#include "AttendanceListingStore.h"
#include "AttendanceRows.h"
#include "ListingForms.h"
#include "exports/HtmlExport.h"

namespace velmor::reports {

ListingSettings TListMarcErroneas::listingSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado Marcas Erroneas");
    s.statusText = QStringLiteral("Listado de Marcas Incompletas en el Sistema ");
    s.waitText = QStringLiteral("Procesando Datos ");
    s.helpTopic = QStringLiteral("Reporte de Marcas Incompletas");
    s.helpCaption = QStringLiteral("Ayuda Listar Marcas Erroneas");
    s.specialPrefix = QStringLiteral("RELMARE");
    s.columns = {"Dia",    "Fecha(a/m/d)", "Codigo", "Nombre",  "Entrada", "Ingreso",
                 "Salida", "Ingreso ",     "Salida", "Ingreso", "Salida",  "Estado"};
    s.printCode = QStringLiteral("LMARE001");
    s.print.previewTitle = QStringLiteral("Reporte de Marcaciones incompletas o con error");
    s.print.errorText = QStringLiteral("Error al Listar el Reporte");
    return s;
}

TListMarcErroneas::TListMarcErroneas(const ReportContext &context, QWidget *parent)
    : TListadoBase(listingSettings(), context, parent)
{
    setMinimumWidth(1120);
}

void TListMarcErroneas::mProcesar()
{
    TListadoBase::mProcesar();
    // fsalir waits until the base call is over, so that the form is not left in the middle of its
    // load.
    if (m_failed)
        fsalir();
}

QList<QVariantList> TListMarcErroneas::runStatement(const ListingQuery &query, Progress &)
{
    // Set before the load, so the two dates name the requested period even when the query fails.
    Dfechaini = query.start;
    Dfechafin = query.end;
    return attendance::trappedLoad(
        [&] { return attendance::incompleteRows(attendance::AttendanceListingStore(oSqlopciones).incompleteDays(query)); },
        QStringLiteral("Error de conexion con la base de datos"), m_failed);
}

QString TListMarcErroneas::fexportar()
{
    // This export takes grid fields 0 to 11, the 12 columns of listingSettings in the same order,
    // so the two must change together.
    return exportGrid(listingExport(ExportKind::MarcasErroneas));
}

} // namespace velmor::reports
