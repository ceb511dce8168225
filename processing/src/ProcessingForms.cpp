#include "ProcessingForms.h"

#include "TIngresysali.h"
#include "TProcPeriodo.h"
#include "TProcesarper.h"
#include "Tfuncionesp.h"
#include "Tprocesaasistencia.h"
#include "Tprocesoespecial.h"
#include "Tprocesotareos.h"
#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"
#include "mainwindow/PunchReviewRequest.h"

namespace velmor {

void registerProcessingForms()
{
    // The period processing; its boxes are titled with the program version.
    formOpeners().add(QStringLiteral("TProcesarper"), [](QWidget *owner, const QString &caption) {
        TProcesarper form(globals().CVERSION, owner);
        form.setWindowTitle(caption);
        execForm(form);
    });
    // The punch review, preset by its opener (the staff browse) through the hand-over request.
    formOpeners().add(QStringLiteral("TIngresysali"), [](QWidget *owner, const QString &caption) {
        const PunchReviewRequest &r = punchReviewRequest();
        ReviewPreset preset;
        preset.cCodperson = r.cCodperson.trimmed();
        preset.cDniperson = r.cDniperson.trimmed();
        preset.cNombreper = r.cNombreper.trimmed();
        preset.cEmpresa = r.cEmpresa.trimmed();
        preset.cGrupo = r.cGrupo.trimmed();
        preset.cRazonSoc = r.cRazonSoc;
        preset.cNomgrupo = r.cNomgrupo;
        preset.cHorario = r.cHorario.trimmed();
        preset.dfechai = r.dfechai;
        preset.dfechaf = r.dfechaf;
        TIngresysali form(preset, owner);
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        execForm(form);
    });
    formOpeners().add(QStringLiteral("TProcPeriodo"), [](QWidget *owner, const QString &caption) {
        TProcPeriodo form(globals().CVERSION, owner);
        form.setWindowTitle(caption);
        execForm(form);
    });
    registerForm<Tfuncionesp>(QStringLiteral("Tfuncionesp"));
    registerForm<Tprocesaasistencia>(QStringLiteral("Tprocesaasistencia"));
    registerForm<Tprocesoespecial>(QStringLiteral("Tprocesoespecial"));
    registerForm<Tprocesotareos>(QStringLiteral("Tprocesotareos"));
}

} // namespace velmor
