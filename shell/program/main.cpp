// velmorpro: the main program of the attendance system.

#include "ProgramReportContext.h"
#include "IntroReport.h"
#include "SchemaForms.h"
#include "TProcesarper.h"
#include "app/ProgramVariables.h"
#include "header/TConfigReporte3.h"
#include "Timportarreloji.h"
#include "Timportarusb.h"
#include "Tprocesarmarcas.h"
#include "Trelojes.h"
#include "mainwindow/FormOpeners.h"
#include "mainwindow/VelmorProgram.h"
#include "signin/WorkingData.h"

namespace {

// The forms of the other subsystems, one line each as they are built, for example
//     velmor::registerForm<Tempresa>("Tempresa");
void registerForms()
{
    using namespace velmor;
    // The schema check also serves the sign-in's offer for an empty database.
    formOpeners().add(QStringLiteral("factualizardatos"),
                      [](QWidget *owner, const QString &caption) { runSchemaUpgrade(owner, caption); });
    formOpeners().add(QStringLiteral("TIndexArchivos"),
                      [](QWidget *owner, const QString &caption) { runTableReorganisation(owner, caption); });
    // The period processing; its boxes are titled with the program version.
    formOpeners().add(QStringLiteral("TProcesarper"), [](QWidget *owner, const QString &caption) {
        TProcesarper form(globals().CVERSION, owner);
        form.setWindowTitle(caption);
        form.exec();
    });
    // The report header: the form edits the program's header lines and keeps them.
    formOpeners().add(QStringLiteral("tConfigReporte3"), [](QWidget *owner, const QString &) {
        reports::ReportContext context = reports::programReportContext();
        if (reports::TConfigReporte3::fproctitulo(context, owner))
            reports::keepReportHeader(context);
    });
    registerForm<Timportarreloji>("Timportarreloji");
    registerForm<Timportarusb>("Timportarusb");
    registerForm<Timportarint>("Timportarint");
    registerForm<Tprocesarmarcas>("Tprocesarmarcas");
    registerForm<Trelojes>("Trelojes");
    setIntroReportHook(reports::showIntroReport);
}

} // namespace

int main(int argc, char **argv)
{
    return velmor::MAIN(argc, argv, registerForms);
}
