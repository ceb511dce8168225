/*
 * Keeps the proximity cards of the employees in step between the staff table, a grid and one
 * connected terminal. The list m_rows is the working copy: the grid, the edit fields and the
 * printed listing are filled from it, and m_row is an index into it. Connecting opens one of two
 * links, m_zk or m_qn, and reads the terminal at once; that read fills the two terminal columns
 * which the download then stores, so a read has to come first. Transfer and save go the other way
 * and keep the terminal disabled while they write. When one of these steps fails with a stop box
 * the dialog closes, and done() lets the links and the database connection go.
 */
#include "tRegistrousuarios.h"

#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "log/StepFailure.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "TerminalListing.h"
#include "TerminalOpsForm.h"
#include "TerminalOpsStore.h"
#include "UserCheck.h"
#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

// One of these two texts is always entry 0 of the terminal list once it is loaded, which is why
// mConectar refuses every index up to 0.
const QString kSeleccione = QStringLiteral("[SELECCIONE UN RELOJ]");
const QString kIngrese = QStringLiteral("[INGRESE UN DISPOSITIVO]");
const QString kSinConexion = QStringLiteral("Sin Conexion, Seleccione un Reloj");
// Writing, deleting and enabling a card on m_qn must all name the same enrolment number, otherwise
// a card would be written under one number and switched on or off under another.
constexpr int kCardSlot = 11;

// The order is shared with cells(), with the header labels and with the field names in mListar. A
// new column has to be added at the same place in all of them, before ColumnCount.
enum Column { Cod, Nombre, Dni, Tarjeta, Rfi, Emp, Grupo, Est, CodEq, RfiEq, ColumnCount };

// Writing to the terminal and to the staff table is an edit (access level above 2).
bool mayEdit()
{
    // Asked again at each call: the constructor uses it to enable the buttons, and the public
    // methods that write check it themselves because they can be called without a button.
    return globals().NNIVELACCESO > 2;
}

// Read-only unless told otherwise: code, DNI and name stay that way, while the badge and card
// fields are opened by their check boxes.
QLineEdit *field(QWidget *parent, bool readOnly = true)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(readOnly);
    return e;
}

// The only place where a CardRow becomes grid text. It must give exactly ColumnCount values, since
// showRow reads them by column number.
QStringList cells(const CardRow &r)
{
    return {r.code, r.name, r.dni, r.badge, r.card, r.empresa, r.grupo, r.estado, r.terminalCode, r.terminalCard};
}

} // namespace

