/*
 * Registers the openers of the processing forms under their class names, so that callers start a
 * form by name with an owner and a caption. Each opener written out here builds its form as a
 * local object, so the form lives until execForm() returns. They differ in what they hand over:
 * the program version, or the preset of the punch review.
 */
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
#include "worktables/CodeKey.h"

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
        // The request is copied field by field before the form is built, so the form works from
        // its own preset and not from the shared request.
        ReviewPreset preset;
        // The codes as the staff row holds them: " 0000009" is another employee than "0000009".
        preset.cCodperson = codeText(r.cCodperson);
        preset.cDniperson = codeText(r.cDniperson);
        preset.cNombreper = r.cNombreper.trimmed();
        preset.cEmpresa = codeText(r.cEmpresa);
        preset.cGrupo = codeText(r.cGrupo);
        preset.cRazonSoc = r.cRazonSoc;
        preset.cNomgrupo = r.cNomgrupo;
        preset.cHorario = codeText(r.cHorario);
        preset.dfechai = r.dfechai;
        preset.dfechaf = r.dfechaf;
        TIngresysali form(preset, owner);
        // An empty caption leaves the title the form has given itself.
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        execForm(form);
    });
    formOpeners().add(QStringLiteral("TProcPeriodo"), [](QWidget *owner, const QString &caption) {
        TProcPeriodo form(globals().CVERSION, owner);
        form.setWindowTitle(caption);
        execForm(form);
    });
    // These need neither a version nor a preset, so the shared template registers them by type.
    registerForm<Tfuncionesp>(QStringLiteral("Tfuncionesp"));
    registerForm<Tprocesaasistencia>(QStringLiteral("Tprocesaasistencia"));
    registerForm<Tprocesoespecial>(QStringLiteral("Tprocesoespecial"));
    registerForm<Tprocesotareos>(QStringLiteral("Tprocesotareos"));
}

} // namespace velmor
