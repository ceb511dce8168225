/*
 * Sends chosen employees, with their card and fingerprints, to chosen attendance terminals.
 * mCargar fills the terminal list and the staff grid from m_store; mRegistrar takes the
 * selections, asks for confirmation and passes the people to a FingerprintTransfer, one terminal
 * after another. The two device objects, m_zkem and m_tqw, are shared by the transfer and by
 * done(), which releases them when the dialog ends. The grid shows m_staff through a filtering
 * proxy, so view rows have to be mapped back before they identify an employee.
 */
#include "TManhuella.h"

#include "log/StepFailure.h"

#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
enum Column { Codigo, Nombre, Dni, Local, Grupo, Rfi, HD, Opcion, ColumnCount };
}

TManhuella::TManhuella(QWidget *owner) : QDialog(owner), m_modulo(std::make_unique<TModulo>(this))
{
    setObjectName(QStringLiteral("TManhuella"));
    // The store works on *m_modulo, so that object has to exist first; mCargar further down needs
    // the store.
    m_store = std::make_unique<FingerprintStore>(*m_modulo);
    m_zkem = new TCZKEM(this);
    m_tqw = new TONDRASIL(this);
    build();
    applyFormBackground(this);
    if (!mCargar())
        endWhileBuilt(*this);
}

TManhuella::~TManhuella() = default;

