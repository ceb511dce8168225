#include "ForedicionHuella.h"

#include "FingerprintPictures.h"
#include "TerminalChoice.h"
#include "TEnroladorHuella2.h"
#include "TCZKEM.h"
#include "ZkEnrolment.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

const QString kEnrolNote = QStringLiteral(
    " Se recomienda enrolar desde un reloj. En caso el usuario no tenga huellas, anule del reloj y luego enrole asi Ud. "
    "podra registrar mas de una huella en el reloj. Es lo mas recomendable y podra trasladarlas a otros relojes. ");
const QString kSendNote = QStringLiteral(
    " Se recomienda enviar las Huellas a los dispositivos, cuando han sido debidamente extraidas y chequeadas al "
    "enrolar para evitar el error, se envian las huellas desde la base de datos.  ");
const QString kExtractNote = QStringLiteral(
    " Se extraeran las huellas de este dispositivo las cuales reemplazaran a las de la base de datos. Debe asegurarse "
    "que las plantillas sean optimas y debidamente chequeadas. Si no hay huellas puede existir un error. ");

} // namespace

QString terminalItemText(const FingerTerminal &row)
{
    return row.numero + QString(3, QLatin1Char(' ')) + row.nombre + QString(20, QLatin1Char(' ')) + row.com;
}

ForedicionHuella::ForedicionHuella(TCZKEM &zkem, TONDRASIL &tqw, QWidget *owner)
    : QDialog(owner), m_zkem(zkem), m_tqw(tqw), m_modulo(std::make_unique<TModulo>(this))
{
    setObjectName(QStringLiteral("ForedicionHuella"));
    m_store = std::make_unique<FingerprintStore>(*m_modulo);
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
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Registro y Enrolamiento de Huellas"));
    auto *grid = new QGridLayout(page);

    auto *equipos = new QGroupBox(QStringLiteral("Selecione Equipo(s)"), page);
    auto *equiposLayout = new QVBoxLayout(equipos);
    m_terminals = new QListWidget(equipos);
    m_terminals->setSelectionMode(QAbstractItemView::MultiSelection);
    QFont courier(QStringLiteral("Courier New"), 8, QFont::Bold);
    courier.setStyleHint(QFont::Monospace);
    m_terminals->setFont(courier);
    equiposLayout->addWidget(m_terminals);
    grid->addWidget(equipos, 0, 0, 2, 1);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo Usuario"), page);
    auto *tipoLayout = new QFormLayout(tipo);
    m_user = new QRadioButton(QStringLiteral("Usuario "), tipo);
    m_admin = new QRadioButton(QStringLiteral("Administrador Reloj"), tipo);
    m_user->setChecked(true);
    m_password = new QLineEdit(tipo);
    m_password->setMaxLength(6);
    m_password->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_password));
    m_password->setEchoMode(QLineEdit::Password);
    m_enabled = new QCheckBox(QStringLiteral("Habilitado"), tipo);
    tipoLayout->addRow(m_user);
    tipoLayout->addRow(m_admin);
    tipoLayout->addRow(QStringLiteral("Clave "), m_password);
    tipoLayout->addRow(m_enabled);
    grid->addWidget(tipo, 0, 1);

    auto *datos = new QGroupBox(QStringLiteral("Datos Reloj"), page);
    auto *datosLayout = new QFormLayout(datos);
    m_id = new QLineEdit(datos);
    m_card = new QLineEdit(datos);
    m_name = new QLineEdit(datos);
    for (QLineEdit *e : {m_id, m_card, m_name})
        e->setReadOnly(true);
    datosLayout->addRow(QStringLiteral("Codigo /Id"), m_id);
    datosLayout->addRow(QStringLiteral("Numero Tarjeta Prox"), m_card);
    datosLayout->addRow(QStringLiteral("Nombre/Dni"), m_name);
    grid->addWidget(datos, 1, 1);

    auto *opciones = new QGroupBox(QStringLiteral("Opciones"), page);
    auto *opcionesLayout = new QVBoxLayout(opciones);
    m_selected = new QLabel(QStringLiteral("Reloj Seleccionado: "), opciones);
    m_enrol = new QPushButton(QStringLiteral("Enrolar Huella y Usuario"), opciones);
    m_send = new QPushButton(QStringLiteral("Enviar Usuario a Reloj(es)"), opciones);
    m_extract = new QPushButton(QStringLiteral("Extraer Huella(s)"), opciones);
    auto *salir = new QPushButton(QStringLiteral("Salir"), opciones);
    opcionesLayout->addWidget(m_selected);
    for (QPushButton *b : {m_enrol, m_send, m_extract, salir})
        opcionesLayout->addWidget(b);
    grid->addWidget(opciones, 0, 2, 2, 1);

    m_status = new QLabel(QStringLiteral("Sin Ningun Proceso"), page);
    m_state = new QLabel(page);
    m_statePicture = new QLabel(page);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(m_statePicture);
    stateRow->addWidget(m_state, 1);
    grid->addWidget(m_status, 2, 0);
    grid->addLayout(stateRow, 2, 1);

    auto *precauciones = new QGroupBox(QStringLiteral("Precauciones"), page);
    auto *notesLayout = new QVBoxLayout(precauciones);
    m_notes = new QPlainTextEdit(precauciones);
    m_notes->setReadOnly(true);
    m_notes->setPlainText(QStringLiteral("Notas sobre el enrolamiento y extraccion de huellas"));
    notesLayout->addWidget(m_notes);
    grid->addWidget(precauciones, 3, 0, 1, 3);

    for (QPushButton *b : {m_enrol, m_send, m_extract})
        b->installEventFilter(this);
    // Extracting and sending change stored data: the edit level.
    const bool canEdit = globals().NNIVELACCESO > 2;
    for (QPushButton *b : {m_enrol, m_send, m_extract})
        b->setEnabled(canEdit);
    connect(m_terminals, &QListWidget::currentItemChanged, this, [this] { itemChosen(); });
    connect(m_terminals, &QListWidget::itemClicked, this, [this] { itemChosen(); });
    connect(m_enrol, &QPushButton::clicked, this, &ForedicionHuella::mEnrolar);
    connect(m_send, &QPushButton::clicked, this, &ForedicionHuella::mEnviar);
    connect(m_extract, &QPushButton::clicked, this, &ForedicionHuella::mExtraer);
    connect(salir, &QPushButton::clicked, this, &QDialog::close);
    openAt(*this, QSize(960, 560));
}

