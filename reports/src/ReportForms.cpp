#include "ReportForms.h"

#include "IntroReport.h"
#include "ProgramReportContext.h"
#include "absences/Tfaltas.h"
#include "header/TConfigReporte3.h"
#include "leavelists/TListIncidencias.h"
#include "leavelists/tlistconceptos.h"
#include "punchreview/TMarcas.h"
#include "mainwindow/FormOpeners.h"
#include "signin/WorkingData.h"

namespace velmor {

namespace {

// A listing form over the program's working data, kept for as long as the form is open.
template <class Listing>
void registerListing(const QString &formClass)
{
    formOpeners().add(formClass, [](QWidget *owner, const QString &) {
        const reports::ReportContext context = reports::programReportContext();
        Listing form(context, owner);
        form.exec();
    });
}

} // namespace

void registerReportForms()
{
    // The report header: the form edits the program's header lines and keeps them.
    formOpeners().add(QStringLiteral("tConfigReporte3"), [](QWidget *owner, const QString &) {
        reports::ReportContext context = reports::programReportContext();
        if (reports::TConfigReporte3::fproctitulo(context, owner))
            reports::keepReportHeader(context);
    });
    registerListing<reports::tlistconceptos>(QStringLiteral("tlistconceptos"));
    registerListing<reports::TListIncidencias>(QStringLiteral("TListIncidencias"));
    registerListing<reports::TMarcas>(QStringLiteral("TMarcas"));
    registerListing<reports::Tfaltas>(QStringLiteral("Tfaltas"));
    setIntroReportHook(reports::showIntroReport);
}

} // namespace velmor
