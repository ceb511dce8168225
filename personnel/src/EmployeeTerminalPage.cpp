/*
 * Connects the terminal panel's buttons to enrolling, sending and extracting for the employee
 * being edited. Each job asks the m_employee callback for the employee afresh, so it works with
 * what the form shows at that moment. The panel supplies the chosen terminals and displays
 * progress, while nreloj follows its terminalChosen signal and names the target of a single send.
 * nCount, nCountError, cLog and nMessage keep the outcome of the last confirmed mEnviar.
 */
#include "EmployeeTerminalPage.h"

#include "TEnroladorHuella.h"
#include "ZkEnrolment.h"
#include "app/ProgramVariables.h"
#include "ui/MessageService.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velmor {

EmployeeTerminalPage::EmployeeTerminalPage(TCZKEM &zkem, TONDRASIL &tqw, TModulo &db,
                                           std::function<TransferEmployee()> employee, QWidget *parent)
    : QWidget(parent), m_zkem(zkem), m_tqw(tqw), m_store(std::make_unique<FingerprintStore>(db)),
      m_employee(std::move(employee))
{
    setObjectName(QStringLiteral("EmployeeTerminalPage"));
    // Kept as a replaceable function so that enrolment can run without this dialog. exec blocks
    // until the dialog closes, which lets mEnrolar refresh the state right afterwards.
    m_runEnrolment = [this](const EnrolmentTarget &target, const QString &caption) {
        TEnroladorHuella form(m_zkem, target, window());
        form.setWindowTitle(caption);
        form.exec();
    };
    auto *layout = new QVBoxLayout(this);
    m_panel = new FingerprintTerminalPanel(zkem, tqw, *m_store, {}, this);
    layout->addWidget(m_panel);
    connect(m_panel, &FingerprintTerminalPanel::terminalChosen, this, [this](int number) { nreloj = number; });
    connect(m_panel->enrolButton(), &QPushButton::clicked, this, &EmployeeTerminalPage::mEnrolar);
    connect(m_panel->sendButton(), &QPushButton::clicked, this, &EmployeeTerminalPage::mEnviar);
    connect(m_panel->extractButton(), &QPushButton::clicked, this, &EmployeeTerminalPage::mExtraer);
}

EmployeeTerminalPage::~EmployeeTerminalPage() = default;

bool EmployeeTerminalPage::mCargar()
{
    // The fingerprint state is not read when the terminal list fails to load.
    return m_panel->loadTerminals() && refreshState();
}

void EmployeeTerminalPage::mEnrolar()
{
    const auto terminal = m_panel->steps().enrolmentTerminal(m_panel->chosenNumbers(), false);
    if (!terminal)
        return;
    const TransferEmployee e = m_employee();
    // The width of 10 pads the number on the left: terminal 7 is shown after nine blanks.
    if (!msgYesNo(QStringLiteral("Desea Enrolar el Usuario ") + e.code + QStringLiteral(" seleccionado del Reloj ") +
                      QStringLiteral("%1").arg(terminal->number(), 10),
                  QStringLiteral("Confirme para Enrolar")))
        return;
    m_runEnrolment({terminal->number(), e.code, terminal->com, terminal->nombre, e.dni, terminal->ip},
                   globals().CVERSION + QStringLiteral(" - Registrar Huella Digital de: ") + e.code +
                       QStringLiteral(" - ") + e.name);
    // The runner returns no result, so the state is read again whether or not a finger was
    // enrolled.
    refreshState();
}

void EmployeeTerminalPage::mEnviar()
{
    const TransferEmployee e = m_employee();
    const QList<int> chosen = m_panel->chosenNumbers();
    QList<int> targets;
    // Several chosen terminals are all sent to; with one or none, the list's current item and
    // nreloj decide.
    if (chosen.size() > 1) {
        if (!msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + e.name + QStringLiteral(" a los ") +
                          QString::number(chosen.size()) + QStringLiteral(" relojes"),
                      QStringLiteral(" Confirme para Ingresarlo")))
            return;
        targets = chosen;
    } else {
        const QString item = m_panel->currentItemText();
        if (item.isEmpty())
            return;
        // Shows the 20 characters of the item from position 3 on, without the blanks around them.
        if (!msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + e.name + QStringLiteral(" al reloj ") +
                          item.mid(3, 20).trimmed(),
                      QStringLiteral(" Confirme para Ingresarlo")))
            return;
        targets = {nreloj};
    }
    // Reset only after the operator has confirmed, so a cancelled send leaves the previous outcome
    // in place.
    nCount = 0;
    nCountError = 0;
    cLog.clear();
    nMessage = 0;
    m_panel->setProcess(QStringLiteral("Registrando Usuario a Reloj"));
    SendOptions options;
    options.sendCard = true;
    options.enableSlots = true;
    SendTally tally;
    QStringList log;
    bool failed = false;
    // send also reports through tally and failed, which are read once its lines have been
    // collected.
    for (const QStringList &lines :
         m_panel->steps().send(targets, e, options, tally, [this](int n) { return m_panel->itemText(n); }, &failed))
        log << lines;
    // Leaves before the tally is copied: the counters stay 0 and no log is written. window() is
    // the top-level form, so the whole form closes, not just this page.
    if (failed) {
        msgStop(QStringLiteral("Error al registrar usuario"), QStringLiteral("Importante"));
        window()->close();
        return;
    }
    nCount = tally.stored;
    nCountError = tally.failed;
    // When no terminal was reached, nMessage stays 0, cLog stays empty and neither the log file
    // nor the result message follows.
    if (tally.reached) {
        nMessage = 1;
        cLog = log.join(QStringLiteral("\r\n"));
        FingerprintTransfer::writeLog(QString::fromLatin1(kRegisterLogName), log);
        FingerprintTransfer::tellSendResult(tally);
    }
    m_panel->setProcess(QStringLiteral("Proceso Terminado"));
}

void EmployeeTerminalPage::mExtraer()
{
    const auto terminal = m_panel->steps().extractionTerminal(m_panel->chosenNumbers());
    if (!terminal)
        return;
    m_panel->setProcess(QStringLiteral("Proceso de Extraccion de Huellas"));
    FingerprintTransfer transfer(m_zkem, m_tqw, *m_store);
    const ExtractResult r = transfer.extract(*terminal, m_employee(), m_panel->stateShowsPrints());
    // Comes before the check for a failed store, so the terminal's answer is shown in either case.
    m_panel->showTerminalUser(r);
    if (r.storeFailed) {
        msgStop(QStringLiteral("Hubo un error al Extraer las Huellas, porfavor intentar nuevamente"),
                QStringLiteral("Aviso"));
        window()->close();
        return;
    }
    // Reads the state again after the extraction, so the page shows what the store now holds.
    refreshState();
    // An extraction without log lines does not write the log file.
    if (r.reached && !r.log.isEmpty())
        FingerprintTransfer::writeLog(QString::fromLatin1(kExtractLogName), r.log);
    m_panel->setProcess(QStringLiteral("Termino Proceso"));
}

} // namespace velmor
