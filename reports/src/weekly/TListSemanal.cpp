/*
 * Builds the weekly hours listing from two sources, the daily hours in a work table file and the
 * employees in the personal table. runStatement scans the file for the hours and for its first and
 * last date, sets the captions to match, selects the employees by the chosen filters and leaves
 * the joining to weeklyRows. It also keeps the captions in aTitulo, from which fexportar takes the
 * weekday order of the exported sheet.
 */
#include "TListSemanal.h"

#include "ProgramReportContext.h"
#include "exports/HtmlExport.h"
#include "worktables/CodeKey.h"
#include "worktables/WorkTables.h"

#include <QDate>

namespace velmor::reports {

namespace {
ListingSettings weeklySettings()
{
    ListingSettings s;
    s.windowCaption = QStringLiteral("Listado Semanal");
    s.statusText = QStringLiteral("Reporte Ajustado por Semana ");
    s.waitText = QStringLiteral("Procesando...");
    s.helpTopic = QStringLiteral("Reporte Semanal de asistencia");
    s.helpCaption = QStringLiteral("Ayuda Lista Semanal");
    s.specialPrefix = QStringLiteral("RELSEMA");
    s.columns = weeklyHeaders(QDate(2014, 3, 2)); // a Sunday: the captions until the first Procesar
    s.printCode = QStringLiteral("LSEMA001");
    s.print.previewTitle = QStringLiteral("Reporte de Asistencia Semanal");
    s.print.errorText = QStringLiteral("Error al Listar el Reporte");
    // Fourteen fields for the fourteen columns of weeklyHeaders: two for the person, seven days
    // and five for totals, period and groups.
    s.print.fields = letterFields(14);
    return s;
}
} // namespace

TListSemanal::TListSemanal(const ReportContext &context, QWidget *parent)
    : TListadoBase(weeklySettings(), context, parent)
{
    setObjectName(QStringLiteral("TListSemanal"));
}

// The program's working data, taken again for each form the menu opens (one at a time).
static const ReportContext &programContextForForm()
{
    // Static, so that the reference handed to the base constructor outlives this call.
    static ReportContext context;
    context = programReportContext();
    return context;
}

TListSemanal::TListSemanal(QWidget *parent) : TListadoBase(weeklySettings(), programContextForForm(), parent)
{
    setObjectName(QStringLiteral("TListSemanal"));
}

QList<QVariantList> TListSemanal::runStatement(const ListingQuery &query, Progress &)
{
    // The period of the data is the work table's own, whatever the pickers say.
    const auto table = readWorkTable(QString::fromLatin1(kWeeklyWorkTable));
    if (!table)
        return {};
    // A column that is not found gives -1, for which value() returns an empty variant. Without
    // FECHA each row is therefore skipped and the listing comes out empty.
    const int fecha = table->names.indexOf(QStringLiteral("FECHA"), 0);
    const int codigo = table->names.indexOf(QStringLiteral("CODIGO"));
    const int horas = table->names.indexOf(QStringLiteral("HORAS"));
    DayHours hours;
    // Cleared so that a second run does not merely widen the period of the first. An invalid date
    // also means that no row has counted yet.
    dFechain = QDate();
    dFechaFin = QDate();
    for (const QVariantList &r : table->rows) {
        const QDate d = workTableDate(r.value(fecha));
        if (!d.isValid())
            continue;
        // weeklyRows looks the hours up with the same pair of date and codeKey; if the two sides
        // built the key differently, no hours would be found.
        hours.insert({d, codeKey(r.value(codigo).toString())}, r.value(horas).toString().trimmed());
        if (!dFechain.isValid() || d < dFechain)
            dFechain = d;
        if (!dFechaFin.isValid() || d > dFechaFin)
            dFechaFin = d;
    }
    if (!dFechain.isValid())
        return {};
    // The week starts on the weekday of the first date, so the captions can change with each run.
    aTitulo = weeklyHeaders(dFechain);
    setColumnCaptions(aTitulo);

    QString sql = QStringLiteral("SELECT codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional, activo, horario"
                                 " FROM personal WHERE 1 = 1");
    QVariantList params;
    // Each filter adds its condition and its value together, which keeps placeholders and
    // parameters in the same order.
    if (!query.empresa.isEmpty()) {
        sql += QStringLiteral(" AND gpempresa = ?");
        params << query.empresa;
    }
    if (!query.grupo.isEmpty()) {
        sql += QStringLiteral(" AND gpgrupo = ?");
        params << query.grupo;
    }
    if (!query.opcion.isEmpty()) {
        sql += QStringLiteral(" AND gpopcional = ?");
        params << query.opcion;
    }
    const Rows people = oSqlopciones.QuerySELECT(sql + QStringLiteral(" ORDER BY codperson"), params);
    FCARGADATA(people, QStringLiteral("personal"), QStringLiteral("personal"),
               {QStringLiteral("codperson"), QStringLiteral("nomperson"), QStringLiteral("dniperson"),
                QStringLiteral("gpempresa"), QStringLiteral("gpgrupo"), QStringLiteral("gpopcional"),
                QStringLiteral("activo"), QStringLiteral("horario")});
    QList<WeeklyEmployee> employees;
    // The values are taken by position from the first five columns of the SELECT, so a change of
    // their order has to be followed here.
    for (const QVariantList &p : people)
        employees.append({p.value(0).toString(), p.value(1).toString(), p.value(2).toString(), p.value(3).toString(),
                          p.value(4).toString()});
    return weeklyRows(hours, employees, dFechain, dFechaFin);
}

QString TListSemanal::fexportar()
{
    ListingExport e = listingExport(ExportKind::ListadoSemanal);
    // The first eleven captions are the person, the seven days and the two hour columns; the last
    // three get names of their own for the export. Until a run has filled aTitulo, the headers of
    // listingExport stay.
    if (!aTitulo.isEmpty())
        e.headers = aTitulo.mid(0, 11) + QStringList{QStringLiteral("Periodo Semanal"), QStringLiteral("Grupo"),
                                                      QStringLiteral("Empresa")};
    return writeListingExport(e, core().rows(), exportFolder());
}

} // namespace velmor::reports
