/*
 * Gives one schedule to one employee or to the marked ones. The constructor builds the grids and
 * loads staff and schedules; the first show event selects the first employee. A change of employee
 * moves the schedule grid's cursor to his schedule, and a move of that cursor shows its rest days
 * and, if it is varied, its week. asignar takes the schedule from that same cursor, so selecting
 * an employee also changes what would be assigned next. The store and the failure texts use
 * oSqlHorario until done disconnects it.
 */
#include "tAjhorario.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "db/TModulo.h"
#include "log/StepFailure.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

namespace velmor {

namespace {
// The three tables share one index, 0 for Monday to 6 for Sunday, which is also the index of
// descansos and of the days of a schedule. Their order must change together or not at all.
const char *const kDayNames[7] = {"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado", "Domingo"};
const char *const kShort[7] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
// Looked for as text inside a schedule's descanso: " DO_SA_" contains "DO_" and "SA_", so boxes 6
// and 5 are checked.
const char *const kTokens[7] = {"LU_", "MA_", "MI_", "JU_", "VI_", "SA_", "DO_"};
const QString kHelpTopic = QStringLiteral("Asignacion Horarios");
} // namespace

tAjhorario::tAjhorario(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("tAjhorario"));
    setWindowTitle(QStringLiteral("Ajuste de Horarios del Personal "));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    // One limit for the menu entry and the toolbar button. Double clicks on a schedule bypass
    // both, so asignar tests the level itself.
    const bool mayChange = globals().NNIVELACCESO > 2;
    QMenu *menu = menuBar->addMenu(QStringLiteral("Mantenimiento "));
    menu->addAction(QStringLiteral("Aceptar"), this, &tAjhorario::asignar)->setEnabled(mayChange);
    menuBar->addAction(QStringLiteral("Salir"), this, &tAjhorario::mSalir);
    toolBar = new QToolBar(this);
    QAction *aceptar = toolBar->addAction(QStringLiteral(" Aceptar "), this, &tAjhorario::asignar);
    aceptar->setToolTip(QStringLiteral("Agregar "));
    aceptar->setEnabled(mayChange);
    toolBar->addAction(QStringLiteral(" Salir "), this, &tAjhorario::mSalir);
    if (helpAvailable(kHelpTopic)) {
        menuBar->addAction(QStringLiteral("Ayuda"), this, &tAjhorario::mAyuda);
        toolBar->addAction(QStringLiteral(" Ayuda "), this, &tAjhorario::mAyuda);
    }
    layout->addWidget(toolBar);

    auto *body = new QHBoxLayout;
    // Headings and getters are paired by position, so "Ho", the sixth heading, shows horario.
    staff = new AssignStaffGrid(
        {QStringLiteral("Cod."), QStringLiteral("Nombres"), QStringLiteral("DNI"), QStringLiteral("Local"),
         QStringLiteral("Grupo"), QStringLiteral("Ho")},
        {[](const AssignStaffRow &r) { return r.codperson; }, [](const AssignStaffRow &r) { return r.nomperson; },
         [](const AssignStaffRow &r) { return r.dniperson; }, [](const AssignStaffRow &r) { return r.gpempresa; },
         [](const AssignStaffRow &r) { return r.gpgrupo; }, [](const AssignStaffRow &r) { return r.horario; }},
        QStringLiteral("Filtrado Especial"), QStringLiteral("Opciones seleccion"), this);
    connect(staff, &AssignStaffGrid::currentChanged, this, &tAjhorario::showEmployee);
    body->addWidget(staff, 3);