// Builds the widgets first and loads the data last, because mCargar fills the combo, the grid and
// the fields made here.
tRegistrousuarios::tRegistrousuarios(QWidget *owner) : QDialog(owner), m_modulo(this)
{
    setWindowTitle(QStringLiteral("Registrousuarios"));
    auto *toolBar = new QToolBar(this);
    m_conectar = toolBar->addAction(QStringLiteral("Conectarse"));
    connect(m_conectar, &QAction::triggered, this, &tRegistrousuarios::mConectar);
    // Holding the slots as member pointers lets the loop below both connect them and recognise the
    // two actions that write.
    const struct {
        const char *text;
        void (tRegistrousuarios::*slot)();
    } actions[] = {{"Transferir", &tRegistrousuarios::mTransferir}, {"Leer Reloj", &tRegistrousuarios::mLeerReloj},
                   {"Descargar", &tRegistrousuarios::mDescargar},   {"Listar", &tRegistrousuarios::mListar},
                   {"Salir", &tRegistrousuarios::mSalir}};
    for (const auto &a : actions) {
        QAction *action = toolBar->addAction(QString::fromLatin1(a.text));
        connect(action, &QAction::triggered, this, a.slot);
        // Set once, when the dialog is built; the slots repeat the check at the time of the call.
        if (a.slot == &tRegistrousuarios::mTransferir || a.slot == &tRegistrousuarios::mDescargar)
            action->setEnabled(mayEdit());
    }
    if (helpAvailable(QStringLiteral("Registrar Tarjetas")))
        connect(toolBar->addAction(QStringLiteral("Ayuda")), &QAction::triggered, this,
                [this] { help()->show(QStringLiteral("Registrar Tarjetas"), windowTitle(), this); });

    m_terminals = new QComboBox(this);
    m_terminals->setMinimumContentsLength(30);
    m_nameMode = new QLabel(this);
    m_label = new QLabel(kSinConexion, this);
    m_process = new QLabel(QStringLiteral("Proceso no Iniciado"), this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_code = field(this);
    m_dni = field(this);
    m_name = field(this);
    m_badge = field(this);
    m_rfid = field(this);
    m_badgeEdit = new QCheckBox(QStringLiteral("Num. Tarjeta"), this);
    m_rfidEditable = new QCheckBox(QStringLiteral("RFIDCARD"), this);
    // The box only switches typing on and off. Text set by code, such as a card number the
    // terminal reports, reaches the field even while it is read-only.
    connect(m_badgeEdit, &QCheckBox::toggled, this, [this](bool on) { m_badge->setReadOnly(!on); });
    connect(m_rfidEditable, &QCheckBox::toggled, this, [this](bool on) { m_rfid->setReadOnly(!on); });
    m_activo = new QCheckBox(QStringLiteral("Activo"), this);
    auto *grabar = new QPushButton(QStringLiteral("Grabar"), this);
    grabar->setEnabled(mayEdit());
    connect(grabar, &QPushButton::clicked, this, &tRegistrousuarios::mGrabar);
    m_simple = new QRadioButton(QStringLiteral("Selección Simple"), this);
    m_multiple = new QRadioButton(QStringLiteral("Selección Multiple"), this);
    m_simple->setChecked(true);
    auto *modo = new QGroupBox(QStringLiteral("Modo Transferencia"), this);
    auto *modoLayout = new QHBoxLayout(modo);
    m_todos = new QRadioButton(QStringLiteral("Todos"), modo);
    m_soloTarjeta = new QRadioButton(QStringLiteral("Solo si tienen Tarjeta"), modo);
    m_todos->setChecked(true);
    modoLayout->addWidget(m_todos);
    modoLayout->addWidget(m_soloTarjeta);
    auto *filter = new QCheckBox(QStringLiteral("Filtrado Especial"), this);
    auto *filterEdit = new QLineEdit(this);
    filterEdit->setVisible(false);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Cod."), QStringLiteral("Nombre"), QStringLiteral("DNI"),
                                        QStringLiteral("Tarjeta"), QStringLiteral("Rfi/Tarj."), QStringLiteral("Emp."),
                                        QStringLiteral("Grupo"), QStringLiteral("Est."), QStringLiteral("Cod/Eq."),
                                        QStringLiteral("Rfi/Eq.")});
    m_proxy = filterProxy(this, m_model);
    m_view = rowGrid(this, m_proxy);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view works with rows of the proxy, which filtering moves about; mapToSource turns them
    // back into the row of m_model, which is also the index in m_rows.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            currentChanged(m_proxy->mapToSource(current).row());
    });
    connect(m_multiple, &QRadioButton::toggled, this, [this](bool on) {
        m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    });
    bindFilterToggle(filter, filterEdit, m_proxy);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Equipo"), this));
    top->addWidget(m_terminals);
    top->addWidget(m_nameMode);
    top->addStretch(1);
    top->addWidget(m_label);
    auto *person = new QFormLayout;
    person->addRow(QStringLiteral("Codigo "), m_code);
    person->addRow(QStringLiteral("DNI"), m_dni);
    person->addRow(QStringLiteral("Nombres"), m_name);
    person->addRow(m_badgeEdit, m_badge);
    person->addRow(m_rfidEditable, m_rfid);
    person->addRow(m_activo, grabar);
    auto *options = new QVBoxLayout;
    options->addWidget(m_simple);
    options->addWidget(m_multiple);
    options->addWidget(modo);
    options->addWidget(filter);
    auto *middle = new QHBoxLayout;
    middle->addLayout(person, 2);
    middle->addLayout(options, 1);
    auto *datos = new QGroupBox(QStringLiteral("Datos Generales"), this);
    auto *datosLayout = new QVBoxLayout(datos);
    datosLayout->addWidget(filterEdit);
    datosLayout->addWidget(m_view);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_process);
    bottom->addWidget(m_bar, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Registrar Tarjetas en Relojes "));
    status->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(datos, 1);
    layout->addLayout(bottom);
    layout->addWidget(status);
    resize(1100, 650);
    // Comes last, when every widget it fills exists.
    mCargar();
}

