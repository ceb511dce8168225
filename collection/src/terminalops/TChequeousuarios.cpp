/*
 * Compares the users held by a terminal with the employees of the database, shows both in grids
 * with the unmatched in red, and deletes chosen users from the terminal. Connecting opens a link
 * in either m_zk or m_qn. Verifying gives that link up so that the controller can read the user
 * list, so deleting afterwards needs a new connection. m_users and m_staff feed the grids, the
 * deletion and the printed listings. lproceso marks work in progress and makes connecting,
 * verifying, deleting and listing refuse to start.
 */
#include "TChequeousuarios.h"

#include "log/StepFailure.h"

#include "FileWrite.h"

#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "ReportPrinter.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "TerminalOpsForm.h"
#include "TerminalOpsStore.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmor {

namespace {

const QString kSeleccione = QStringLiteral("[SELECCIONE UN RELOJ]");
const QString kIngrese = QStringLiteral("[INGRESE UN DISPOSITIVO]");
const QString kSinConexion = QStringLiteral("Sin Conexion, Seleccione un Reloj");
const QString kFinished = QStringLiteral("Proceso Terminado");
const QString kNotFinished = QStringLiteral("Proceso no Terminado");
constexpr int kDeleteAll = 12; // every enrolment of a ZK user and the user
constexpr int kQnSlots = 12;   // fingerprints 0-9, password 10, card 11

// Single selection agrees with "Selección Simple", which the constructor checks; the toggle of
// "Selección Multiple" changes the mode later.
QTableView *gridView(QWidget *parent, QSortFilterProxyModel *proxy)
{
    QTableView *view = rowGrid(parent, proxy);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    return view;
}

// The model takes ownership of the items, so they are not deleted here. The colour is set per
// cell, which turns the whole row red for a user without a match.
void appendRow(QStandardItemModel *model, const QStringList &values, bool found)
{
    QList<QStandardItem *> items;
    for (const QString &v : values) {
        auto *item = new QStandardItem(v);
        if (!found)
            item->setForeground(Qt::red);
        items.append(item);
    }
    model->appendRow(items);
}

// Access level: removing users is a delete (above 3).
bool mayDelete()
{
    return globals().NNIVELACCESO > 3;
}

} // namespace

