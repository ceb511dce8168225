/*
 * Ties form class names to the code that opens each report form, so that a form can be started
 * from its name alone. The openers written here build their form as a local object with the given
 * owner, set its caption and run it through execForm. Listings also receive a report context,
 * while the kardex forms take their employee from the program-wide ADATA row. The header form is
 * the exception: it works on a context and hands it back when the edit is accepted.
 */
#include "ReportForms.h"

#include "IntroReport.h"
#include "attendance/TLISTBRANTEL.h"
#include "attendance/TListHorasEx.h"
#include "attendance/TListIngreso.h"
#include "attendance/TListMarcErroneas.h"
#include "attendance/TListTardanza.h"
#include "ProgramReportContext.h"
#include "absences/Tfaltas.h"
#include "header/TConfigReporte3.h"
#include "kardex/TKardexPers22.h"
#include "weekly/TKardexPersonal.h"
#include "weekly/TListPersonal.h"
#include "weekly/TListSemanal.h"
#include "weekly/tresumentrab.h"
#include "app/ProgramVariables.h"
#include "leavelists/TListIncidencias.h"
#include "leavelists/tlistconceptos.h"
#include "punchreview/TMarcas.h"
#include "mainwindow/FormOpeners.h"
#include "signin/WorkingData.h"

namespace velmor {

namespace {

// A listing form opened with the program's working data.
template <typename Listing>
void registerListing(const QString &formClass)
{
    // The context is fetched inside the lambda, so each opening sees the program data of that
    // moment and not of the time of registration.
    formOpeners().add(formClass, [](QWidget *owner, const QString &caption) {
        // Declared before the form, so it is destroyed after it. A form that keeps a reference to
        // the context, as ReportPrinter does, needs that order.
        const reports::ReportContext context = reports::programReportContext();
        Listing form(context, owner);
        form.setWindowTitle(caption);
        execForm(form);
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
        // Not const, unlike in the listings: fproctitulo works on this local context, which
        // reaches keepReportHeader only on a true result and is otherwise dropped.
        reports::ReportContext context = reports::programReportContext();
        if (reports::TConfigReporte3::fproctitulo(context, owner))
            reports::keepReportHeader(context);
    });
    registerListing<reports::tlistconceptos>(QStringLiteral("tlistconceptos"));
    registerListing<reports::TListIncidencias>(QStringLiteral("TListIncidencias"));
    registerListing<reports::TMarcas>(QStringLiteral("TMarcas"));
    registerListing<reports::Tfaltas>(QStringLiteral("Tfaltas"));
    setIntroReportHook(reports::showIntroReport);
    // The kardex takes the employee of the list row handed over in ADATA (code, name) and
    // the last 30 days.
    formOpeners().add(QStringLiteral("TKardexPers22"), [](QWidget *owner, const QString &caption) {
        reports::TKardexPers22 form(owner);
        // QVariantList::value gives an invalid QVariant past the end, so an empty or short row
        // leaves code and name empty instead of failing.
        const QVariantList &row = globals().ADATA;
        form.cCodperson = row.value(0).toString();
        form.cNombre = row.value(1).toString();
        form.dfechaf = QDate::currentDate();
        // Counted back from dfechaf, which must be set first: 31/03/2024 gives 01/03/2024.
        form.dfechai = form.dfechaf.addDays(-30);
        // Needs the name and both dates already in the form, since the title spells out the same
        // period. Without a name the plain caption is used.
        form.setWindowTitle(form.cNombre.isEmpty()
                                ? caption
                                : QStringLiteral("Relacion de Asistencia de ") + form.cNombre
                                      + QStringLiteral(" en el Periodo desde : ") + form.dfechai.toString("dd/MM/yyyy")
                                      + QStringLiteral(" al ") + form.dfechaf.toString("dd/MM/yyyy"));
        execForm(form);
    });
    registerForm<reports::TListSemanal>(QStringLiteral("TListSemanal"));
    registerForm<reports::TListPersonal>(QStringLiteral("TListPersonal"));
    registerForm<reports::tresumentrab>(QStringLiteral("tresumentrab"));
    // The weekly kardex takes the employee of the list row handed over in ADATA.
    formOpeners().add(QStringLiteral("TKardexPersonal"), [](QWidget *owner, const QString &caption) {
        reports::TKardexPersonal form(owner);
        // Only the code is handed over here; an empty ADATA gives an empty code.
        form.cCodperson = globals().ADATA.value(0).toString();
        form.setWindowTitle(caption);
        execForm(form);
    });
}

} // namespace velmor
