#include "IntroReport.h"

#include "HeaderDataSet.h"
#include "ReportCatalogue.h"
#include "ReportPrinter.h"

namespace velmor::reports {

ReportDataSet introDataSet(const ReportContext &context, const IntroData &data)
{
    return ReportDataSet{QString::fromLatin1(kHeaderDataSet),
                         {QStringLiteral("fechacompilacion"), QStringLiteral("version"), QStringLiteral("operador"),
                          QStringLiteral("basedatos"), QStringLiteral("nombreop"), QStringLiteral("terminal")},
                         {{QStringLiteral("12 de Agosto del 2014 - 14:00"), context.CVERSION, context.COPERADOR,
                           data.basedatos, data.nombreop, data.terminal}}};
}

bool showIntroReport(const ReportContext &context, const IntroData &data, QWidget *owner)
{
    const ReportRow *row = findReportByCode(context.ADATAREP, QStringLiteral("INTRO"));
    if (!row)
        return false;
    ReportRun run;
    run.buttons = 0; // a preview without editing and without extra buttons
    run.dataSets = {introDataSet(context, data)};
    runReport(*row, run, context, owner);
    return true;
}

} // namespace velmor::reports
