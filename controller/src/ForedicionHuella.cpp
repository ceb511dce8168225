/*
 * Lets an operator extract one employee's fingerprints from a terminal, send the employee to
 * terminals, or enrol live. The caller sets cCodperson and the employee values in globals(), then
 * calls mCargar before showing the form. The buttons lead to mExtraer, mEnviar and mEnrolar, which
 * take the chosen terminals from the panel and pass the work to its steps, a FingerprintTransfer
 * or the enrolment runner. lPendiente gathers whether anything was extracted or enrolled, and done
 * hands that on through globals().
 */
#include "ForedicionHuella.h"

#include "TEnroladorHuella2.h"
#include "ZkEnrolment.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

ForedicionHuella::ForedicionHuella(TCZKEM &zkem, TONDRASIL &tqw, QWidget *owner)
    : QDialog(owner), m_zkem(zkem), m_tqw(tqw), m_modulo(std::make_unique<TModulo>(this))
{
    setObjectName(QStringLiteral("ForedicionHuella"));
    // The store works on m_modulo and the panel made in build works on the store, so the three
    // have to be created in this order.
    m_store = std::make_unique<FingerprintStore>(*m_modulo);
    // The default runner blocks in exec until the enrolment form closes, so mEnrolar can refresh
    // the fingerprint state straight afterwards.
    m_runEnrolment = [this](const EnrolmentTarget &target, const QString &caption) {
        TEnroladorHuella2 form(m_zkem, target, this);
        form.setWindowTitle(caption);
        form.exec();
    };
    build();
    applyFormBackground(this);
}

ForedicionHuella::~ForedicionHuella() = default;

void ForedicionHuella::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral(" Salir "), this, [this] {
        m_modulo->mDesconectar();
        close();
    });
    layout->addWidget(tools);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);
    FingerprintTerminalPanel::Rules rules;
    rules.readOnlyData = true;
    rules.widenList = true;
    auto *page = new QWidget(tabs);
    m_panel = new FingerprintTerminalPanel(m_zkem, m_tqw, *m_store, rules, page);
    (new QVBoxLayout(page))->addWidget(m_panel);
    tabs->addTab(page, QStringLiteral("Registro y Enrolamiento de Huellas"));
    auto *salir = new QPushButton(QStringLiteral("Salir"));
    m_panel->addOption(salir);

    // Extracting and sending change stored data: the edit level.
    const bool canEdit = globals().NNIVELACCESO > 2;
    for (QPushButton *b : {enrolButton(), sendButton(), extractButton()})
        b->setEnabled(canEdit);
    // Keeps the number of the terminal last chosen in the panel; mEnviar sends to it when no more
    // than one terminal is selected.
    connect(m_panel, &FingerprintTerminalPanel::terminalChosen, this, [this](int number) { nreloj = number; });
    connect(enrolButton(), &QPushButton::clicked, this, &ForedicionHuella::mEnrolar);
    connect(sendButton(), &QPushButton::clicked, this, &ForedicionHuella::mEnviar);
    connect(extractButton(), &QPushButton::clicked, this, &ForedicionHuella::mExtraer);
    connect(salir, &QPushButton::clicked, this, &QDialog::close);
    openAt(*this, QSize(960, 560));
}

// Needs cCodperson set beforehand, as the state is read for that code. It also starts the send
// counts again from zero.
bool ForedicionHuella::mCargar()
{
    nCount = 0;
    nCountError = 0;
    if (!m_panel->loadTerminals()) {
        msgStop(QStringLiteral("Error al cargar relojes"), QStringLiteral("Importante"));
        return false;
    }
    return refreshState();
}

// Only the code comes from this form; the document number and name come from globals(), which must
// therefore hold the same employee as cCodperson.
TransferEmployee ForedicionHuella::employee() const
{
    const ProgramVariables &g = globals();
    TransferEmployee e;
    e.code = cCodperson;
    e.dni = g.ODNI;
    e.name = g.ADATA.value(fingerstaff::Nombre).toString();
    return e;
}

