/*
 * Ties form names to the code that opens them. Four forms use the common registerForm(), while
 * `tlistvacaciones` has its own opener because its constructor also takes a report context.
 */
#include "LeaveForms.h"

#include "ProgramReportContext.h"
#include "TFeriados.h"
#include "TFormpermisoshora2.h"
#include "TPermisito.h"
#include "Tvacaciones.h"
#include "mainwindow/FormOpeners.h"
#include "tlistvacaciones.h"

namespace velmor {

void registerLeaveForms()
{
    registerForm<Tvacaciones>("Tvacaciones");
    registerForm<TPermisito>("TPermisito");
    registerForm<TFormpermisoshora2>("TFormpermisoshora2");
    registerForm<TFeriados>("TFeriados");
    formOpeners().add(QStringLiteral("tlistvacaciones"), [](QWidget *owner, const QString &caption) {
        // The context is fetched anew at each opening and declared before the form, so it outlives
        // it.
        const reports::ReportContext context = reports::programReportContext();
        tlistvacaciones form(context, owner);
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        execForm(form);
    });
}

} // namespace velmor