void TManhuella::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *mantenimiento = menuBar->addMenu(QStringLiteral("Mantenimiento "));
    mantenimiento->addAction(QStringLiteral("Registrar Usuario"), this, &TManhuella::mRegistrar);
    menuBar->addAction(QStringLiteral("Salir"), this, &TManhuella::mSalir);
    layout->setMenuBar(menuBar);
    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral(" Registrar Usuario "), this, &TManhuella::mRegistrar);
    tools->addAction(QStringLiteral(" Salir "), this, &TManhuella::mSalir);
    layout->addWidget(tools);

    auto *grid = new QGridLayout;
    layout->addLayout(grid, 1);
    auto *personal = new QGroupBox(QStringLiteral("Personal Registrado en el Sistema"), this);
    auto *personalLayout = new QVBoxLayout(personal);
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Dni"),
                                        QStringLiteral("Local"), QStringLiteral("Grupo"), QStringLiteral("Rfi"),
                                        QStringLiteral("HD"), QStringLiteral("Opcion")});
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Column -1 makes the filter look in all columns, the hidden Opcion among them, so a row can
    // match on a text the grid does not show.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid = new QTableView(personal);
    m_grid->setModel(m_proxy);
    m_grid->setColumnHidden(Opcion, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    personalLayout->addWidget(m_grid);
    grid->addWidget(personal, 0, 0, 3, 1);

    auto *equipo = new QGroupBox(QStringLiteral("Seleccione Equipo"), this);
    auto *equipoLayout = new QVBoxLayout(equipo);
    m_terminals = new QListWidget(equipo);
    m_terminals->setSelectionMode(QAbstractItemView::MultiSelection);
    equipoLayout->addWidget(m_terminals);
    grid->addWidget(equipo, 0, 1);

    auto *datos = new QGroupBox(QStringLiteral("Datos del Usuario"), this);
    auto *datosLayout = new QFormLayout(datos);
    // The order matters: showEmployee writes to these fields by position, 0 to 3. The caption
    // doubles as object name, by which field() finds them.
    for (const char *caption : {"Codigo", "Nombre", "Dni", "Numero Tarjeta Proximidad"}) {
        auto *edit = new QLineEdit(datos);
        edit->setReadOnly(true);
        edit->setObjectName(QString::fromLatin1(caption));
        datosLayout->addRow(QString::fromLatin1(caption), edit);
        m_fields << edit;
    }
    m_habilitado = new QCheckBox(QStringLiteral("Personal Habilitado"), datos);
    m_habilitado->setChecked(true);
    datosLayout->addRow(m_habilitado);
    grid->addWidget(datos, 1, 1);

    auto *filtro = new QGroupBox(QStringLiteral("Filtro Especial"), this);
    auto *filtroLayout = new QVBoxLayout(filtro);
    m_filter = new QLineEdit(filtro);
    filtroLayout->addWidget(m_filter);
    grid->addWidget(filtro, 2, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    m_progress = new QProgressBar(this);
    m_progress->setValue(0);
    m_process = new QLabel(QStringLiteral("Ningun Proceso Iniciado"), this);
    layout->addWidget(m_progress);
    layout->addWidget(m_process);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Registro de Usuarios y Huellas"));
    layout->addWidget(status);

    // The text is matched as a fixed string, so characters such as "." or "*" have no special
    // meaning in the filter.
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    // Connected after setChecked(true), so only later changes of the box reach lactivo.
    connect(m_habilitado, &QCheckBox::toggled, this, [this](bool on) { lactivo = on; });
    openAt(*this, QSize(1300, 640));
}

// Compares the caption exactly, case included, and returns null when no field has it.
QLineEdit *TManhuella::field(const QString &caption) const
{
    for (QLineEdit *e : m_fields)
        if (e->objectName() == caption)
            return e;
    return nullptr;
}

// Returns false after telling the reason when either list cannot be read; the constructor then
// ends the form. An empty list is no failure.
bool TManhuella::mCargar()
{
    // One box names what failed: the entry to the form (no server to reach) or the list of
    // terminals (the server refused it), with the server's reason.
    std::optional<QList<FingerTerminal>> rows;
    QString failure;
    {
        // The failure text is put together while `quiet` is alive, and the box opens after the
        // block has ended.
        const StepFailure quiet;
        rows = m_store->terminals();
        if (!rows)
            failure = withReason(m_modulo->connectionLost() ? QStringLiteral("Error al ingresar a Registro de Huellas")
                                                             : QStringLiteral("Error al Cargar los Relojes"),
                                  m_modulo->lastErrorText());
    }
    if (!rows) {
        msgStop(failure);
        return false;
    }
    m_rows = *rows;
    m_terminals->clear();
    // The other methods read the number back with left(3), so numero may have at most three
    // characters. The three spaces keep the name out of that range: "7" gives "7   Name", whose
    // first three characters convert to 7.
    for (const FingerTerminal &r : m_rows)
        m_terminals->addItem(r.numero + QString(3, QLatin1Char(' ')) + r.nombre);
    // The first terminal starts out selected, so an operator with a single terminal need not
    // choose one.
    if (m_terminals->count() > 0)
        m_terminals->item(0)->setSelected(true);
    const auto staff = m_store->activeEmployees();
    if (!staff) {
        msgStop(QStringLiteral("Error al Cargar el Personal"));
        return false;
    }
    m_staff = *staff;
    // Removes rows only; the header labels and the hidden column stay as build() set them.
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < m_staff.size(); ++i) {
        const PushEmployee &e = m_staff.at(i);
        QList<QStandardItem *> items;
        for (const QString &v : {e.code, e.name, e.dni, e.empresa, e.grupo, e.card, QStringLiteral("OK"), e.opcion})
            items << new QStandardItem(v);
        // The index into m_staff travels with the row, and chosenEmployees uses it to get the
        // whole record back. It holds only as long as m_staff and the model are filled together,
        // as here.
        items.first()->setData(i, Qt::UserRole);
        m_model->appendRow(items);
    }
    fitColumns(*m_grid);
    return true;
}