    explorer = new QToolBox(this);
    auto *first = new QWidget(explorer);
    auto *firstLayout = new QVBoxLayout(first);
    horariosModel = new QStandardItemModel(0, 5, this);
    horariosModel->setHorizontalHeaderLabels({QStringLiteral("Cod"), QStringLiteral("Ingr"), QStringLiteral("S/Ref"),
                                              QStringLiteral("I/Ref"), QStringLiteral("Sal.")});
    horarios = codeGrid(first, horariosModel);
    // Tied to the selection model the view has at this moment. Setting another model on horarios
    // would give it a new selection model, and this connection would no longer follow the cursor.
    connect(horarios->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid())
            showSchedule(horariosModel->item(i.row(), 0)->text());
    });
    connect(horarios, &QTableView::doubleClicked, this, [this] { asignar(); });
    firstLayout->addWidget(horarios);
    auto *rest = new QGroupBox(QStringLiteral("Descansos"), first);
    auto *restLayout = new QVBoxLayout(rest);
    for (int d = 0; d < 7; ++d) {
        descansos[d] = new QCheckBox(QString::fromLatin1(kDayNames[d]), rest);
        // The boxes show the rest days of the schedule and cannot be edited here.
        descansos[d]->setEnabled(false);
        restLayout->addWidget(descansos[d]);
    }
    firstLayout->addWidget(rest);
    explorer->addItem(first, QStringLiteral("Horario"));
    auto *second = new QGroupBox(QStringLiteral("Horarios a la Semana"), explorer);
    auto *secondLayout = new QVBoxLayout(second);
    semanaModel = new QStandardItemModel(0, 5, this);
    semanaModel->setHorizontalHeaderLabels({QStringLiteral("Dia"), QStringLiteral("Ingr"), QStringLiteral("S/Ref"),
                                            QStringLiteral("I/Reg"), QStringLiteral("Sal.")});
    semana = new QTableView(second);
    semana->setModel(semanaModel);
    semana->setEditTriggers(QAbstractItemView::NoEditTriggers);
    secondLayout->addWidget(semana);
    explorer->addItem(second, QStringLiteral("Horarios Semanales "));
    body->addWidget(explorer, 2);
    layout->addLayout(body);

    statusBar = new QStatusBar(this);
    statusBar->showMessage(QStringLiteral("Mantenimiento y ajuste de Horarios  de Trabajo  Semanales"));
    layout->addWidget(statusBar);
    openAt(*this, QSize(1240, 640));
    // Comes last because load fills grids that must already exist.
    if (!load()) {
        msgStop(QStringLiteral("Error al ingresar a ajuste horarios"), QStringLiteral("Importante"));
        endWhileBuilt(*this);
    }
}

void tAjhorario::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    // With no staff there is nobody to select. asignar is called for the request to choose an
    // employee that comes with its search for a target; it ends there, before any question.
    if (staff->rows().isEmpty()) {
        asignar();
        return;
    }
    staff->setCurrent(0);
    showEmployee(0);
}

bool tAjhorario::load()
{
    const auto people = m_store.staff(StaffVisibility::forSignedInOperator(oSqlHorario));
    const auto schedules = m_store.schedules();
    // Both results are checked before a grid is filled. An empty list is not a failure and lets
    // the form open.
    if (!people || !schedules)
        return false;
    staff->setRows(*people);
    fillCodeGrid(horariosModel, *schedules);
    fitColumns(*horarios);
    return true;
}