TChequeousuarios::TChequeousuarios(QWidget *owner) : QDialog(owner), m_modulo(this)
{
    setWindowTitle(QStringLiteral("Verificar Usuarios Reloj"));
    m_options.pauseMs = 500;
    auto *toolBar = new QToolBar(this);
    m_conectar = toolBar->addAction(QStringLiteral("Conectar"));
    connect(m_conectar, &QAction::triggered, this, &TChequeousuarios::mConectar);
    connect(toolBar->addAction(QStringLiteral("Verificar Usuarios")), &QAction::triggered, this, &TChequeousuarios::mVerificar);
    m_listado = new QMenu(this);
    for (const reports::ReportRow &r : reports::reportsWithPrefix(reports::programReportContext().ADATAREP, QStringLiteral("MVURL"))) {
        // The title is copied because the lambda outlives this pass of the loop; mListado finds
        // the report again by that title.
        const QString title = r.title;
        connect(m_listado->addAction(title), &QAction::triggered, this, [this, title] { mListado(title); });
    }
    QAction *listado = toolBar->addAction(QStringLiteral("Listado"));
    listado->setMenu(m_listado);
    // The action has no slot of its own, so a click must open the menu at once.
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(listado)))
        button->setPopupMode(QToolButton::InstantPopup);
    QAction *anular = toolBar->addAction(QStringLiteral("Anular"));
    // mAnular asks mayDelete() again, so the rule does not rest on the greyed button alone.
    anular->setEnabled(mayDelete());
    connect(anular, &QAction::triggered, this, &TChequeousuarios::mAnular);
    connect(toolBar->addAction(QStringLiteral("Salir")), &QAction::triggered, this, &TChequeousuarios::mSalir);
    if (helpAvailable(QStringLiteral("Verificar usuarios del reloj")))
        connect(toolBar->addAction(QStringLiteral("Ayuda")), &QAction::triggered, this,
                [this] { help()->show(QStringLiteral("Verificar usuarios del reloj"), windowTitle(), this); });

    m_terminals = new QComboBox(this);
    m_terminals->setMinimumContentsLength(30);
    m_label = new QLabel(kSinConexion, this);
    m_process = new QLabel(QStringLiteral("Proceso no Iniciado"), this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("Medidor"));
    m_bar->setRange(0, 100);
    m_simple = new QRadioButton(QStringLiteral("Selección Simple"), this);
    m_multiple = new QRadioButton(QStringLiteral("Selección Multiple"), this);
    m_simple->setChecked(true);

    m_terminalRows = new QStandardItemModel(0, 4, this);
    m_terminalRows->setHorizontalHeaderLabels({QStringLiteral("Usuario"), QStringLiteral("Dni"), QStringLiteral("Est."),
                                               QStringLiteral("Tipo")});
    m_staffRows = new QStandardItemModel(0, 6, this);
    m_staffRows->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("DNI"), QStringLiteral("Nombre"),
                                            QStringLiteral("Estado"), QStringLiteral("Empresa"), QStringLiteral("Grupo")});
    // The proxies stand between models and views. With a filter on, a view row is not a model row,
    // so a selection must be mapped back before it is used as an index into m_users.
    m_terminalProxy = filterProxy(this, m_terminalRows);
    m_staffProxy = filterProxy(this, m_staffRows);
    m_terminalView = gridView(this, m_terminalProxy);
    m_staffView = gridView(this, m_staffProxy);
    // Both radio buttons have the same parent and exclude each other, so the toggle of this one
    // reports changes in either direction.
    connect(m_multiple, &QRadioButton::toggled, this, [this](bool on) {
        const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
        m_terminalView->setSelectionMode(mode);
        m_staffView->setSelectionMode(mode);
    });
    m_footer = new QLabel(this);

    const auto filterBar = [this](const QString &caption, QSortFilterProxyModel *proxy, QVBoxLayout *into) {
        auto *check = new QCheckBox(caption, this);
        auto *edit = new QLineEdit(this);
        edit->setVisible(false);
        connect(check, &QCheckBox::toggled, this, [this, check, edit](bool on) {
            // The box has already changed when this runs, so a refusal must set it back. Without
            // the blocker that setChecked would call this handler again, show the message again
            // and flip the box once more.
            if (lproceso) {
                const QSignalBlocker block(check);
                check->setChecked(!on);
                msgInfo(QStringLiteral("Espere Finalize El Proceso"));
                return;
            }
            edit->setVisible(on);
            // Clearing the text sends an empty filter to the proxy and brings the hidden rows
            // back; otherwise the grid would stay filtered with no field in sight.
            if (!on)
                edit->clear();
        });
        connect(edit, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
        into->addWidget(check);
        into->addWidget(edit);
    };
    auto *terminalBox = new QGroupBox(QStringLiteral("Usuarios Reloj"), this);
    auto *terminalLayout = new QVBoxLayout(terminalBox);
    filterBar(QStringLiteral("Filtro Usuarios Reloj"), m_terminalProxy, terminalLayout);
    terminalLayout->addWidget(m_terminalView, 1);
    terminalLayout->addWidget(m_footer);
    auto *staffBox = new QGroupBox(QStringLiteral("Usuarios Sistema"), this);
    auto *staffLayout = new QVBoxLayout(staffBox);
    filterBar(QStringLiteral("Filtro Usuarios Sistema"), m_staffProxy, staffLayout);
    staffLayout->addWidget(m_staffView, 1);
    auto *memo = new QPlainTextEdit(QStringLiteral("Negro Existe\nRojo no Existe"), this);
    memo->setReadOnly(true);
    memo->setMaximumWidth(120);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Equipos"), this));
    top->addWidget(m_terminals);
    top->addWidget(m_simple);
    top->addWidget(m_multiple);
    top->addStretch(1);
    top->addWidget(m_label);
    auto *grids = new QHBoxLayout;
    grids->addWidget(terminalBox, 1);
    grids->addWidget(staffBox, 2);
    grids->addWidget(memo);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_process);
    bottom->addWidget(m_bar, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Chequeo y Comparacion de Usuarios"));
    status->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    layout->addLayout(bottom);
    layout->addWidget(status);
    openAt(*this, QSize(1100, 600));
    // Comes last, because it fills the list and the models made above.
    mCargar();
}

TChequeousuarios::~TChequeousuarios()
{
    // Covers a form deleted without passing through done(). closeConnection touches m_terminals,
    // which still exists here: QWidget's destructor deletes the children after this body.
    closeConnection();
}