void TManhuella::chooseEmployees(const QStringList &codes)
{
    // Select adds to what is already selected, so without this the former choice would remain.
    m_grid->clearSelection();
    // Goes through the proxy, so employees hidden by the current filter are not selected even if
    // their code is in the list.
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        if (containsCode(codes, m_proxy->index(r, Codigo).data().toString()))
            m_grid->selectionModel()->select(m_proxy->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TManhuella::chooseTerminals(const QList<int> &numbers)
{
    // Sets the state of each item both ways: a terminal whose number is not in the list loses its
    // selection.
    for (int i = 0; i < m_terminals->count(); ++i)
        m_terminals->item(i)->setSelected(numbers.contains(m_terminals->item(i)->text().left(3).toInt()));
}

// Returns the selected employees in the order of the staff list, whatever order they were clicked
// in.
QList<PushEmployee> TManhuella::chosenEmployees() const
{
    QList<PushEmployee> out;
    QList<int> rows;
    for (const QModelIndex &at : m_grid->selectionModel()->selectedRows())
        rows << m_proxy->mapToSource(at).row();
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        out << m_staff.at(m_model->item(r, 0)->data(Qt::UserRole).toInt());
    return out;
}

QList<int> TManhuella::chosenTerminals() const
{
    QList<int> out;
    for (int i = 0; i < m_terminals->count(); ++i)
        if (m_terminals->item(i)->isSelected())
            out << m_terminals->item(i)->text().left(3).toInt();
    return out;
}

// Words the confirmation by one or several employees and terminals: one employee and two terminals
// give "Desea Ingresar el Usuario", the name and "a los 2 relojes". The employee list must not be
// empty when it comes to first(); mRegistrar checks this beforehand.
QString TManhuella::question(const QList<PushEmployee> &employees, const QList<int> &terminals) const
{
    const bool oneEmployee = employees.size() == 1;
    QString terminalText;
    // With several selected, the last one's name remains here, but the text is used only when a
    // single terminal was chosen.
    for (int i = 0; i < m_terminals->count(); ++i)
        if (m_terminals->item(i)->isSelected())
            terminalText = m_terminals->item(i)->text().mid(3).trimmed();
    if (terminals.size() > 1)
        return oneEmployee ? QStringLiteral("Desea Ingresar el Usuario ") + employees.first().name +
                                 QStringLiteral(" a los ") + QString::number(terminals.size()) + QStringLiteral(" relojes")
                           : QStringLiteral("Desea Ingresar los ") + QString::number(employees.size()) +
                                 QStringLiteral(" Usuarios a los ") + QString::number(terminals.size()) +
                                 QStringLiteral(" relojes");
    return oneEmployee ? QStringLiteral("Desea Ingresar el Usuario ") + employees.first().name +
                             QStringLiteral(" al Reloj ") + terminalText
                       : QStringLiteral("Desea Ingresar los ") + QString::number(employees.size()) +
                             QStringLiteral(" Usuarios al Reloj ") + terminalText;
}

void TManhuella::showEmployee(const PushEmployee &e)
{
    m_fields.at(0)->setText(e.code);
    m_fields.at(1)->setText(e.name);
    m_fields.at(2)->setText(e.dni);
    m_fields.at(3)->setText(e.card);
}

void TManhuella::mRegistrar()
{
    // Registering users changes the terminals' data: the edit level.
    if (globals().NNIVELACCESO <= 2)
        return;
    const QList<PushEmployee> employees = chosenEmployees();
    const QList<int> terminals = chosenTerminals();
    // Also protects the calls of first() in question() and last() in the loop, which need at least
    // one employee.
    if (employees.isEmpty() || terminals.isEmpty())
        return;
    if (!msgYesNo(question(employees, terminals), QStringLiteral(" Confirme para Ingresarlo")))
        return;
    SendOptions options;
    options.nameByTerminalMode = false;
    options.sendCard = true;
    options.enableSlots = true;
    options.pushTexts = true;
    // A QW slot the terminal already holds is only replaced (deleted and written again)
    // with the delete level and the operator's consent; otherwise it counts as stored.
    options.rewriteStored = globals().NNIVELACCESO > 3 &&
                            msgYesNo(QStringLiteral("Desea reemplazar las huellas que los relojes ya tienen registradas?"),
                                     QStringLiteral(" Confirme para Ingresarlo"));
    QList<TransferEmployee> people;
    // The one check box applies to the whole run: each person sent gets the same lactivo value.
    for (const PushEmployee &e : employees)
        people.append({e.code, e.dni, e.name, e.card, lactivo});

    FingerprintTransfer transfer(*m_zkem, *m_tqw, *m_store);
    // One tally goes through the calls for all terminals, so the counts told at the end cover the
    // whole run.
    SendTally tally;
    QStringList log;
    m_progress->setRange(0, static_cast<int>(terminals.size()));
    m_progress->setValue(0);
    for (int number : terminals) {
        std::optional<FingerTerminal> terminal;
        {
            const StepFailure quiet;
            // Tells two empty results apart: ok false means the register could not be read and
            // ends the run, while ok true without a terminal means it is not registered and only
            // that one is skipped.
            bool ok = true;
            terminal = m_store->terminal(number, &ok);
            if (!ok) {
                // The register cannot be read: the run ends here.
                msgStop(withReason(QStringLiteral("Error al Registrar Usuario, porfavor intente nuevamente"),
                                    m_modulo->lastErrorText()),
                        QStringLiteral("Aviso"));
                m_process->setText(QStringLiteral("Ningun Proceso Iniciado"));
                m_progress->setValue(0);
                nCount = 0;
                nCountError = 0;
                return;
            }
        }
        if (!terminal) {
            QString item;
            for (int i = 0; i < m_terminals->count(); ++i)
                if (m_terminals->item(i)->text().left(3).toInt() == number)
                    item = m_terminals->item(i)->text();
            msgStop(QStringLiteral("ERROR: No encuentra el Dispositivo ") + item, QStringLiteral("Importante"));
            // A skipped terminal counts as a step too, so the bar still reaches its end.
            m_progress->setValue(m_progress->value() + 1);
            continue;
        }
        // The kind of terminal only chooses the text here; the call to sendMany is the same for
        // both.
        m_process->setText(terminal->com == QLatin1String("ZK")
                               ? QStringLiteral("Se conecto con Reloj, verificando disponibilidad")
                               : QStringLiteral("Procesando la información de los Usuarios al Reloj"));
        // Shows the text before the transfer keeps this thread busy. Mouse and keyboard input
        // waits, so a second click on registering cannot enter this loop.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        transfer.sendMany(*terminal, people, options, tally);
        log << tally.log;
        showEmployee(employees.last());
        m_process->setText(QStringLiteral("Proceso Terminado"));
        m_progress->setValue(m_progress->value() + 1);
    }
    // These members carry the result only while the summary is being told and are set back right
    // after it.
    nCount = tally.stored;
    nCountError = tally.failed;
    // With no log lines no file is written, and nMessage and cLog are left as they were.
    if (!log.isEmpty()) {
        nMessage = 1;
        cLog = log.join(QStringLiteral("\r\n"));
        FingerprintTransfer::writeLog(QString::fromLatin1(kRegisterLogName), log);
    }
    FingerprintTransfer::tellSendResult(tally);
    nCount = 0;
    nCountError = 0;
    nMessage = 0;
    cLog.clear();
}

void TManhuella::mSalir()
{
    close();
}

// Closing, accepting and rejecting a visible dialog all pass through done(), so the cleanup sits
// here and not in mSalir.
void TManhuella::done(int result)
{
    if (m_zkem->isConnected()) {
        // The device is enabled while the connection still stands; after DISCONNECT the call could
        // no longer reach it, and a terminal disabled for a transfer would stay so.
        m_zkem->ENABLEDEVICE(1, true);
        m_zkem->DISCONNECT();
    }
    if (m_tqw->isConnected()) {
        m_tqw->ENABLEDEVICE(1);
        m_tqw->DISCONNECT();
    }
    // Follows the devices and comes before the base class call, which hides the dialog and reports
    // the result to its caller.
    m_modulo->mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