// Row of the cursor in the schedule grid, or -1 when there is none, as with an empty schedule
// list.
int tAjhorario::scheduleRow() const
{
    const QModelIndex i = horarios->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void tAjhorario::showEmployee(int row)
{
    if (row < 0 || row >= staff->rows().size() || horariosModel->rowCount() == 0)
        return;
    const QString code = staff->rows().at(row).horario;
    // Starts at the last row and is replaced by the first match. With A1 and V2 listed, an
    // employee holding A1 gives row 0, and one holding ZZ, which matches neither, leaves row 1.
    int at = horariosModel->rowCount() - 1;
    for (int r = 0; r < horariosModel->rowCount(); ++r)
        if (sameCode(horariosModel->item(r, 0)->text(), code)) {
            at = r;
            break;
        }
    // Keeps the cursor move from running showSchedule through currentRowChanged. The direct call
    // below then runs it once, and also when the cursor was already on that row and no signal
    // would have come.
    QSignalBlocker quiet(horarios->selectionModel());
    horarios->selectRow(at);
    horarios->setCurrentIndex(horariosModel->index(at, 0));
    // The employee's own schedule, or the last one when his code is not listed.
    showSchedule(horariosModel->item(at, 0)->text());
}

// Shows the rest days and week of one schedule. The boxes and the week rows are cleared before the
// result is used, so a schedule that cannot be read leaves nothing of the previous one.
void tAjhorario::showSchedule(const QString &code)
{
    if (!staff->current())
        return;
    for (QCheckBox *c : descansos)
        c->setChecked(false);
    const auto s = m_store.schedule(code);
    semanaModel->removeRows(0, semanaModel->rowCount());
    if (!s) {
        explorer->setItemEnabled(1, false);
        return;
    }
    for (int d = 0; d < 7; ++d)
        descansos[d]->setChecked(s->descanso.contains(QString::fromLatin1(kTokens[d])));
    // Page 1, the week, opens for varied schedules alone; for the others its grid stays empty and
    // the rest days are all there is to show.
    explorer->setItemEnabled(1, s->varied);
    if (!s->varied)
        return;
    for (int d = 0; d < 7; ++d) {
        // The day's name fills the first of the five columns and the day's times follow in their
        // stored order, as in "Lun", 07:00, 11:00, 12:00, 16:00.
        QList<QStandardItem *> items{new QStandardItem(QString::fromLatin1(kShort[d]))};
        for (const QString &v : s->days[d])
            items << new QStandardItem(v);
        semanaModel->appendRow(items);
    }
    fitColumns(*semana);
    semana->setCurrentIndex(semanaModel->index(0, 0));
}

// Works out the staff concerned, then the schedule, then asks. A "No" or a missing cursor ends it
// before anything is written.
void tAjhorario::asignar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    QList<int> rows;
    const AssignStaffGrid::Target target = staff->assignmentTarget(&rows);
    if (target == AssignStaffGrid::Target::None)
        return;
    const int at = scheduleRow();
    if (at < 0)
        return;
    const QString code = codeText(horariosModel->item(at, 0)->text());
    const QString question =
        target == AssignStaffGrid::Target::Many
            ? QStringLiteral("¿Desea cambiar los %1 Usuarios al Horario %2?").arg(rows.size()).arg(code)
            : QStringLiteral("¿Desea cambiar al usuario %1 al Horario %2?").arg(staff->rows().at(rows.first()).nomperson.trimmed(), code);
    if (!msgYesNo(question, QStringLiteral(" Confirme para Asignarlos")))
        return;
    QStringList codes;
    for (int r : rows)
        codes << staff->rows().at(r).codperson;
    StepFailure step;
    // On failure the grid still shows the old schedules, since its rows are changed further down,
    // after this call has succeeded.
    if (!m_store.assignSchedule(codes, code)) {
        step.report(withReason(QStringLiteral("Error al asignar horario"), oSqlHorario.failureReason()),
                    unchangedEmployees(codes));
        return;
    }
    // Writes the code into the rows in memory too. showEmployee reads horario from there, and
    // would otherwise put the cursor back on the old schedule.
    for (int r : rows) {
        staff->row(r).horario = code;
        staff->refreshRow(r);
    }
    msgInfo(QStringLiteral("Proceso Finalizado"), QStringLiteral("Aviso"));
}

void tAjhorario::mAyuda()
{
    if (help())
        help()->show(kHelpTopic, QStringLiteral("Asignacion de Horarios"), this);
}

void tAjhorario::mSalir()
{
    close();
}

// The visible dialog closes by way of reject, which calls this, so the connection ends whichever
// way the operator leaves.
void tAjhorario::done(int result)
{
    oSqlHorario.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