bool ForedicionHuella::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (watched == m_enrol)
            m_notes->setPlainText(kEnrolNote);
        else if (watched == m_send)
            m_notes->setPlainText(kSendNote);
        else if (watched == m_extract)
            m_notes->setPlainText(kExtractNote);
    }
    return QDialog::eventFilter(watched, event);
}

bool ForedicionHuella::mCargar()
{
    nCount = 0;
    nCountError = 0;
    const auto rows = m_store->terminals();
    if (!rows) {
        msgStop(QStringLiteral("Error al cargar relojes"), QStringLiteral("Importante"));
        return false;
    }
    m_rows = *rows;
    m_terminals->clear();
    for (const FingerTerminal &r : m_rows)
        m_terminals->addItem(terminalItemText(r));
    // The list is as wide as its widest terminal line, with room for its scroll bar.
    m_terminals->setMinimumWidth(m_terminals->sizeHintForColumn(0) + 2 * m_terminals->frameWidth() +
                                 m_terminals->verticalScrollBar()->sizeHint().width());
    return refreshState();
}

bool ForedicionHuella::refreshState()
{
    const auto n = m_store->fingerprintCount(cCodperson);
    if (!n) {
        msgStop(QStringLiteral("Error al consultar huellas"), QStringLiteral("Importante"));
        return false;
    }
    const bool has = *n > 0;
    m_state->setText(has ? QStringLiteral("Tiene Huella(s)") : QStringLiteral("No tiene Huella(s)"));
    m_statePicture->setPixmap(
        fingerprintPicture(has ? QStringLiteral("huellacheck") : QStringLiteral("huellacancel"), QSize(40, 40)));
    return true;
}

void ForedicionHuella::chooseTerminals(const QList<int> &numbers)
{
    selectTerminals(m_terminals, numbers);
    itemChosen();
}

void ForedicionHuella::itemChosen()
{
    const QString text = currentItemText();
    if (text.isEmpty())
        return;
    m_selected->setText(QStringLiteral("Reloj Seleccionado: ") + text);
    nreloj = text.left(3).toInt();
    m_enrol->setVisible(!text.endsWith(QLatin1String("QN")));
}

QString ForedicionHuella::currentItemText() const
{
    return currentTerminalText(m_terminals);
}

QList<int> ForedicionHuella::chosenNumbers() const
{
    return selectedTerminalNumbers(m_terminals);
}

TransferEmployee ForedicionHuella::employee() const
{
    const ProgramVariables &g = globals();
    TransferEmployee e;
    e.code = cCodperson;
    e.dni = g.ODNI;
    e.name = g.ADATA.value(fingerstaff::Nombre).toString();
    return e;
}

void ForedicionHuella::showTerminalUser(const ExtractResult &result)
{
    if (result.clearFields || !result.user) {
        if (result.clearFields) {
            m_id->clear();
            m_card->clear();
            m_name->clear();
        }
        return;
    }
    m_id->setText(result.user->id);
    m_name->setText(result.user->name);
    if (!result.user->card.isEmpty())
        m_card->setText(result.user->card);
    m_admin->setChecked(result.user->administrator);
    m_user->setChecked(!result.user->administrator);
}