void TChequeousuarios::mCargar()
{
    TerminalOpsStore store(m_modulo);
    bool ok = true;
    m_register = store.terminals(&ok);
    // The staff is read just when the register was, so one flag and one message serve both
    // queries.
    if (ok)
        m_staff = store.staff(&ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al cargar personal"));
        endWhileBuilt(*this);
        return;
    }
    // Entry 0 is a prompt, not a terminal; mConectar therefore takes index 0 like no choice.
    m_terminals->addItem(m_register.isEmpty() ? kIngrese : kSeleccione);
    addTerminalEntries(m_terminals, m_register);
    if (m_staff.isEmpty()) {
        msgInfo(QStringLiteral("No hay Data Disponible"));
        endWhileBuilt(*this);
        return;
    }
    // m_users is still empty at this point: the left grid has no rows and the footer says "0 Usrs
    // ".
    showGrids();
}

void TChequeousuarios::showGrids()
{
    // Rows are removed instead of clearing the model, which would also drop the header labels.
    m_terminalRows->removeRows(0, m_terminalRows->rowCount());
    m_staffRows->removeRows(0, m_staffRows->rowCount());
    // Rows go in by the order of m_users, so model row n is m_users[n]. chosenRows and mAnular
    // rely on this; a sort or a skipped user here would make them delete somebody else.
    for (const TerminalUser &u : m_users)
        appendRow(m_terminalRows, {u.code, u.name, QStringLiteral("OK"), QStringLiteral("User.")}, u.found);
    for (const StaffUser &s : m_staff)
        appendRow(m_staffRows, {s.code, s.dni, s.name, s.estado, s.empresa, s.grupo}, s.found);
    fitColumns(*m_terminalView, true);
    fitColumns(*m_staffView, true);
    m_footer->setText(QString::number(m_users.size()) + QStringLiteral(" Usrs "));
}

// Goes by the entry's text, not its index, which is shifted by the prompt at the top.
std::optional<TerminalRow> TChequeousuarios::chosen() const
{
    return terminalOfEntry(m_register, m_terminals->currentText());
}

// Ends whichever link is open and frees the terminal list. It leaves m_current, the button text
// and the label as they are: callers that stay open must set the texts, and a filled m_current
// does not mean a link, which is why lConectado is tested with it.
void TChequeousuarios::closeConnection()
{
    closeTerminalLinks(m_zk, m_qn, true);
    lConectado = false;
    m_terminals->setEnabled(true);
}

void TChequeousuarios::mConectar()
{
    if (lproceso) {
        msgInfo(QStringLiteral("Espere Finalize el Proceso"));
        return;
    }
    // The same action disconnects when a link is open. The users last read stay in the grid and
    // can still be listed.
    if (lConectado) {
        closeConnection();
        m_conectar->setText(QStringLiteral("Conectarse"));
        m_label->setText(kSinConexion);
        return;
    }
    if (m_terminals->currentIndex() <= 0) {
        msgInfo(QStringLiteral("[Debe Seleccionar Un Dispositivo]"));
        return;
    }
    const std::optional<TerminalRow> t = chosen();
    if (!t) {
        msgInfo(QStringLiteral("ERROR: No encuentra Dispositivo(s) "), QStringLiteral("Agregue uno "));
        return;
    }
    switch (openTerminalLink(*t, m_zk, m_qn, true)) {
    case LinkOpening::Failed:
        msgInfo(QStringLiteral("Fallo de Conexion "));
        return;
    case LinkOpening::NotTft:
        closeConnection();
        msgInfo(QStringLiteral("Equipo no Compatible con el Sistema"));
        return;
    case LinkOpening::Lost:
        // The terminal went away while it was being connected: the step failed.
        closeConnection();
        msgStop(QStringLiteral("Error al Conectarse con Reloj"));
        mSalir();
        return;
    case LinkOpening::Open:
        break;
    }
    // Set once the link is open and accepted, so the failed cases above leave lConectado false.
    // The list is then locked so that the entry shown keeps matching m_current until the link is
    // closed.
    m_current = t;
    lConectado = true;
    m_terminals->setEnabled(false);
    m_conectar->setText(QStringLiteral("Desconectarse"));
    m_label->setText(QStringLiteral("Equipo ") + t->zfmodelo.trimmed() + QStringLiteral(" Conectado"));
}

