/*
 * Runs the one verb named in the program's argument and reports an exit code when it is done.
 * start posts runOnce to the event loop; runOnce builds a ControllerForm, whose constructor
 * creates the terminal objects and calls back into dispatch, so the verb has ended by the time the
 * constructor returns. dispatch copies the parsed argument into the shared globals() and then
 * calls the replaceable fingerprint forms or terminal operation. The outcome reaches finish
 * through m_exitCode.
 */
#include "ControllerProgram.h"

#include "dialogs/WaitWindow.h"
#include "ResultFile.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "TPERSONAL1.h"
#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "log/ErrorHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace velmor {

namespace controller {

MENUVELMOR::MENUVELMOR(ControllerProgram &program) : m_program(program)
{
    setWindowTitle(QStringLiteral("Velmor - Sistema de Asistencia"));
    mCrear();
}

MENUVELMOR::~MENUVELMOR() = default;

void MENUVELMOR::mCrear()
{
    fcargaparam();
}

void MENUVELMOR::fcargaparam()
{
    // Both terminal objects must exist before dispatch, because the default operation and the
    // default fingerprint forms dereference them.
    oZkem = new TCZKEM(this);
    oTQW = new TONDRASIL(this);
    oDatabase = std::make_unique<TModulo>(this);
    m_program.dispatch(*this);
}

} // namespace controller


ControllerProgram::ControllerProgram(const QString &argument)
{
    // The shell's forms (the fingerprint forms among them) read these values too.
    ProgramVariables &g = globals();
    g.CNOMCLI = argument.isEmpty() ? QStringLiteral(" ") : argument;
    g.CEXPORT = QDir::home().filePath(QStringLiteral("velmor/export"));
    g.CDESTITULO1 = QStringLiteral("Velmor ");
    g.CFONDOVELMOR = QStringLiteral("FondodeVentanaS1");
    g.NNIVELACCESO = 4;
    g.AAYUDAS.clear(); // no help items in the controller's forms
    m_operation = runTerminalOperation;
    m_fingerprintForms = openFingerprintForms;
}

bool ControllerProgram::needsOperator(const QString &argument)
{
    return argument.trimmed().left(4).toUpper() == verb::HUEL;
}

void ControllerProgram::start()
{
    // m_runs is raised before the form is built, so a run that throws is counted: after the first
    // and second failure another run is posted, after the third the program finishes with code 1.
    ERRORSYS([this] {
        // The handler has written "Error.log" and closed the data sources; the form of the
        // failed run is gone with the unwinding.
        if (m_runs < kMaxRuns)
            QTimer::singleShot(0, [this] { runOnce(); });
        else
            finish(1);
    });
    QTimer::singleShot(0, [this] { runOnce(); });
}

void ControllerProgram::runOnce()
{
    if (m_done)
        return;
    ++m_runs;
    ControllerForm form(*this);
    finish(m_exitCode);
}

void ControllerProgram::finish(int code)
{
    if (m_done)
        return;
    // Set before the callback, so a finish reached from inside it returns at once.
    m_done = true;
    if (m_finished)
        m_finished(code);
}

void ControllerProgram::dispatch(ControllerForm &form)
{
    ProgramVariables &g = globals();
    m_exitCode = 0;
    const ControllerRequest request = parseControllerArgument(g.CNOMCLI);
    const ControllerBlock &b = request.block;
    g.CVERSION = b.version.trimmed() + QStringLiteral(".c");
    g.CDESTITULO1 = b.title1.trimmed();
    g.CDESTITULO2 = b.title2.trimmed();
    g.CDESTITULO3 = b.title3.trimmed();
    g.CFONDOVELMOR = b.background;
    g.CTIPO = b.family.left(2);
    g.CRELOJ = b.number.left(3);
    g.CIP = b.ip.trimmed();
    g.CNOMRELOJ = b.name.trimmed();
    g.COPERADOR = b.operatorCode.trimmed();

    // Decided ahead of the blank checks below, so this verb runs without any terminal fields.
    if (request.verb == verb::HUEL) {
        // The forms allow what the signed-in operator of the main program may do.
        g.NNIVELACCESO = controllerAccessLevel(b.accessLevel);
        if (m_fingerprintForms)
            m_fingerprintForms(g, form);
        return;
    }
    const auto blank = [](const QString &s) { return s.trimmed().isEmpty(); };
    // Returning here leaves the exit code at 0 and runs no operation.
    if (blank(request.verb) || blank(g.CIP) || blank(g.CTIPO) || blank(g.CRELOJ)
        || blank(g.CNOMRELOJ))
        return;
    TerminalTarget target;
    target.number = g.CRELOJ.trimmed().toInt();
    target.ip = g.CIP;
    target.family = g.CTIPO;
    target.name = g.CNOMRELOJ;
    const std::optional<ResultText> text = m_operation(request.verb, target, form);
    if (text && text->failed())
        m_exitCode = kControllerFailedExitCode;
}

void openFingerprintForms(const ProgramVariables &, ControllerForm &form)
{
    TPERSONAL1 list(*form.oZkem, *form.oTQW);
    if (!list.mCargar())
        return;
    list.exec();
}

std::optional<ResultText> runTerminalOperation(const QString &verbName, const TerminalTarget &target,
                                               ControllerForm &form)
{
    WaitOnProgress wait;
    ControllerOperations operations(*form.oZkem, *form.oTQW, wait);
    operations.setDownloadFile(resultFilePath());
    auto text = operations.run(verbName, target);
    // An empty optional counts as written, so text is dereferenced below only when it holds a
    // value. A result that wrote along needs only finish; any other is written whole. A failed
    // write marks the result failed, which dispatch turns into the failure exit code.
    const bool written = !text || (text->writesAlong() ? text->finish() : writeResultBytes(text->bytes()));
    if (!written)
        text->setFailed(true);
    return text;
}

} // namespace velmor
