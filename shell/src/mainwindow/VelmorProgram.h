#pragma once
// The run of the main program: one main window at a time. A window that asks for a new
// sign-in ("Cam&biar Usuario", a saved connection, the error handler's restart) is
// replaced by a new one; any other closing ends the program.

#include "MENUVELMOR.h"

#include <QLockFile>
#include <QObject>
#include <QPointer>

namespace velmor {

class VelmorProgram : public QObject {
    Q_OBJECT
public:
    // Creates and shows a main window and runs its sign-in; false when the program ends
    // (a missing installation file, a refused sign-in, a failed loading).
    bool start();
    // A new main window in place of the current one (the program-wide error handler).
    void restart();

    MENUVELMOR *window() const { return m_window; }
    int exitCode() const { return m_exitCode; }

signals:
    void ended(int exitCode);

private:
    QPointer<MENUVELMOR> m_window;
    int m_exitCode = 0;
};

// What a second start on the same PC is told before it ends.
inline constexpr const char *kAlreadyRunningMessage =
    "Velmor ya se esta ejecutando en este equipo. Use la ventana que esta abierta";

// The lock file of the single instance, in the installation folder (the current one):
// the same whatever the session's variables say (an ssh session or an autostart script
// has no runtime folder of its own).
inline constexpr const char *kInstanceLockName = "velmorpro.lock";
QString instanceLockPath();

// The single instance per PC: takes `lock`, or tells the operator that the program runs
// already.
bool takeSingleInstance(QLockFile &lock);

// Puts the installation's secrets in force; says once that velmor.ini was made private,
// and what is wrong with it when it cannot be used (false then).
bool loadInstallationSecurity(const QString &iniPath);

// The entry routine: settings of the installation, a single instance per user, the
// program-wide variables, the error handler and the first main window; returns the exit
// code. `registerForms` lets the program add the forms of the other subsystems.
int MAIN(int &argc, char **argv, void (*registerForms)() = nullptr);

} // namespace velmor