// Written here and not in the header because the two unique_ptr members need the complete TCZKEM
// and TONDRASIL types to delete them. After a normal close done() has already closed the links, so
// closeConnection runs a second time; it also covers a dialog destroyed without being closed.
tRegistrousuarios::~tRegistrousuarios()
{
    closeConnection();
}

// Loads the terminals and then the staff, skipping the staff when the terminals could not be
// loaded. After an error the form stays open with an empty list and an empty grid, and mConectar
// then refuses because the combo has no entry above 0.
void tRegistrousuarios::mCargar()
{
    TerminalOpsStore store(m_modulo);
    bool ok = true;
    m_register = store.terminals(&ok);
    if (ok)
        m_rows = store.visibleStaff(&ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al cargar Datos"));
        return;
    }
    m_terminals->addItem(m_register.isEmpty() ? kIngrese : kSeleccione);
    addTerminalEntries(m_terminals, m_register);
    // Connected after the entries are added, so filling the combo does not trigger it. The label
    // follows the entry picked in the list, whereas nameByDni() looks at m_current, the terminal
    // last connected.
    connect(m_terminals, &QComboBox::currentIndexChanged, this, [this] {
        const std::optional<TerminalRow> t = chosen();
        m_nameMode->setText(!t ? QString()
                               : t->zftipo.trimmed().toUpper() == QLatin1String("T") ? QStringLiteral("Codigo + D.N.I.")
                                                                                      : QStringLiteral("Codigo + Nombre"));
    });
    if (m_rows.isEmpty()) {
        msgInfo(QStringLiteral("No Hay Datos de Personal a su Cargo "), QStringLiteral("Aviso Muy Importante "));
        return;
    }
    showRows();
    selectRow(0);
}

// Rebuilds the whole grid so that row i of m_model is m_rows[i]. Other methods use one number for
// both, so neither may be reordered alone; filtering happens in the proxy.
void tRegistrousuarios::showRows()
{
    m_model->removeRows(0, m_model->rowCount());
    for (const CardRow &r : m_rows)
        appendTextRow(m_model, cells(r));
}

// Refreshes one row after m_rows has changed. The row must already be in both the list and the
// model.
void tRegistrousuarios::showRow(int row)
{
    const QStringList values = cells(m_rows.at(row));
    for (int c = 0; c < ColumnCount; ++c)
        m_model->item(row, c)->setText(values.at(c));
}

// Takes an index into m_rows and ignores one out of range, such as 0 on an empty list.
void tRegistrousuarios::selectRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_view->setCurrentIndex(m_proxy->mapFromSource(m_model->index(row, 0)));
    // The view sends no signal when the row is already the current one, so the fields are filled
    // here as well. Text typed but not saved is replaced by what m_rows holds.
    currentChanged(row);
}

// Makes the row the one that simple selection and mGrabar work on. "Activo" is checked for the
// state "OK" in any letter case and unchecked for every other text.
void tRegistrousuarios::currentChanged(int row)
{
    m_row = row;
    const CardRow &r = m_rows.at(row);
    m_code->setText(r.code);
    m_dni->setText(r.dni);
    m_name->setText(r.name);
    m_badge->setText(r.badge);
    m_rfid->setText(r.card);
    m_activo->setChecked(r.estado.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0);
}

