#include "EmployeeTerminalPage.h"

#include "FingerprintPictures.h"
#include "TerminalChoice.h"
#include "TCZKEM.h"
#include "TEnroladorHuella.h"
#include "ZkEnrolment.h"
#include "app/ProgramVariables.h"
#include "ui/MessageService.h"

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

EmployeeTerminalPage::EmployeeTerminalPage(TCZKEM &zkem, TONDRASIL &tqw, TModulo &db,
                                           std::function<TransferEmployee()> employee, QWidget *parent)
    : QWidget(parent), m_zkem(zkem), m_tqw(tqw), m_store(std::make_unique<FingerprintStore>(db)),
      m_employee(std::move(employee))
{
    setObjectName(QStringLiteral("EmployeeTerminalPage"));
    m_runEnrolment = [this](const EnrolmentTarget &target, const QString &caption) {
        TEnroladorHuella form(m_zkem, target, window());
        form.setWindowTitle(caption);
        form.exec();
    };
    auto *grid = new QGridLayout(this);
    auto *equipos = new QGroupBox(QStringLiteral("Selecione Equipo(s)"), this);
    m_terminals = new QListWidget(equipos);
    m_terminals->setSelectionMode(QAbstractItemView::MultiSelection);
    QFont courier(QStringLiteral("Courier New"), 8, QFont::Bold);
    courier.setStyleHint(QFont::Monospace);
    m_terminals->setFont(courier);
    (new QVBoxLayout(equipos))->addWidget(m_terminals);
    grid->addWidget(equipos, 0, 0, 2, 1);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo Usuario"), this);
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

    auto *datos = new QGroupBox(QStringLiteral("Datos Reloj"), this);
    auto *datosLayout = new QFormLayout(datos);
    m_id = new QLineEdit(datos);
    m_card = new QLineEdit(datos);
    m_name = new QLineEdit(datos);
    datosLayout->addRow(QStringLiteral("Codigo /Id"), m_id);
    datosLayout->addRow(QStringLiteral("Numero Tarjeta Prox"), m_card);
    datosLayout->addRow(QStringLiteral("Nombre/Dni"), m_name);
    grid->addWidget(datos, 1, 1);

    auto *opciones = new QGroupBox(QStringLiteral("Opciones"), this);
    auto *opcionesLayout = new QVBoxLayout(opciones);
    m_selected = new QLabel(QStringLiteral("Reloj Seleccionado: "), opciones);
    m_enrol = new QPushButton(QStringLiteral("Enrolar Huella y Usuario"), opciones);
    m_send = new QPushButton(QStringLiteral("Enviar Usuario a Reloj(es)"), opciones);
    m_extract = new QPushButton(QStringLiteral("Extraer Huella(s)"), opciones);
    opcionesLayout->addWidget(m_selected);
    for (QPushButton *b : {m_enrol, m_send, m_extract}) {
        opcionesLayout->addWidget(b);
        b->installEventFilter(this);
    }
    grid->addWidget(opciones, 0, 2, 2, 1);

    m_process = new QLabel(QStringLiteral("Sin Ningun Proceso"), this);
    m_state = new QLabel(this);
    m_statePicture = new QLabel(this);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(m_statePicture);
    stateRow->addWidget(m_state, 1);
    grid->addWidget(m_process, 2, 0);
    grid->addLayout(stateRow, 2, 1);
    auto *precauciones = new QGroupBox(QStringLiteral("Precauciones"), this);
    m_notes = new QPlainTextEdit(precauciones);
    m_notes->setReadOnly(true);
    m_notes->setPlainText(QStringLiteral("Notas sobre el enrolamiento y extraccion de huellas"));
    (new QVBoxLayout(precauciones))->addWidget(m_notes);
    grid->addWidget(precauciones, 3, 0, 1, 3);

    connect(m_terminals, &QListWidget::currentItemChanged, this, [this] { itemChosen(); });
    connect(m_terminals, &QListWidget::itemClicked, this, [this] { itemChosen(); });
    connect(m_enrol, &QPushButton::clicked, this, &EmployeeTerminalPage::mEnrolar);
    connect(m_send, &QPushButton::clicked, this, &EmployeeTerminalPage::mEnviar);
    connect(m_extract, &QPushButton::clicked, this, &EmployeeTerminalPage::mExtraer);
}

EmployeeTerminalPage::~EmployeeTerminalPage() = default;

bool EmployeeTerminalPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (watched == m_enrol)
            m_notes->setPlainText(kEnrolNote);
        else if (watched == m_send)
            m_notes->setPlainText(kSendNote);
        else if (watched == m_extract)
            m_notes->setPlainText(kExtractNote);
    }
    return QWidget::eventFilter(watched, event);
}

bool EmployeeTerminalPage::mCargar()
{
    const auto rows = m_store->terminals();
    if (!rows)
        return false;
    m_terminals->clear();
    for (const FingerTerminal &r : *rows)
        m_terminals->addItem(r.numero + QString(3, QLatin1Char(' ')) + r.nombre + QString(20, QLatin1Char(' ')) + r.com);
    return refreshState();
}

