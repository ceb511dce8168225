#include "ProcessingForms.h"

#include "TProcPeriodo.h"
#include "TProcesarper.h"
#include "Tfuncionesp.h"
#include "Tprocesaasistencia.h"
#include "Tprocesoespecial.h"
#include "Tprocesotareos.h"
#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"

namespace velmor {

void registerProcessingForms()
{
    // The period processing; its boxes are titled with the program version.
    formOpeners().add(QStringLiteral("TProcesarper"), [](QWidget *owner, const QString &caption) {
        TProcesarper form(globals().CVERSION, owner);
        form.setWindowTitle(caption);
        form.exec();
    });
    formOpeners().add(QStringLiteral("TProcPeriodo"), [](QWidget *owner, const QString &caption) {
        TProcPeriodo form(globals().CVERSION, owner);
        form.setWindowTitle(caption);
        form.exec();
    });
    registerForm<Tfuncionesp>(QStringLiteral("Tfuncionesp"));
    registerForm<Tprocesaasistencia>(QStringLiteral("Tprocesaasistencia"));
    registerForm<Tprocesoespecial>(QStringLiteral("Tprocesoespecial"));
    registerForm<Tprocesotareos>(QStringLiteral("Tprocesotareos"));
}

} // namespace velmor