// Gives indexes into m_rows. Simple selection yields the current row, or nothing while there is
// none; multiple selection yields the selected rows of the view, mapped back through the proxy.
QList<int> tRegistrousuarios::chosenRows() const
{
    QList<int> rows;
    if (m_simple->isChecked()) {
        if (m_row >= 0)
            rows.append(m_row);
        return rows;
    }
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows())
        rows.append(m_proxy->mapToSource(i).row());
    // Selected rows come in no promised order; sorting makes the work, and the list of failed
    // codes, follow the order of the grid.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::optional<TerminalRow> tRegistrousuarios::chosen() const
{
    return terminalOfEntry(m_register, m_terminals->currentText());
}

// Every terminal type except "QN" counts as ZK, with spaces and letter case ignored, so " qn "
// gives false. It is also false before any terminal was chosen, so callers make sure of m_current
// first.
bool tRegistrousuarios::zk() const
{
    return m_current && m_current->zfcom.trimmed().toUpper() != QLatin1String("QN");
}

// With type "T" a ZK terminal is given the DNI in place of the employee's name.
bool tRegistrousuarios::nameByDni() const
{
    return m_current && m_current->zftipo.trimmed().toUpper() == QLatin1String("T");
}

// Opens the link to m_current, which must be set. Each failing outcome shows its own message here,
// so the caller only has to stop.
bool tRegistrousuarios::connectTerminal()
{
    const TerminalRow &t = *m_current;
    switch (openTerminalLink(t, m_zk, m_qn, true)) {
    case LinkOpening::Failed:
        msgInfo(QStringLiteral("Fallo de Conexion "));
        return false;
    case LinkOpening::NotTft:
        m_zk->DISCONNECT();
        // The terminal did answer, but it is not one the register can use. Dropping the object as
        // well keeps lock() and later steps from using a closed link.
        m_zk.reset();
        msgInfo(QStringLiteral("Equipo no Compatible con el Sistema"));
        return false;
    case LinkOpening::Lost:
        // The terminal went away while it was being connected: the step failed.
        closeConnection();
        msgStop(QStringLiteral("Error al conectar al reloj ") + t.zfnumero, QStringLiteral("Aviso"));
        mSalir();
        return false;
    case LinkOpening::Open:
        break;
    }
    if (!zk())
        return true;
    // A card number reported by the terminal goes straight into the card field of the employee
    // shown; nothing is stored until mGrabar. Only the ZK link has this event, so the other kind
    // has returned above.
    connect(m_zk.get(), &TCZKEM::OnHIDNum, this, [this](int card) { m_rfid->setText(QString::number(card)); });
    m_zk->REGEVENT(t.zfnumero.toInt(), 65535);
    return true;
}

void tRegistrousuarios::closeConnection()
{
    closeTerminalLinks(m_zk, m_qn, true);
}

// With true the terminal is disabled while data is written. The two links take the opposite sense:
// lock(true) becomes enable = false on m_zk and 0 on m_qn. Without a link nothing happens. A path
// that locks must unlock before it shows a message or closes the form.
void tRegistrousuarios::lock(bool on)
{
    const int machine = m_current ? m_current->zfnumero.toInt() : 0;
    if (m_zk)
        m_zk->ENABLEDEVICE(machine, !on);
    else if (m_qn)
        m_qn->ENABLEDEVICE(on ? 0 : 1);
}