void ForedicionHuella::mExtraer()
{
    const QList<int> chosen = chosenNumbers();
    if (chosen.isEmpty() || currentItemText().isEmpty()) {
        msgInfo(QStringLiteral("Seleccione solo un Reloj para extraer huellas"), QStringLiteral("Aviso"));
        return;
    }
    if (chosen.size() > 1) {
        msgStop(QStringLiteral("Seleccione solo 1 Reloj de donde se extraerá la Huella"), QStringLiteral("Importante"));
        return;
    }
    const auto terminal = m_store->terminal(chosen.first());
    if (!terminal) {
        msgStop(QStringLiteral("ERROR: No encuentra Dispositivo(s) "), QStringLiteral("Agregue uno "));
        return;
    }
    m_status->setText(QStringLiteral("Proceso de Extraccion de Huellas"));
    const bool hasPrints = m_store->fingerprintCount(cCodperson).value_or(0) > 0;
    FingerprintTransfer transfer(m_zkem, m_tqw, *m_store);
    const ExtractResult result = transfer.extract(*terminal, employee(), hasPrints);
    showTerminalUser(result);
    if (!refreshState()) {
        close();
        return;
    }
    if (!result.log.isEmpty()) {
        cLog = result.log.join(QStringLiteral("\r\n"));
        FingerprintTransfer::writeLog(QString::fromLatin1(kExtractLogName), result.log);
    }
    if (result.templatesRead > 0)
        lPendiente = true;
    m_status->setText(QStringLiteral("Termino Proceso"));
}

void ForedicionHuella::mEnviar()
{
    const QList<int> chosen = chosenNumbers();
    const QString code = cCodperson;
    bool yes = false;
    QList<int> targets;
    if (chosen.size() > 1) {
        yes = msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + code + QStringLiteral(" a los ") +
                           QString::number(chosen.size()) + QStringLiteral(" relojes"),
                       QStringLiteral(" Confirme para Ingresarlo"));
        targets = chosen;
    } else {
        if (currentItemText().isEmpty()) {
            msgInfo(QStringLiteral("Seleccione solo un Reloj para extraer huellas"), QStringLiteral("Aviso"));
            return;
        }
        yes = msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + code + QStringLiteral(" al reloj ") +
                           currentItemText().mid(3, 20).trimmed(),
                       QStringLiteral(" Confirme para Ingresarlo"));
        targets = {nreloj};
    }
    if (!yes)
        return;
    m_status->setText(QStringLiteral("Registrando Usuario a Reloj"));
    FingerprintTransfer transfer(m_zkem, m_tqw, *m_store);
    SendTally tally;
    tally.stored = nCount;
    tally.failed = nCountError;
    QStringList lastLog;
    for (int number : targets) {
        const auto terminal = m_store->terminal(number);
        if (!terminal) {
            QString item;
            for (int i = 0; i < m_terminals->count(); ++i)
                if (m_terminals->item(i)->text().left(3).toInt() == number)
                    item = m_terminals->item(i)->text();
            msgStop(QStringLiteral("ERROR: No encuentra Dispositivo ") + item, QStringLiteral("Importante"));
            continue;
        }
        transfer.send(*terminal, employee(), SendOptions{}, tally);
        if (!tally.log.isEmpty())
            lastLog = tally.log;
    }
    nCount = tally.stored;
    nCountError = tally.failed;
    if (!lastLog.isEmpty()) {
        nMessage = 1;
        cLog = lastLog.join(QStringLiteral("\r\n"));
        FingerprintTransfer::writeLog(QString::fromLatin1(kRegisterLogName), lastLog);
    }
    FingerprintTransfer::tellSendResult(tally);
    m_status->setText(QStringLiteral("Proceso Terminado"));
}

void ForedicionHuella::mEnrolar()
{
    const QList<int> chosen = chosenNumbers();
    if (chosen.size() != 1) {
        msgStop(QStringLiteral("No se puede seleccionar varios relojes para enrolar Usuario"),
                QStringLiteral("Seleccione un solo Reloj"));
        return;
    }
    const auto terminal = m_store->terminal(chosen.first());
    if (!terminal) {
        msgStop(QStringLiteral("No se encontro Dispositivo"), QStringLiteral("Agrege Uno"));
        return;
    }
    if (terminal->com == QLatin1String("QN")) {
        msgInfo(QStringLiteral("No esta disponible esta funcion"), QStringLiteral("Aviso"));
        return;
    }
    if (terminal->com != QLatin1String("ZK"))
        return;
    if (!m_zkem.CONNECT_NET(terminal->ip, kZkTerminalPort)) {
        msgStop(QStringLiteral("Fallo de Conexion "), QStringLiteral("Importante "));
        return;
    }
    const bool tft = m_zkem.ISTFTMACHINE(terminal->number());
    m_zkem.DISCONNECT();
    if (!tft) {
        msgStop(QStringLiteral("Equipo no Compatible con el Sistema"), QStringLiteral("Importante"));
        return;
    }
    if (!msgYesNo(QStringLiteral("Desea Enrolar el Usuario ") + cCodperson + QStringLiteral(" seleccionado del Reloj ") +
                      QString::number(terminal->number()),
                  QStringLiteral("Confirme para Enrolar")))
        return;
    const EnrolmentTarget target{terminal->number(), cCodperson, terminal->com, terminal->nombre, globals().ODNI,
                                 terminal->ip};
    m_runEnrolment(target, globals().CVERSION + QStringLiteral(" - Registrar Huella Digital ") + cCodperson);
    refreshState();
    lPendiente = true;
}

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