void ForedicionHuella::mExtraer()
{
    const QList<int> chosen = m_panel->chosenNumbers();
    // Selected terminals without a current item are turned away here; an empty selection passes on
    // to extractionTerminal, and the method stops if that yields no terminal.
    if (!chosen.isEmpty() && m_panel->currentItemText().isEmpty()) {
        msgInfo(QStringLiteral("Seleccione solo un Reloj para extraer huellas"), QStringLiteral("Aviso"));
        return;
    }
    const auto terminal = m_panel->steps().extractionTerminal(chosen);
    if (!terminal)
        return;
    m_panel->setProcess(QStringLiteral("Proceso de Extraccion de Huellas"));
    // Taken before the transfer so that it tells whether prints were stored already; a count that
    // cannot be read is treated as none.
    const bool hasPrints = m_store->fingerprintCount(cCodperson).value_or(0) > 0;
    FingerprintTransfer transfer(m_zkem, m_tqw, *m_store);
    const ExtractResult result = transfer.extract(*terminal, employee(), hasPrints);
    m_panel->showTerminalUser(result);
    if (!refreshState()) {
        close();
        return;
    }
    if (!result.log.isEmpty()) {
        cLog = result.log.join(QStringLiteral("\r\n"));
        FingerprintTransfer::writeLog(QString::fromLatin1(kExtractLogName), result.log);
    }
    // Only templates really read make the employee pending; an extraction that read none leaves
    // the flag as it was.
    if (result.templatesRead > 0)
        lPendiente = true;
    m_panel->setProcess(QStringLiteral("Termino Proceso"));
}

void ForedicionHuella::mEnviar()
{
    const QList<int> chosen = m_panel->chosenNumbers();
    const QString code = cCodperson;
    bool yes = false;
    QList<int> targets;
    // Two or more selected terminals are all sent to. With one or none, the current item decides:
    // its text names the terminal in the question, while nreloj supplies the number.
    if (chosen.size() > 1) {
        yes = msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + code + QStringLiteral(" a los ") +
                           QString::number(chosen.size()) + QStringLiteral(" relojes"),
                       QStringLiteral(" Confirme para Ingresarlo"));
        targets = chosen;
    } else {
        const QString item = m_panel->currentItemText();
        if (item.isEmpty()) {
            msgInfo(QStringLiteral("Seleccione solo un Reloj para extraer huellas"), QStringLiteral("Aviso"));
            return;
        }
        // Skips the first three characters of the item and shows at most the next twenty, without
        // surrounding blanks.
        yes = msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + code + QStringLiteral(" al reloj ") +
                           item.mid(3, 20).trimmed(),
                       QStringLiteral(" Confirme para Ingresarlo"));
        targets = {nreloj};
    }
    if (!yes)
        return;
    m_panel->setProcess(QStringLiteral("Registrando Usuario a Reloj"));
    // The tally starts from the form's counts and is copied back after the send, so the totals
    // carry over from one send to the next until mCargar resets them.
    SendTally tally;
    tally.stored = nCount;
    tally.failed = nCountError;
    // The log keeps the lines of the last terminal that gave any.
    QStringList lastLog;
    for (const QStringList &lines :
         m_panel->steps().send(targets, employee(), SendOptions{}, tally, [this](int n) { return m_panel->itemText(n); }))
        if (!lines.isEmpty())
            lastLog = lines;
    nCount = tally.stored;
    nCountError = tally.failed;
    // When no terminal gave lines, cLog, nMessage and the log file keep what they had before this
    // send.
    if (!lastLog.isEmpty()) {
        nMessage = 1;
        cLog = lastLog.join(QStringLiteral("\r\n"));
        FingerprintTransfer::writeLog(QString::fromLatin1(kRegisterLogName), lastLog);
    }
    FingerprintTransfer::tellSendResult(tally);
    m_panel->setProcess(QStringLiteral("Proceso Terminado"));
}

void ForedicionHuella::mEnrolar()
{
    const auto terminal = m_panel->steps().enrolmentTerminal(m_panel->chosenNumbers(), true);
    if (!terminal)
        return;
    if (!msgYesNo(QStringLiteral("Desea Enrolar el Usuario ") + cCodperson + QStringLiteral(" seleccionado del Reloj ") +
                      QString::number(terminal->number()),
                  QStringLiteral("Confirme para Enrolar")))
        return;
    const EnrolmentTarget target{terminal->number(), cCodperson, terminal->com, terminal->nombre, globals().ODNI,
                                 terminal->ip};
    m_runEnrolment(target, globals().CVERSION + QStringLiteral(" - Registrar Huella Digital ") + cCodperson);
    refreshState();
    // The runner returns no outcome, so each enrolment that was confirmed and run counts as
    // pending, even if the operator closed the form without enrolling.
    lPendiente = true;
}

// Closing the visible form by either exit control ends here, so the hand-over to globals() happens
// on each of those ways out. The toolbar action has disconnected already, so mDesconectar is then
// called a second time. With something pending, LOPPENDIENTE is raised and ADATA is kept;
// otherwise ADATA is emptied and LOPPENDIENTE is left untouched, so a flag raised earlier
// survives. The base call comes last because it ends exec, and the caller then finds these values
// already set.
void ForedicionHuella::done(int result)
{
    m_modulo->mDesconectar();
    ProgramVariables &g = globals();
    if (lPendiente)
        g.LOPPENDIENTE = true;
    else
        g.ADATA.clear();
    QDialog::done(result);
}

} // namespace velmor