// One button does both: when connected it disconnects and returns, otherwise it connects.
// Disconnecting keeps cnreloj, so a later connection can tell whether it is the same terminal.
void tRegistrousuarios::mConectar()
{
    if (lconectado) {
        closeConnection();
        lconectado = false;
        m_terminals->setEnabled(true);
        m_label->setText(kSinConexion);
        m_conectar->setText(QStringLiteral("Conectarse"));
        m_bar->setValue(0);
        return;
    }
    // Index 0 is the prompt text, and -1 means an empty combo after a failed load.
    if (m_terminals->currentIndex() <= 0) {
        msgInfo(QStringLiteral("[Debe Seleccionar Un Dispositivo]"), QStringLiteral("Aviso"));
        return;
    }
    const std::optional<TerminalRow> t = chosen();
    if (!t) {
        msgInfo(QStringLiteral("ERROR: No encuentra Dispositivo(s) "), QStringLiteral("Agregue uno "));
        return;
    }
    // Set before connecting, because connectTerminal() and zk() take the terminal from here.
    m_current = t;
    if (!connectTerminal())
        return;
    // cnreloj still names the terminal connected before, so this comparison must stand ahead of
    // the assignment below. Going from 001 to 002 clears the columns; going back to 001 after 001
    // leaves them for the read to overwrite.
    if (t->zfnumero != cnreloj)
        forgetTerminalColumns();
    lconectado = true;
    nreloj = cnreloj = t->zfnumero;
    // While connected the list is locked, so the entry shown and m_current stay the same terminal.
    m_terminals->setEnabled(false);
    m_conectar->setText(QStringLiteral("Desconectarse"));
    m_label->setText(QStringLiteral("Equipo ") + t->zfmodelo.trimmed() + QStringLiteral(" Conectado"));
    // Runs after lconectado is set, since the read refuses to start without it. A failed read
    // closes the form from inside this call.
    mLeerReloj();
}

void tRegistrousuarios::forgetTerminalColumns()
{
    // The grid shows what the connected terminal holds, never what another one held.
    for (int i = 0; i < m_rows.size(); ++i) {
        CardRow &r = m_rows[i];
        if (r.terminalCode.isEmpty() && r.terminalCard.isEmpty())
            continue;
        r.terminalCode.clear();
        r.terminalCard.clear();
        showRow(i);
    }
    // The cards read are gone, so mDescargar is blocked until the next successful read.
    nLeerReloj = 0;
}

// The list of users does not come over the dialog's own link: the device-controller program reads
// the terminal and returns text, which is matched to the staff by code.
void tRegistrousuarios::mLeerReloj()
{
    if (!lconectado || !m_current) {
        msgInfo(QStringLiteral("Dispositivo Desconectado "));
        return;
    }
    lProceso = true;
    // The QW terminal answers one link at a time: the controller takes it over.
    if (m_qn)
        m_qn->DISCONNECT();
    const ControllerBlock block = controllerBlockFor(*m_current, QStringLiteral(".."));
    WAITON(QStringLiteral("Verificando .."));
    const ControllerResult result = runController(QStringLiteral("TARJ"), block, m_options);
    WAITOFF();
    QFile::remove(QStringLiteral("data.vel"));
    // Done before the result is looked at, so the QW link is restored whether the read worked or
    // not. With a ZK terminal m_qn is null and this is true without any call.
    const bool reconnected =
        !m_qn || m_qn->CONNECTNET(m_current->zfnumero.toInt(), m_current->zfip.trimmed(), 5005, 500, 0, 0) == 1;
    // Cleared before the returns below; a flag left on would make the other actions report a
    // running process.
    lProceso = false;
    if (!result.ok)
        return;
    // A terminal that could not be read, or not connected again after the read: the read
    // failed, with what the terminal's side said, and the form closes.
    const std::optional<QString> failure = userListFailure(result.text);
    if (failure || !reconnected) {
        msgStop(withReason(QStringLiteral("Error al Leer de Reloj ") + nreloj,
                            failure ? *failure : QStringLiteral("No se pudo conectar de nuevo con el reloj")),
                QStringLiteral("Aviso"));
        mSalir();
        return;
    }
    // An index from code to row, so each terminal user costs one lookup instead of a walk through
    // the staff. Both sides pass through codeKey, which makes their codes comparable. Should a
    // code occur twice in m_rows, the later row wins.
    QHash<QString, int> byCode;
    for (int i = 0; i < m_rows.size(); ++i)
        byCode.insert(codeKey(m_rows.at(i).code), i);
    for (const TerminalCard &c : terminalCards(result.text)) {
        const auto hit = byCode.constFind(codeKey(c.code));
        // A terminal user who is not among the loaded employees is passed over.
        if (hit == byCode.constEnd())
            continue;
        // Shown without leading zeros: "00004001" becomes "4001".
        m_rows[*hit].terminalCode = userNumber(c.code);
        m_rows[*hit].terminalCard = c.card;
        showRow(*hit);
    }
    nLeerReloj = 1;
}

