// vorevu: the connection support tool of an installation folder.

#include "TForm1.h"
#include "app/ProgramProfile.h"
#include "app/QtTranslations.h"
#include "log/ErrorHandler.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

using namespace velmor;

int main(int argc, char **argv)
{
    VelmorApplication app(argc, argv);
    startInSpanish(app);
    QApplication::setApplicationName(QStringLiteral("vorevu"));
    setCurrentProgram(ProgramKind::Support);
    QString why;
    const auto security = loadSecuritySettings(QString::fromLatin1(kSettingsFileName), &why);
    if (!security) {
        msgInfo(QStringLiteral("Por Favor verifique su instalacion \n") + why, QStringLiteral("Archivos de Inicio Incompletos "));
        return 1;
    }
    setCurrentSecurity(*security);
    // A hard error ends the tool once its report is written.
    ERRORSYS([] { QCoreApplication::exit(1); });
    support::TForm1 form;
    form.show();
    return app.run();
}
