#include "ReportForms.h"

#include "IntroReport.h"
#include "ProgramReportContext.h"
#include "header/TConfigReporte3.h"
#include "mainwindow/FormOpeners.h"
#include "signin/WorkingData.h"

namespace velmor {

void registerReportForms()
{
    // The report header: the form edits the program's header lines and keeps them.
    formOpeners().add(QStringLiteral("tConfigReporte3"), [](QWidget *owner, const QString &) {
        reports::ReportContext context = reports::programReportContext();
        if (reports::TConfigReporte3::fproctitulo(context, owner))
            reports::keepReportHeader(context);
    });
    setIntroReportHook(reports::showIntroReport);
}

} // namespace velmor