bool EmployeeTerminalPage::refreshState()
{
    const auto n = m_store->fingerprintCount(m_employee().code);
    if (!n) {
        msgStop(QStringLiteral("Error al consultar huellas"), QStringLiteral("Importante"));
        return false;
    }
    m_state->setText(*n > 0 ? QStringLiteral("Tiene Huella(s)") : QStringLiteral("No tiene Huella(s)"));
    m_statePicture->setPixmap(
        fingerprintPicture(*n > 0 ? QStringLiteral("huellacheck") : QStringLiteral("huellacancel"), QSize(40, 40)));
    return true;
}

void EmployeeTerminalPage::chooseTerminals(const QList<int> &numbers)
{
    selectTerminals(m_terminals, numbers);
    itemChosen();
}

void EmployeeTerminalPage::itemChosen()
{
    const QString text = currentItemText();
    if (text.isEmpty())
        return;
    m_selected->setText(QStringLiteral("Reloj Seleccionado: ") + text);
    nreloj = text.left(3).toInt();
    m_enrol->setVisible(!text.endsWith(QLatin1String("QN")));
}

QString EmployeeTerminalPage::currentItemText() const
{
    return currentTerminalText(m_terminals);
}

QList<int> EmployeeTerminalPage::chosenNumbers() const
{
    return selectedTerminalNumbers(m_terminals);
}

void EmployeeTerminalPage::mEnrolar()
{
    const QList<int> chosen = chosenNumbers();
    if (chosen.size() != 1) {
        msgStop(QStringLiteral("No se puede seleccionar varios relojes para enrolar Usuario"),
                QStringLiteral("Seleccione un solo Reloj"));
        return;
    }
    const auto terminal = m_store->terminal(chosen.first());
    if (!terminal) {
        msgInfo(QStringLiteral("No se encontro Dispositivo"), QStringLiteral("Agrege Uno"));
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
    if (!m_zkem.ISTFTMACHINE(terminal->number())) {
        msgStop(QStringLiteral("Equipo no Compatible con el Sistema"), QStringLiteral("Importante"));
        m_zkem.DISCONNECT();
        return;
    }
    m_zkem.DISCONNECT();
    const TransferEmployee e = m_employee();
    if (!msgYesNo(QStringLiteral("Desea Enrolar el Usuario ") + e.code + QStringLiteral(" seleccionado del Reloj ") +
                      QStringLiteral("%1").arg(terminal->number(), 10),
                  QStringLiteral("Confirme para Enrolar")))
        return;
    m_runEnrolment({terminal->number(), e.code, terminal->com, terminal->nombre, e.dni, terminal->ip},
                   globals().CVERSION + QStringLiteral(" - Registrar Huella Digital de: ") + e.code +
                       QStringLiteral(" - ") + e.name);
    refreshState();
}

void EmployeeTerminalPage::mEnviar()
{
    const TransferEmployee e = m_employee();
    const QList<int> chosen = chosenNumbers();
    QList<int> targets;
    if (chosen.size() > 1) {
        if (!msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + e.name + QStringLiteral(" a los ") +
                          QString::number(chosen.size()) + QStringLiteral(" relojes"),
                      QStringLiteral(" Confirme para Ingresarlo")))
            return;
        targets = chosen;
    } else {
        if (currentItemText().isEmpty())
            return;
        if (!msgYesNo(QStringLiteral("Desea Ingresar el Usuario ") + e.name + QStringLiteral(" al reloj ") +
                          currentItemText().mid(3, 20).trimmed(),
                      QStringLiteral(" Confirme para Ingresarlo")))
            return;
        targets = {nreloj};
    }
    nCount = 0;
    nCountError = 0;
    cLog.clear();
    nMessage = 0;
    m_process->setText(QStringLiteral("Registrando Usuario a Reloj"));
    SendOptions options;
    options.sendCard = true;
    options.enableSlots = true;
    FingerprintTransfer transfer(m_zkem, m_tqw, *m_store);
    SendTally tally;
    QStringList log;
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
        transfer.send(*terminal, e, options, tally);
        log << tally.log;
    }
    nCount = tally.stored;
    nCountError = tally.failed;
    if (tally.reached) {
        nMessage = 1;
        cLog = log.join(QStringLiteral("\r\n"));
        FingerprintTransfer::writeLog(QString::fromLatin1(kRegisterLogName), log);
        FingerprintTransfer::tellSendResult(tally);
    }
    m_process->setText(QStringLiteral("Proceso Terminado"));
}

void EmployeeTerminalPage::mExtraer()
{
    const QList<int> chosen = chosenNumbers();
    if (chosen.isEmpty()) {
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
    m_process->setText(QStringLiteral("Proceso de Extraccion de Huellas"));
    FingerprintTransfer transfer(m_zkem, m_tqw, *m_store);
    const ExtractResult r =
        transfer.extract(*terminal, m_employee(), m_state->text() == QLatin1String("Tiene Huella(s)"));
    if (r.clearFields) {
        m_id->clear();
        m_card->clear();
        m_name->clear();
    } else if (r.user) {
        m_id->setText(r.user->id);
        m_name->setText(r.user->name);
        if (!r.user->card.isEmpty())
            m_card->setText(r.user->card);
        m_admin->setChecked(r.user->administrator);
        m_user->setChecked(!r.user->administrator);
    }
    refreshState();
    if (r.reached && !r.log.isEmpty())
        FingerprintTransfer::writeLog(QString::fromLatin1(kExtractLogName), r.log);
    m_process->setText(QStringLiteral("Termino Proceso"));
}

} // namespace velmor
