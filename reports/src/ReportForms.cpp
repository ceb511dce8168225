#include "ReportForms.h"

#include "IntroReport.h"
#include "attendance/TLISTBRANTEL.h"
#include "attendance/TListHorasEx.h"
#include "attendance/TListIngreso.h"
#include "attendance/TListMarcErroneas.h"
#include "attendance/TListTardanza.h"
#include "ProgramReportContext.h"
#include "header/TConfigReporte3.h"
#include "mainwindow/FormOpeners.h"
#include "signin/WorkingData.h"

namespace velmor {

namespace {

// A listing form opened with the program's working data.
template <typename Listing>
void registerListing(const char *formClass)
{
    formOpeners().add(QString::fromLatin1(formClass), [](QWidget *owner, const QString &caption) {
        const reports::ReportContext context = reports::programReportContext();
        Listing form(context, owner);
        form.setWindowTitle(caption);
        form.exec();
    });
}

} // namespace

void registerReportForms()
{
    registerListing<reports::TListIngreso>("TListIngreso");
    registerListing<reports::TListTardanza>("TListTardanza");
    registerListing<reports::TListMarcErroneas>("TListMarcErroneas");
    registerListing<reports::TListHorasEx>("TListHorasEx");
    registerListing<reports::TListHorasExSem>("TListHorasExSem");
    registerListing<reports::TLISTBRANTEL>("TLISTBRANTEL");
    // The report header: the form edits the program's header lines and keeps them.
    formOpeners().add(QStringLiteral("tConfigReporte3"), [](QWidget *owner, const QString &) {
        reports::ReportContext context = reports::programReportContext();
        if (reports::TConfigReporte3::fproctitulo(context, owner))
            reports::keepReportHeader(context);
    });
    setIntroReportHook(reports::showIntroReport);
}

} // namespace velmor