// Stores the cards of the chosen rows into the staff table, taking them from the last read and not
// from the terminal itself, which is why nLeerReloj must be 1.
void tRegistrousuarios::mDescargar()
{
    if (!mayEdit())
        return;
    if (!lconectado) {
        msgInfo(QStringLiteral("Dispositivo Desconectado "));
        return;
    }
    if (lProceso) {
        msgInfo(QStringLiteral("No se puede leer el reloj hay algun proceso activo"));
        return;
    }
    if (nLeerReloj != 1) {
        msgInfo(QStringLiteral("Primero debe realizar el proceso de lectura del reloj"));
        return;
    }
    lock(true);
    TerminalOpsStore store(m_modulo);
    for (int row : chosenRows()) {
        CardRow &r = m_rows[row];
        // A user without a card on the terminal keeps the card the staff table holds.
        if (!holdsCard(r.terminalCard))
            continue;
        // The first failure ends the run. Rows stored before it remain stored, and the terminal is
        // unlocked before the message because mSalir closes the link.
        if (!store.setCard(r.code, r.terminalCard)) {
            lock(false);
            msgStop(QStringLiteral("Error al Descargar de Reloj ") + nreloj, QStringLiteral("Aviso"));
            mSalir();
            return;
        }
        // Changed only after the store worked, so the grid shows what the table holds; the
        // duplicate check in mGrabar compares against this value too.
        r.card = r.terminalCard;
        showRow(row);
    }
    lock(false);
    msgInfo(QStringLiteral("Proceso de Descarga de Tarjetas Terminado "), QStringLiteral("Aviso "));
}

// Writes one employee to a ZK terminal. A row left out for lack of a card returns true, so
// mTransferir does not list it as failed. With "Solo si tienen Tarjeta", card 100000 is left out
// and 100001 is written.
bool tRegistrousuarios::transferZk(const CardRow &row, bool simpleMode, bool onlyWithCard)
{
    const int machine = m_current->zfnumero.toInt();
    const bool withCard = cardAbove100000(row.card);
    if (onlyWithCard && !withCard)
        return true;
    // Simple "Todos" writes the card only when it is above 100000; the others always.
    if (withCard || !simpleMode)
        m_zk->SETSTRCARDNUMBER(row.card.trimmed());
    const bool enabled = row.estado.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
    return m_zk->SSR_SETUSERINFO(machine, userNumber(row.code), nameByDni() ? row.dni.trimmed() : row.name.trimmed(),
                                 QString(), 0, enabled);
}

