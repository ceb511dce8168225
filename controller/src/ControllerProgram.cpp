#include "ControllerProgram.h"

#include "OperationWait.h"
#include "ResultFile.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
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
    oZkem = new TCZKEM(this);
    oTQW = new TONDRASIL(this);
    oDatabase = std::make_unique<TModulo>(this);
    m_program.dispatch(*this);
}

} // namespace controller

namespace {
// The shell's forms (the fingerprint forms among them) read the program-wide variables:
// they get the controller's values. The argument, the terminal number and its name have
// no place there and stay in the controller's own record.
void publish(const ControllerVariables &v)
{
    ProgramVariables &g = globals();
    g.CEXPORT = v.CEXPORT;
    g.CVERSION = v.CVERSION;
    g.CDESTITULO1 = v.CDESTITULO1;
    g.CDESTITULO2 = v.CDESTITULO2;
    g.CDESTITULO3 = v.CDESTITULO3;
    g.CFONDOVELMOR = v.CFONDOVELMOR;
    g.CTIPO = v.CTIPO;
    g.CIP = v.CIP;
    g.COPERADOR = v.COPERADOR;
    g.NNIVELACCESO = v.NNIVELACCESO;
    g.AAYUDAS.clear(); // no help items in the controller's forms
}
} // namespace

ControllerProgram::ControllerProgram(const QString &argument)
{
    m_values.CNOMCLI = argument.isEmpty() ? QStringLiteral(" ") : argument;
    m_values.CEXPORT = QDir::home().filePath(QStringLiteral("velmor/export"));
    m_operation = runTerminalOperation;
    publish(m_values);
}

bool ControllerProgram::needsOperator(const QString &argument)
{
    return argument.trimmed().left(4).toUpper() == verb::HUEL;
}

void ControllerProgram::start()
{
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
    finish(0);
}

void ControllerProgram::finish(int code)
{
    if (m_done)
        return;
    m_done = true;
    if (m_finished)
        m_finished(code);
}

void ControllerProgram::dispatch(ControllerForm &form)
{
    const ControllerRequest request = parseControllerArgument(m_values.CNOMCLI);
    const ControllerBlock &b = request.block;
    m_values.CVERSION = b.version.trimmed() + QStringLiteral(".c");
    m_values.CDESTITULO1 = b.title1.trimmed();
    m_values.CDESTITULO2 = b.title2.trimmed();
    m_values.CDESTITULO3 = b.title3.trimmed();
    m_values.CFONDOVELMOR = b.background;
    m_values.CTIPO = b.family.left(2);
    m_values.CRELOJ = b.number.left(3);
    m_values.CIP = b.ip.trimmed();
    m_values.CNOMRELOJ = b.name.trimmed();
    m_values.COPERADOR = b.operatorCode.trimmed();
    publish(m_values);

    if (request.verb == verb::HUEL) {
        if (m_fingerprintForms)
            m_fingerprintForms(m_values, form);
        return;
    }
    const auto blank = [](const QString &s) { return s.trimmed().isEmpty(); };
    if (blank(request.verb) || blank(m_values.CIP) || blank(m_values.CTIPO) || blank(m_values.CRELOJ)
        || blank(m_values.CNOMRELOJ))
        return;
    TerminalTarget target;
    target.number = m_values.CRELOJ.trimmed().toInt();
    target.ip = m_values.CIP;
    target.family = m_values.CTIPO;
    target.name = m_values.CNOMRELOJ;
    m_operation(request.verb, target, form);
}

std::optional<ResultText> runTerminalOperation(const QString &verbName, const TerminalTarget &target,
                                               ControllerForm &form)
{
    OperationWait wait;
    ControllerOperations operations(*form.oZkem, *form.oTQW, wait);
    const auto text = operations.run(verbName, target);
    if (text)
        writeResultBytes(text->bytes());
    return text;
}

} // namespace velmor