void TChequeousuarios::mVerificar()
{
    if (!readyForTerminalWork(lConectado && m_current, lproceso))
        return;
    // Raised before the link is given up and the controller runs, so that a slot called meanwhile
    // is turned away.
    lproceso = true;
    const TerminalRow t = *m_current;
    m_label->setText(QStringLiteral("Extrayendo informacion de Equipo ") + t.zfmodelo.trimmed());
    m_process->setText(QStringLiteral("Proceso de Verificación de Usuarios"));
    // The terminal answers one link at a time: the controller takes it over.
    closeConnection();
    const ControllerBlock block = controllerBlockFor(t, t.zfnombre.trimmed().toUpper());
    WAITON(QStringLiteral("Verificando ") + t.zfnombre.trimmed());
    const ControllerResult result = runController(QStringLiteral("TARJ"), block, m_options);
    WAITOFF();
    // The file goes whether the run succeeded or not, since this comes before the result is looked
    // at.
    QFile::remove(QStringLiteral("data.vel"));
    m_conectar->setText(QStringLiteral("Conectarse"));
    m_label->setText(kSinConexion);
    // Lowered ahead of the failure exits below, so none of them leaves the form refusing further
    // work.
    lproceso = false;
    if (!result.ok) {
        m_process->setText(kNotFinished);
        return;
    }
    // A run can succeed and still bring a text that reports a failure instead of users; that text
    // must not reach terminalUsers.
    if (const std::optional<QString> failure = userListFailure(result.text)) {
        m_process->setText(kNotFinished);
        msgStop(*failure, QStringLiteral("Aviso"));
        return;
    }
    bool ok = true;
    // Employees are read again so that the comparison does not use the list from when the form was
    // opened.
    m_staff = TerminalOpsStore(m_modulo).staff(&ok);
    if (!ok) {
        msgStop(QStringLiteral("Error al verificar usuarios"));
        mSalir();
        return;
    }
    // m_users is replaced here, after the failure exits, so a failed verification leaves the
    // previous users on show.
    m_users = checkUsers(m_staff, terminalUsers(result.text));
    showGrids();
    m_process->setText(m_users.isEmpty() ? QStringLiteral("Proceso Terminado, el Reloj no tiene Usuarios") : kFinished);
}