// Writes the card, then the name and the active flag, for one employee. The code goes over as a
// number, so "00004001" is user 4001, and the DNI serves as the name whatever the terminal's type.
bool tRegistrousuarios::transferQn(const CardRow &row)
{
    const int user = row.code.toInt();
    int written = m_qn->PUTENROLLDATAWITHSTRING(user, kCardSlot, 0, row.card.trimmed());
    // Only the result -12 leads to deleting the enrolment and writing it a second time; any result
    // other than 1 after that counts as failed.
    if (written == -12) {
        m_qn->DELETEENROLLDATA(user, kCardSlot);
        written = m_qn->PUTENROLLDATAWITHSTRING(user, kCardSlot, 0, row.card.trimmed());
    }
    if (written != 1)
        return false;
    m_qn->SETUSERNAME(user, row.dni.trimmed());
    m_qn->ENABLEUSER(user, kCardSlot, row.estado.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    return true;
}

// Writes the chosen rows to the terminal after a confirmation. One failed employee does not stop
// the rest: the codes are collected and named together at the end.
void tRegistrousuarios::mTransferir()
{
    if (!mayEdit())
        return;
    if (!readyForTerminalWork(lconectado && m_current, lProceso))
        return;
    const QList<int> rows = chosenRows();
    if (rows.isEmpty())
        return;
    if (!msgYesNo(QStringLiteral("¿Desea Transferir %1 Usuario(s) al Reloj %2?").arg(rows.size()).arg(nreloj),
                  QStringLiteral("Confirme Para Aceptar")))
        return;
    lProceso = true;
    lock(true);
    WAITON(QStringLiteral("Registrando en el reloj"));
    QStringList failed;
    for (int i = 0; i < rows.size(); ++i) {
        const CardRow &r = m_rows.at(rows.at(i));
        const bool ok = zk() ? transferZk(r, m_simple->isChecked(), m_soloTarjeta->isChecked()) : transferQn(r);
        if (!ok)
            failed.append(r.code);
        // Multiplied before dividing, as integer division would otherwise give 0 until the last
        // row. Three rows show 33, 66 and 100. The list was checked not to be empty, so the
        // divisor is at least 1.
        m_bar->setValue((i + 1) * 100 / static_cast<int>(rows.size()));
    }
    // Called once after all rows, not once per employee.
    if (m_qn)
        m_qn->SAVEENROLLDATA();
    WAITOFF();
    lock(false);
    lProceso = false;
    m_process->setText(QStringLiteral("Proceso Terminado"));
    if (!failed.isEmpty()) {
        msgStop(QStringLiteral("Error al Transferir Usuario[s]") + QStringLiteral(": ") + failed.join(QStringLiteral(", ")),
                QStringLiteral("Aviso"));
        mSalir();
        return;
    }
    msgInfo(QStringLiteral("Proceso de transferencia Terminado "), QStringLiteral("Aviso "));
}

// Saves the card and active flag of the employee shown to the terminal and then to the staff
// table. It needs simple selection because the fields describe one employee only.
void tRegistrousuarios::mGrabar()
{
    if (!mayEdit())
        return;
    if (!m_simple->isChecked()) {
        msgInfo(QStringLiteral("No se puede Guardar Mas de un Personal"));
        return;
    }
    if (!lconectado || !m_current) {
        msgInfo(QStringLiteral("Dispositivo Desconectado "));
        return;
    }
    if (lProceso) {
        msgInfo(QStringLiteral("No se puede Transferir hay algun proceso activo"));
        return;
    }
    if (m_row < 0)
        return;
    // A copy: the edits reach m_rows only after the terminal and the table have both taken them,
    // so a refusal or a "no" leaves the list as it was.
    CardRow r = m_rows.at(m_row);
    r.badge = m_badge->text().trimmed();
    r.card = m_rfid->text().trimmed();
    const bool active = m_activo->isChecked();
    if (!msgYesNo(QStringLiteral("¿Desea Guardar la Tarjeta del Usuario ") + r.name.trimmed() + QStringLiteral("?"),
                  QStringLiteral("Confirme Para Aceptar")))
        return;
    // Compares with the other loaded rows and leaves out the employee's own, so saving an
    // unchanged card again is allowed.
    if (duplicateCard(m_rows, m_row, r.card)) {
        msgInfo(zk() ? QStringLiteral("Tarjeta Duplicada, No se puede Guardar ") : QStringLiteral("Tarjeta Duplicada, No se puede Guardar"));
        return;
    }
    lock(true);
    bool written = false;
    if (zk()) {
        const int machine = m_current->zfnumero.toInt();
        m_zk->SETSTRCARDNUMBER(r.card);
        // The name is cut to 20 characters; the DNI, used with type "T", is sent whole.
        written = m_zk->SSR_SETUSERINFO(machine, userNumber(r.code), nameByDni() ? r.dni.trimmed() : r.name.trimmed().left(20),
                                        QString(), 0, active);
        m_zk->SSR_ENABLEUSER(machine, userNumber(r.code), active);
    } else {
        const int user = r.code.toInt();
        const int put = m_qn->PUTENROLLDATAWITHSTRING(user, kCardSlot, 0, r.card);
        written = put == 1 || put == -12;
        if (written) {
            m_qn->SETUSERNAME(user, r.dni.trimmed());
            // The user's first enrolment, and the card just written: an employee who holds
            // only the card is enabled or disabled through it.
            m_qn->ENABLEUSER(user, 0, active ? 1 : 0);
            m_qn->ENABLEUSER(user, kCardSlot, active ? 1 : 0);
        }
        m_qn->SAVEENROLLDATA();
    }
    lock(false);
    // The order matters: when the terminal did not take the card, the staff table is not touched.
    if (!written || !TerminalOpsStore(m_modulo).saveCardRow(r, active)) {
        msgStop(QStringLiteral("Error al Grabar Datos"), QStringLiteral("Aviso"));
        mSalir();
        return;
    }
    // Brings the row up to date without another read: the terminal columns now show what was just
    // written, and the state is "OK" or empty.
    r.estado = active ? QStringLiteral("OK") : QString();
    r.terminalCode = userNumber(r.code);
    r.terminalCard = r.card;
    m_rows[m_row] = r;
    showRow(m_row);
    // Moves on to the next employee so that cards can be entered one after another. With ten rows,
    // saving row 8 goes to 9, and saving row 9 stays there.
    selectRow(m_row + 1 < m_rows.size() ? m_row + 1 : m_row);
    msgInfo(QStringLiteral("Proceso Terminado"), QStringLiteral("Aviso"));
}

// Prints all of m_rows, whatever filter or selection the grid has. Without the report MRTAR001 it
// does nothing.
void tRegistrousuarios::mListar()
{
    if (m_rows.isEmpty())
        return;
    const reports::ReportContext context = reports::programReportContext();
    const reports::ReportRow *report = reports::findReportByCode(context.ADATAREP, QStringLiteral("MRTAR001"));
    if (!report)
        return;
    QList<reports::ReportDataSet> sets = terminalListingDataSets({}, *report, context);
    QList<QVariantList> rows;
    for (const CardRow &r : m_rows) {
        QVariantList values;
        for (const QString &v : cells(r))
            values.append(v);
        rows.append(values);
    }
    // Replaces the first data set with the grid's rows. The field names stand in the order of
    // cells(), so the two must change together.
    sets[0] = reports::ReportDataSet{QStringLiteral("DSRELOJES"),
                                     {QStringLiteral("cod"), QStringLiteral("nom"), QStringLiteral("dni"), QStringLiteral("tarj"),
                                      QStringLiteral("rfi"), QStringLiteral("emp"), QStringLiteral("grup"), QStringLiteral("act"),
                                      QStringLiteral("cod2"), QStringLiteral("rfi2")},
                                     rows};
    // The terminal number printed is that of the last connection, which is kept after
    // disconnecting.
    sets.append(reports::ReportDataSet{QStringLiteral("adi"), {QStringLiteral("cnreloj")}, {{cnreloj}}});
    reports::ReportRun run;
    run.title = report->title.trimmed();
    run.dataSets = sets;
    reports::ReportPrinter(context, this).run(report, run, QStringLiteral("Error al procesar listado"), QStringLiteral("Importante"));
}

// close() on a visible QDialog rejects it and so ends in done(), where the clean-up is.
void tRegistrousuarios::mSalir()
{
    close();
}

// Each way of closing the dialog, the Escape key included, passes here. The links and the database
// connection are let go before the base class hides the dialog.
void tRegistrousuarios::done(int result)
{
    closeConnection();
    lconectado = false;
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
