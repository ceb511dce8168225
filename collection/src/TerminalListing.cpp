/*
 * Turns the terminal register into the data sets of a printed report and runs that report.
 * printTerminalListing first makes sure there are terminals and a catalogue entry, then has
 * terminalListingDataSets build the three data sets, and hands them to the ReportPrinter with the
 * error texts. The building step shows nothing and takes the time as a parameter, so it can be
 * called on its own with a fixed moment.
 */
#include "TerminalListing.h"

#include "ReportCatalogue.h"
#include "ui/MessageService.h"

namespace velmor {

QList<reports::ReportDataSet> terminalListingDataSets(const QList<TerminalRow> &terminals,
                                                      const reports::ReportRow &report,
                                                      const reports::ReportContext &context, const QDateTime &now)
{
    reports::ReportDataSet relojes{QStringLiteral("DSRELOJES"),
                                   {QStringLiteral("zfnumero"), QStringLiteral("zfnombre"), QStringLiteral("zftipo"),
                                    QStringLiteral("zfip"), QStringLiteral("zfcom"), QStringLiteral("zkpuerto"),
                                    QStringLiteral("modo")},
                                   {}};
    relojes.rows.reserve(terminals.size());
    // The values follow the order of the column names above; a column added or moved in one list
    // must be changed in the other too.
    for (const TerminalRow &t : terminals)
        relojes.rows.append({t.zfnumero, t.zfnombre, t.zftipo, t.zfip, t.zfcom, t.zkpuerto, t.modo});
    // A single row, with date and time both taken from the same now, so they cannot fall on
    // different sides of midnight.
    reports::ReportDataSet opciones{QStringLiteral("OPCIONES"),
                                    {QStringLiteral("fecha"), QStringLiteral("version"), QStringLiteral("operador"),
                                     QStringLiteral("hora")},
                                    {{now.date().toString(QStringLiteral("dd/MM/yyyy")), context.CVERSION,
                                      context.COPERADOR, now.time().toString(QStringLiteral("hh:mm:ss"))}}};
    // Here the title is in capitals, whereas the title of the run in printTerminalListing keeps
    // its case.
    reports::ReportDataSet titulo{QStringLiteral("TITULO"),
                                  {QStringLiteral("desc1"), QStringLiteral("desc2"), QStringLiteral("desc3"),
                                   QStringLiteral("ruta"), QStringLiteral("tit")},
                                  {{context.CDESTITULO1, context.CDESTITULO2, context.CDESTITULO3, context.CLOGO,
                                    report.title.trimmed().toUpper()}}};
    return {relojes, opciones, titulo};
}

reports::PrintOutcome printTerminalListing(const QList<TerminalRow> &terminals, const reports::ReportContext &context,
                                           QWidget *owner)
{
    if (terminals.isEmpty()) {
        msgInfo(QStringLiteral("[No Existen Relojes Para Listar]"));
        return reports::PrintOutcome::Nothing;
    }
    const reports::ReportRow *report =
        reports::findReportByCode(context.ADATAREP, QString::fromLatin1(kTerminalListingCode));
    // Must stay ahead of the uses below, which dereference the report.
    if (!report)
        return reports::PrintOutcome::Nothing;
    reports::ReportRun run;
    run.title = report->title.trimmed();
    run.dataSets = terminalListingDataSets(terminals, *report, context);
    return reports::ReportPrinter(context, owner)
        .run(report, run, QStringLiteral("Error al procesar listado"), QStringLiteral("Importante"));
}

} // namespace velmor
