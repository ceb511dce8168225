/*
 * Copies the program-wide variables into a ReportContext, so report code can work without touching
 * globals(). The context is a snapshot: changes on either side stay there until keepReportHeader
 * writes the header part back.
 */
#include "ProgramReportContext.h"

#include "app/ProgramVariables.h"
#include "log/ErrorHandler.h"
#include "ui/HelpService.h"

namespace velmor::reports {

namespace {

// The braces fill ReportRow by position, so this order must match its members.
QList<ReportRow> reportRows(const QList<ReportTemplateRow> &templates)
{
    QList<ReportRow> rows;
    rows.reserve(templates.size());
    for (const ReportTemplateRow &t : templates)
        rows.append(ReportRow{t.fsrcod, t.fsrdesc, t.fsrdata, t.fsractivo, t.fsrpriv, t.fsrcodv, t.fsrform});
    return rows;
}

} // namespace

ReportContext reportContextOf(const ProgramVariables &program)
{
    ReportContext c;
    c.ADATAREP = reportRows(program.ADATAREP);
    c.ADATAREPS = reportRows(program.ADATAREPS);
    c.CDESTITULO1 = program.CDESTITULO1;
    c.CDESTITULO2 = program.CDESTITULO2;
    c.CDESTITULO3 = program.CDESTITULO3;
    c.CLOGO = program.CLOGO;
    c.COPERADOR = program.COPERADOR;
    c.CVERSION = program.CVERSION;
    c.CFONDOVELMOR = program.CFONDOVELMOR;
    c.NNIVELACCESO = program.NNIVELACCESO;
    c.NBOTONES = program.NBOTONES;
    c.LFIR = program.LFIR;
    c.AEMPRESAG = program.AEMPRESAG;
    c.AGRUPOG = program.AGRUPOG;
    c.AOPCIONG = program.AOPCIONG;
    c.ACONCEPTOS = program.ACONCEPTOS;
    c.AAYUDAS = program.AAYUDAS;
    // A topic without help is ignored, and no viewer opens.
    c.openHelp = [](QWidget *owner, const QString &topic, const QString &caption) {
        if (helpAvailable(topic))
            help()->show(topic, caption, owner);
    };
    // The handler takes an error object, so the text is wrapped in a RuntimeError first.
    c.unhandledError = [](const QString &error) { ErrorHandler::instance().XSERROR(RuntimeError(error)); };
    return c;
}

ReportContext programReportContext()
{
    return reportContextOf(globals());
}

// Only these four values go back; other changes made in the context are not kept.
void keepReportHeader(const ReportContext &context)
{
    ProgramVariables &g = globals();
    g.CDESTITULO1 = context.CDESTITULO1;
    g.CDESTITULO2 = context.CDESTITULO2;
    g.CDESTITULO3 = context.CDESTITULO3;
    g.CLOGO = context.CLOGO;
}

} // namespace velmor::reports
