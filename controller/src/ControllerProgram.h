#pragma once
// The start and dispatch of the device-controller program: one verb per start, taken from
// the single argument; an unhandled run-time error runs the verb again, a bounded number
// of times.

#include "ControllerCommand.h"
#include "ControllerOperations.h"
#include "app/ProgramVariables.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmor {

class TCZKEM;
class TONDRASIL;
class TModulo;
class ControllerProgram;

namespace controller {

// The controller's main form. It is never shown: its creation runs the verb, and the
// program ends when that is done. (The main program's main form of the same name is
// another class.)
class MENUVELMOR : public QMainWindow {
    Q_OBJECT
public:
    explicit MENUVELMOR(ControllerProgram &program);
    ~MENUVELMOR() override;

    TCZKEM *oZkem = nullptr;
    TONDRASIL *oTQW = nullptr;
    std::unique_ptr<TModulo> oDatabase;

private:
    void mCrear();
    void fcargaparam();
    ControllerProgram &m_program;
};

} // namespace controller

using ControllerForm = controller::MENUVELMOR;

class ControllerProgram {
public:
    // Runs an operation for a verb and a terminal; nothing for a verb without one.
    using Operation = std::function<std::optional<ResultText>(const QString &verbName, const TerminalTarget &target,
                                                              ControllerForm &form)>;
    // Opens the fingerprint administration forms ("HUEL") and returns when they close.
    using FingerprintForms = std::function<void(const ProgramVariables &values, ControllerForm &form)>;

    static constexpr int kMaxRuns = 3;

    explicit ControllerProgram(const QString &argument);

    void setOperation(Operation operation) { m_operation = std::move(operation); }
    void setFingerprintForms(FingerprintForms forms) { m_fingerprintForms = std::move(forms); }
    // Called once with the exit code when the program is done.
    void setFinished(std::function<void(int)> finished) { m_finished = std::move(finished); }

    // Installs the error handler's restart and schedules the first run on the event loop.
    void start();
    int runs() const { return m_runs; }
    bool done() const { return m_done; }
    // The program-wide values the controller set at start and took from its argument.
    const ProgramVariables &variables() const { return globals(); }
    // True when the verb needs an operator ("HUEL"); the others run unattended.
    static bool needsOperator(const QString &argument);

private:
    friend class controller::MENUVELMOR;
    void runOnce();
    void dispatch(ControllerForm &form);
    void finish(int code);

    QString m_argument;
    Operation m_operation;
    FingerprintForms m_fingerprintForms;
    std::function<void(int)> m_finished;
    int m_runs = 0;
    bool m_done = false;
    int m_exitCode = 0; // of the run of the verb: kControllerFailedExitCode when it failed
};

// The default fingerprint forms: the staff list "Registrar y Enrolar Huella Digital", until
// it is closed.
void openFingerprintForms(const ProgramVariables &values, ControllerForm &form);

// The default operation: the four operations of ControllerOperations under a wait window,
// writing "data.vel".
std::optional<ResultText> runTerminalOperation(const QString &verbName, const TerminalTarget &target,
                                               ControllerForm &form);

} // namespace velmor
