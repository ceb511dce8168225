// velnremote: the remote download agent. Started with "1" it registers its station in the
// command table and carries out the download orders of the remote-station panel; with any
// other argument it stays idle. It never waits on an operator: messages go to its log.

#include "AgentWindow.h"
#include "ControllerOperations.h"
#include "InstanceLock.h"
#include "RemoteAgent.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "app/InstallationFiles.h"
#include "app/ProgramProfile.h"
#include "db/ConnectionFile.h"
#include "app/QtTranslations.h"
#include "db/TModulo.h"
#include "log/ErrorHandler.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QDir>

#include <cstdio>

using namespace velmor;

int main(int argc, char **argv)
{
    VelmorApplication app(argc, argv);
    startInSpanish(app);
    QCoreApplication::setApplicationName(QStringLiteral("velnremote"));
    setCurrentProgram(ProgramKind::Agent);
    const QStringList args = app.arguments();
    const bool registering = args.size() > 1 && args[1].trimmed().toUpper() == QLatin1String("1");

    UnattendedMessageService unattended(QDir::current().filePath(QStringLiteral("velnremote.log")));
    setMessageService(&unattended);

    // One per PC, shared with the device-controller program.
    InstanceLock lock;
    if (!lock.acquire()) {
        std::fprintf(stderr, "velnremote: another instance is running (%s)\n", qPrintable(lock.path()));
        return 1;
    }
    // The installation as the main program leaves it: the folder writable by its owner
    // only, both settings files private; what was changed is said once, in the log.
    if (!secureInstallationFolder(QDir::currentPath()))
        return 1;
    QString why;
    bool madePrivate = false;
    const auto security =
        loadSecuritySettings(QDir::current().filePath(QString::fromLatin1(kSettingsFileName)), &why, &madePrivate);
    if (madePrivate)
        msgInfo(QString::fromLatin1(kSettingsMadePrivateMessage), QStringLiteral("Aviso Importante"));
    if (!security) {
        std::fprintf(stderr, "velnremote: %s\n", qPrintable(why));
        return 1;
    }
    setCurrentSecurity(*security);
    secureConnectionFile(QDir::current().filePath(QString::fromLatin1(kConnectionFileName)));

    TModulo db;
    TCZKEM zkem;
    TONDRASIL tqw;
    NoProgress progress;
    ControllerOperations operations(zkem, tqw, progress);
    RemoteAgent agent(db, operations, stationIdentity(QDir::currentPath()),
                      readAgentSettings(QDir::currentPath()));
    AgentWindow window;
    if (qEnvironmentVariableIsEmpty("VELNREMOTE_NO_WINDOW"))
        window.show();
    if (registering)
        agent.factivar();
    return app.run();
}
