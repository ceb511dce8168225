#include "ProcessingForms.h"

#include "TIngresysali.h"
#include "TProcesarper.h"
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
    // The punch review, preset by its opener through the hand-over ADATA.
    formOpeners().add(QStringLiteral("TIngresysali"), [](QWidget *owner, const QString &caption) {
        TIngresysali form(TIngresysali::presetFromHandOver(globals().ADATA), owner);
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        form.exec();
    });
}

} // namespace velmor
