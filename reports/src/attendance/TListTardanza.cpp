/*
 * Lists late arrivals and offers up to two ways of printing them. runStatement loads the rows,
 * printChoices builds the print items from the catalogue, and beforePrint has the lateness totals
 * worked out on the stored rows when the second template is chosen.
 */
#include "TListTardanza.h"

#include "AttendanceListingStore.h"
#include "AttendanceRows.h"
#include "ReportCatalogue.h"
#include "exports/HtmlExport.h"

namespace velmor::reports {

namespace {
const QString kFirst = QStringLiteral("LTARD001");
const QString kSecond = QStringLiteral("LTARD002");
} // namespace

ListingSettings TListTardanza::listingSettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado de Tardanzas");
    s.statusText = QStringLiteral("Listado  de Tardanzas ");
    s.waitText = QStringLiteral("Cargando ");
    s.helpTopic = QStringLiteral("Reporte de Tardanzas");
    s.helpCaption = QStringLiteral("Ayuda Lista Tardanzas");
    s.specialPrefix = QStringLiteral("RELTARD");
    s.columns = {"Dia", "Fecha", "Dni ", "Nombres", "Hora Ingreso", "Hora de Llegada", "Atraso"};
    s.printCode = kFirst;
    s.print.previewTitle = QStringLiteral("Reporte de Tardanzas");
    s.print.errorText = QStringLiteral("Error al Listar las Tardanzas");
    return s;
}

// Keeps a reference and not a copy, so the context must outlive the form.
TListTardanza::TListTardanza(const ReportContext &context, QWidget *parent)
    : TListadoBase(listingSettings(), context, parent), m_context(context)
{
}

QList<PrintChoice> TListTardanza::printChoices() const
{
    const QList<ReportRow> &catalogue = m_context.ADATAREP;
    const QList<ReportRow> rows = reportsWithPrefix(catalogue, QStringLiteral("LTARD"));
    if (rows.isEmpty())
        return {};
    // The titles come from the matching rows, but the row to print is looked up by code in the
    // context's own catalogue, not in the local list, which is gone when this call ends.
    QList<PrintChoice> out{PrintChoice{rows.first().title, findReportByCode(catalogue, kFirst), settings().print}};
    // The second item needs exactly two matching rows; with one, or with three, only the first is
    // offered.
    if (rows.size() == 2) {
        // Works on a copy, so clearing the error text touches the second item alone.
        ListingPrint untrapped = settings().print;
        untrapped.errorText.clear();
        out.append(PrintChoice{rows.at(1).title, findReportByCode(catalogue, kSecond), untrapped});
    }
    return out;
}

void TListTardanza::mprocesatardanza()
{
    attendance::totalLateness(core().rows());
}

void TListTardanza::beforePrint(const PrintChoice &choice)
{
    // Spaces and case are ignored, so a code stored as ltard002 with trailing blanks matches too;
    // a choice without a row is passed over.
    if (choice.row && choice.row->code.trimmed().compare(kSecond, Qt::CaseInsensitive) == 0)
        mprocesatardanza();
}

QList<QVariantList> TListTardanza::runStatement(const ListingQuery &query, Progress &)
{
    return attendance::latenessRows(attendance::AttendanceListingStore(oSqlopciones).latenessDays(query));
}

QString TListTardanza::fexportar()
{
    return exportGrid(listingExport(ExportKind::Tardanzas));
}

} // namespace velmor::reports