// Gives indexes into m_users, not view rows: with a filter on, view row 0 may be model row 7.
// Simple mode takes the current cell's row, multiple mode the selected rows. Nothing chosen gives
// an empty list.
QList<int> TChequeousuarios::chosenRows() const
{
    QList<int> rows;
    if (m_simple->isChecked()) {
        const QModelIndex current = m_terminalView->currentIndex();
        if (current.isValid())
            rows.append(m_terminalProxy->mapToSource(current).row());
        return rows;
    }
    for (const QModelIndex &i : m_terminalView->selectionModel()->selectedRows())
        rows.append(m_terminalProxy->mapToSource(i).row());
    // The selection comes in no promised order; mAnular needs ascending rows to remove them from
    // the end.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The answer of the first call, which deletes the templates, is not looked at: the enrolment call
// alone decides whether the user counts as removed. The refresh makes the terminal take up the
// change and is skipped when nothing was removed.
bool TChequeousuarios::removeZk(const QString &user)
{
    const int machine = m_current->zfnumero.toInt();
    m_zk->SSR_DELUSERTMPEXT(machine, user, kDeleteAll);
    const bool removed = m_zk->SSR_DELETEENROLLDATA(machine, user, kDeleteAll);
    if (removed)
        m_zk->REFRESHDATA(machine);
    return removed;
}

// READALLUSERID must come first: it loads the list that GETALLUSERID then steps through, one slot
// per call, until it answers other than 1. User 25 with slots 0, 1 and 11 gives held[25] = {0, 1,
// 11}. A failed load gives an empty hash, which removeQn takes as "list not known".
QHash<int, QList<int>> TChequeousuarios::heldQnSlots()
{
    QHash<int, QList<int>> held;
    if (m_qn->READALLUSERID() != 1)
        return held;
    int user = 0, slot = 0, privilege = 0, enabled = 0;
    while (m_qn->GETALLUSERID(user, slot, privilege, enabled) == 1)
        held[user].append(slot);
    return held;
}

bool TChequeousuarios::removeQn(const QString &user, const QHash<int, QList<int>> &held)
{
    bool isNumber = false;
    const int number = user.toInt(&isNumber);
    if (!isNumber)
        return false; // no user of this terminal has that number
    // Only the slots the user holds are removed: an empty slot has nothing to remove, and
    // the terminal refuses it. Without the list every slot is tried and a refusal read as
    // an empty slot.
    QList<int> toRemove;
    if (held.isEmpty()) {
        for (int slot = 0; slot < kQnSlots; ++slot)
            toRemove.append(slot);
    } else {
        // A user absent from a known list gives no slots; the loop below does not run and the user
        // counts as removed.
        toRemove = held.value(number);
    }
    bool removed = true;
    for (int slot : toRemove) {
        const int r = m_qn->DELETEENROLLDATA(number, slot);
        // The answer -6 is forgiven just when the list is not known. There, a user with slots 0
        // and 11 may get -6 for the other ten and still count as removed. With a known list any
        // answer but 1 is a failure. The loop goes on after a failure, so the remaining slots are
        // still tried.
        if (r != 1 && !(held.isEmpty() && r == -6))
            removed = false;
    }
    return removed;
}

// Puts the terminal's own count over the one showGrids wrote, so it must be called after it. When
// the terminal does not tell, the count of m_users stays.
void TChequeousuarios::showTerminalUserCount()
{
    int count = 0;
    const bool told = m_zk ? m_zk->GETDEVICESTATUS(m_current->zfnumero.toInt(), 2, count)
                           : m_qn->GETDEVICESTATUS(2, count) == 1;
    if (told)
        m_footer->setText(QString::number(count) + QStringLiteral(" Usrs "));
}

void TChequeousuarios::mAnular()
{
    if (!mayDelete())
        return;
    if (!readyForTerminalWork(lConectado && m_current, lproceso))
        return;
    if (m_users.isEmpty()) {
        msgInfo(QStringLiteral("No hay datos para Eliminar"));
        return;
    }
    const QList<int> rows = chosenRows();
    if (rows.isEmpty())
        return;
    const QString number = m_current->zfnumero;
    // The question and the label go by the count; the log file and the closing message
    // by the selection mode, also when a single row is selected in multiple mode.
    const bool several = rows.size() > 1;
    const bool multipleMode = m_multiple->isChecked();
    const QString question = several ? QStringLiteral("¿Desea Eliminar %1 Usuarios seleccionados del Reloj %2?").arg(rows.size()).arg(number)
                                     : QStringLiteral("¿Desea Eliminar al Usuario %1 del Reloj %2?").arg(userInQuestion(m_users, rows.first()), number);
    if (!msgYesNo(question, QStringLiteral("Confirme para Eliminar")))
        return;
    lproceso = true;
    m_process->setText(several ? QStringLiteral("Proceso de Eliminación de Usuarios") : QStringLiteral("Proceso de Eliminación de Usuario"));
    const bool zk = m_zk != nullptr;
    // Disables the terminal while users are deleted. A refusal alone does not stop the work; it
    // ends below only if the connection is gone as well.
    const bool locked = zk ? m_zk->ENABLEDEVICE(m_current->zfnumero.toInt(), false) : m_qn->ENABLEDEVICE(0) == 1;
    if (!locked && !(zk ? m_zk->isConnected() : m_qn->isConnected())) {
        // The terminal went away: nothing was removed, and the form closes.
        closeConnection();
        lproceso = false;
        m_process->setText(kNotFinished);
        msgStop(withReason(QStringLiteral("Error al eliminar usuario de reloj"),
                            QStringLiteral("Se perdio la conexion con el Reloj ") + number));
        mSalir();
        return;
    }
    // Read once for the whole selection, not per user. The ZK branch has no use for it and passes
    // an empty hash.
    const QHash<int, QList<int>> held = zk ? QHash<int, QList<int>>{} : heldQnSlots();
    QStringList log, notRemoved;
    QList<int> removedRows;
    for (int i = 0; i < rows.size(); ++i) {
        const QString code = m_users.at(rows.at(i)).code;
        const QString user = m_users.at(rows.at(i)).id; // the terminal's own number
        // A user without an id cannot be addressed on the terminal: no call is made and the code
        // joins those not removed.
        const bool removed = !user.isEmpty() && (zk ? removeZk(user) : removeQn(user, held));
        // Three users give 33, 66 and 100: multiplying before the integer division makes the last
        // step reach 100 exactly.
        m_bar->setValue((i + 1) * 100 / static_cast<int>(rows.size()));
        if (removed)
            removedRows.append(rows.at(i));
        else
            notRemoved.append(code);
        log.append((removed ? QStringLiteral("Se Elimino al Usuario ") : QStringLiteral("No se pudo Eliminar el Usuario "))
                   + code + QStringLiteral(" del reloj ") + number);
    }
    // The loop has no early exit, so the terminal is enabled again however the single deletions
    // went.
    if (zk) {
        m_zk->ENABLEDEVICE(m_current->zfnumero.toInt(), true);
        m_zk->REFRESHDATA(m_current->zfnumero.toInt());
        m_zk->CANCELOPERATION();
    } else {
        m_qn->ENABLEDEVICE(1);
    }
    // From the highest index down, so that the remaining ones stay valid. For rows 2 and 5,
    // removing 2 first would move user 5 to index 4, and the second removal would take the wrong
    // one.
    for (auto it = removedRows.crbegin(); it != removedRows.crend(); ++it)
        m_users.removeAt(*it);
    showGrids();
    showTerminalUserCount();
    lproceso = false;
    m_process->setText(kFinished);
    // In simple mode chosenRows gave one row, so the log has exactly one line, and it serves as
    // the message. No file is written.
    if (!multipleMode) {
        msgInfo(log.first(), QStringLiteral("Aviso"));
        return;
    }
    const QString logFile = QStringLiteral("EliminaUser.log");
    QString why;
    // The users are already gone from the terminal by now, so a failed write is reported and the
    // closing message still follows.
    if (!writeFileWhole(logFile, (log.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &why))
        msgStop(fileWriteFailure(logFile, why));
    if (notRemoved.isEmpty())
        msgInfo(several ? QStringLiteral("Se han Eliminado con exito los Usuarios")
                        : QStringLiteral("Se a Eliminado con exito al Usuario"));
    else if (removedRows.isEmpty())
        msgInfo(several ? QStringLiteral("No se pudieron eliminar los Usuarios ")
                        : QStringLiteral("No se pudo eliminar al usuario"));
    else
        msgInfo(QStringLiteral("Se han Eliminado con exito los Usuarios, pero es probable \r\n que algunos usuarios no se han "
                               "eliminado correctamente\r\nNo se pudo Eliminar: ")
                + notRemoved.join(QStringLiteral(", ")));
}

void TChequeousuarios::mListado(const QString &title)
{
    if (lproceso) {
        msgInfo(QStringLiteral("Espere Finalize el Proceso"));
        return;
    }
    if (m_users.isEmpty())
        return;
    const reports::ReportContext context = reports::programReportContext();
    // Menu entries carry a title, while the kind of listing depends on the report's code, so the
    // row is looked up first. A title no longer in the catalogue ends without a message.
    const reports::ReportRow *row = reports::findReportByTitle(context.ADATAREP, title);
    if (!row)
        return;
    const QList<QVariantList> rows = userListingRows(m_users, m_staff, userListingOf(row->code));
    if (rows.isEmpty()) {
        msgInfo(QStringLiteral("[No existe data para el reporte]"));
        return;
    }
    // Taken once, so the printed date and time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    reports::ReportRun run;
    run.title = row->title;
    // Values are matched to field names by position: the seven values of "dsopc" must keep the
    // order of its seven names.
    run.dataSets = {
        reports::ReportDataSet{QStringLiteral("dsrev"), userListingFields(), rows},
        reports::ReportDataSet{QStringLiteral("dsopc"),
                               {QStringLiteral("fecha"), QStringLiteral("version"), QStringLiteral("operador"),
                                QStringLiteral("hora"), QStringLiteral("titulo1"), QStringLiteral("titulo2"),
                                QStringLiteral("titulo3")},
                               {{now.toString(QStringLiteral("dd/MM/yyyy")), context.CVERSION, context.COPERADOR,
                                 now.toString(QStringLiteral("HH:mm:ss")), context.CDESTITULO1, context.CDESTITULO2,
                                 context.CDESTITULO3}}},
        reports::ReportDataSet{QStringLiteral("fech"), {QStringLiteral("titu")}, {{row->title}}}};
    reports::ReportPrinter(context, this).run(row, run, QStringLiteral("Error al cargar reportes"), QStringLiteral("Importante"));
}

void TChequeousuarios::mSalir()
{
    close();
}

// Reached by "Salir" and by the window's own close button alike, as QDialog turns both into
// done(). The terminal link and the database are let go before the dialog finishes.
void TChequeousuarios::done(int result)
{
    closeConnection();
    m_modulo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
