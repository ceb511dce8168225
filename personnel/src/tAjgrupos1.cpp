/*
 * Moves employees to another option, another group or both, and removes single memberships of the
 * employee under the cursor. The constructor builds the widgets first and then calls load, which
 * fills the staff, option and group grids through m_store; the first show event selects the first
 * employee. From then on a change of current employee runs loadMemberships, whose result eliminar
 * works on by row number. asignar asks, writes through the store and copies the new codes into the
 * grid rows after the write has succeeded. Both the store and the failure texts depend on
 * oSqlGrupos, which stays usable until done disconnects it.
 */
#include "tAjgrupos1.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "db/TModulo.h"
#include "log/StepFailure.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"
#include "worktables/CodeKey.h"

#include <QHBoxLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

namespace velmor {

namespace {
// The same topic is tested by helpAvailable and opened by mAyuda, so the help button and the page
// it shows stay in step.
const QString kHelpTopic = QStringLiteral("Asignacion Grupos y Opciones");
const QString kConfirm = QStringLiteral(" Confirme para Asignarlos");
} // namespace

tAjgrupos1::tAjgrupos1(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("tAjgrupos1"));
    setWindowTitle(QStringLiteral("Ajuste de Horarios del Personal "));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    toolBar = new QToolBar(this);
    layout->addWidget(toolBar);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    // Headings and getters are paired by position: the fifth heading, "Opcion", shows what the
    // fifth getter returns, gpopcional. A column added to one list needs its partner at the same
    // place in the other.
    staff = new AssignStaffGrid(
        {QStringLiteral("Cod."), QStringLiteral("Nombres"), QStringLiteral("DNI"), QStringLiteral("Emp"),
         QStringLiteral("Opcion"), QStringLiteral("Grupo")},
        {[](const AssignStaffRow &r) { return r.codperson; }, [](const AssignStaffRow &r) { return r.nomperson; },
         [](const AssignStaffRow &r) { return r.dniperson; }, [](const AssignStaffRow &r) { return r.gpempresa; },
         [](const AssignStaffRow &r) { return r.gpopcional; }, [](const AssignStaffRow &r) { return r.gpgrupo; }},
        QStringLiteral("Filtrado Especial"), QStringLiteral("Opciones Seleccion"), this);
    connect(staff, &AssignStaffGrid::currentChanged, this, &tAjgrupos1::loadMemberships);
    left->addWidget(staff, 1);
    auto *hint = new QPlainTextEdit(this);
    hint->setReadOnly(true);
    hint->setPlainText(QStringLiteral("Para Cambiar de Opcion Seleccione el Usuario y Doble Click en la Opcion a "
                                      "Cambiar lo mismo para Grupos"));
    hint->setMaximumHeight(50);
    left->addWidget(hint);
    body->addLayout(left, 3);

    explorer = new QToolBox(this);
    opcionesModel = new QStandardItemModel(0, 2, this);
    opcionesModel->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    opciones = codeGrid(explorer, opcionesModel);
    // A double click here changes the option alone and leaves the group as it was; the groups grid
    // does the reverse, and the toolbar button changes both at once.
    connect(opciones, &QTableView::doubleClicked, this, [this] { asignar(Change::Option); });
    explorer->addItem(opciones, QStringLiteral("Opcion"));
    gruposModel = new QStandardItemModel(0, 2, this);
    gruposModel->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre")});
    grupos = codeGrid(explorer, gruposModel);
    connect(grupos, &QTableView::doubleClicked, this, [this] { asignar(Change::Group); });
    explorer->addItem(grupos, QStringLiteral("Grupos"));
    auto *detail = new QWidget(explorer);
    auto *detailLayout = new QVBoxLayout(detail);
    // loadMemberships appends its three items in this order, company, option, group. The column
    // headed "Local" therefore holds gpopcion.
    detalleModel = new QStandardItemModel(0, 3, this);
    detalleModel->setHorizontalHeaderLabels({QStringLiteral("Empresa"), QStringLiteral("Local"), QStringLiteral("Grupo")});
    detalle = codeGrid(detail, detalleModel);
    detailLayout->addWidget(detalle);
    eliminarButton = new QPushButton(QStringLiteral("Eliminar"), detail);
    // Stays disabled until loadMemberships finds an employee with a membership that may go.
    eliminarButton->setEnabled(false);
    connect(eliminarButton, &QPushButton::clicked, this, &tAjgrupos1::eliminar);
    detailLayout->addWidget(eliminarButton);
    explorer->addItem(detail, QStringLiteral("Detalle de Personal"));
    explorer->setCurrentIndex(0);
    body->addWidget(explorer, 2);
    layout->addLayout(body);

    statusBar = new QStatusBar(this);
    statusBar->showMessage(QStringLiteral("Mantenimiento de Personal para Locales y Grupos"));
    layout->addWidget(statusBar);
    openAt(*this, QSize(1240, 640));

    QAction *asignarAction = toolBar->addAction(QStringLiteral(" Asignar "), this, [this] { asignar(Change::Both); });
    asignarAction->setToolTip(QStringLiteral("Asigna Grupo y Opcion"));
    // Level 3 enables the button and level 2 does not. asignar tests the same limit again, because
    // the double clicks do not pass through this action.
    asignarAction->setEnabled(globals().NNIVELACCESO > 2);
    toolBar->addAction(QStringLiteral(" Salir "), this, &tAjgrupos1::mSalir);
    if (helpAvailable(kHelpTopic))
        toolBar->addAction(QStringLiteral(" Ayuda "), this, &tAjgrupos1::mAyuda);
    // load has three outcomes: false for a failed query, true with closing set when there is no
    // staff, and true alone when the form can be used. The flag keeps the error box away from the
    // empty case, where load has already told the operator.
    bool closing = false;
    if (!load(&closing)) {
        msgStop(QStringLiteral("Error al ingresar a Asignacion de Grupos y Opciones"), QStringLiteral("Importante"));
        // The form is still inside its constructor here, with no show or event loop of its own to
        // end, so a plain close would not do the work of this call.
        endWhileBuilt(*this);
    } else if (closing) {
        endWhileBuilt(*this);
    }
}

void tAjgrupos1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog receives a show event again after being hidden. Without this test a second show
    // would throw the operator back to the first employee.
    if (m_loaded)
        return;
    m_loaded = true;
    staff->setCurrent(0);
    // Called directly, so the membership list is filled here without relying on setCurrent to
    // raise currentChanged.
    loadMemberships(0);
}

// Fills the three grids. An empty staff ends the form, while an empty option or group list is
// merely announced: the form stays open and asignar stops later for want of a chosen code.
bool tAjgrupos1::load(bool *closing)
{
    const auto people = m_store.staff(StaffVisibility::forSignedInOperator(oSqlGrupos));
    if (!people)
        return false;
    staff->setRows(*people);
    if (people->isEmpty()) {
        msgInfo(QStringLiteral("Tiene que Ingresar Datos en Personal"), QStringLiteral("Aviso"));
        *closing = true;
        return true;
    }
    const auto options = m_store.options();
    const auto groups = m_store.groups();
    // Both queries are checked before either grid is filled, so a failure leaves no half loaded
    // pair of lists.
    if (!options || !groups)
        return false;
    fillCodeGrid(opcionesModel, *options);
    if (options->isEmpty())
        msgInfo(QStringLiteral("Tiene que Ingresar Datos en Local"), QStringLiteral("Aviso"));
    fillCodeGrid(gruposModel, *groups);
    fitColumns(*opciones);
    fitColumns(*grupos);
    if (groups->isEmpty())
        msgInfo(QStringLiteral("Tiene que Ingresar Datos en Grupos"), QStringLiteral("Aviso"));
    return true;
}

// Rebuilds the membership list for one staff row. Everything is emptied first, so that a row out
// of range or a failed query leaves an empty list and a disabled button instead of the previous
// employee's data.
void tAjgrupos1::loadMemberships(int row)
{
    detalleModel->removeRows(0, detalleModel->rowCount());
    m_memberships.clear();
    m_membershipsOf = row;
    eliminarButton->setEnabled(false);
    if (row < 0 || row >= staff->rows().size())
        return;
    const auto rows = m_store.memberships(staff->rows().at(row).codperson);
    if (!rows)
        return;
    m_memberships = *rows;
    // Items are appended in the order of m_memberships, so row n of the grid is element n of the
    // list. eliminar depends on this, and sorting one without the other would remove the wrong
    // membership.
    for (const Membership &m : m_memberships)
        detalleModel->appendRow({new QStandardItem(m.gpempresa), new QStandardItem(m.gpopcion), new QStandardItem(m.gpgrupo)});
    fitColumns(*detalle);
    // With one membership there is nothing to remove beside the main one. Two memberships at level
    // 4 enable the button; two at level 3, or one at level 5, do not.
    eliminarButton->setEnabled(m_memberships.size() > 1 && globals().NNIVELACCESO > 3);
}

// Reads the code in column 0 of the cursor's row, whichever column was clicked. No current row
// gives an empty string, which asignar treats as nothing chosen.
QString tAjgrupos1::chosen(QTableView *view, QStandardItemModel *model) const
{
    const QModelIndex i = view->currentIndex();
    return i.isValid() ? codeText(model->item(i.row(), 0)->text()) : QString();
}

// Picks the wording by the kind of change and by how the staff were picked. For Both with Many, 3
// employees, option O2 and group G2, it gives "¿Desea Asignar los 3 Usuarios al GRUPO G2 y a la
// OPCION O2?". The name is used for a single employee and the count for many.
QString tAjgrupos1::question(Change change, AssignStaffGrid::Target target, const QString &name, int n,
                             const QString &option, const QString &group) const
{
    using T = AssignStaffGrid::Target;
    const QString count = QString::number(n);
    switch (change) {
    case Change::Option:
        if (target == T::Many)
            return QStringLiteral("¿Desea Asignar los ") + count + QStringLiteral(" Usuarios a la opcion ") + option + QStringLiteral("?");
        if (target == T::OneMarked)
            return QStringLiteral("¿Desea asignar al usuario ") + name + QStringLiteral(" a la Opcion ") + option + QStringLiteral("?");
        return QStringLiteral("¿Desea Asignar al usuario ") + name + QStringLiteral(" a la Opcion:") + option + QStringLiteral("?");
    case Change::Group:
        if (target == T::Many)
            return QStringLiteral("¿Desea Asignar los ") + count + QStringLiteral(" Usuarios al grupo ") + group + QStringLiteral("?");
        if (target == T::OneMarked)
            return QStringLiteral("¿Desea asignar al usuario ") + name + QStringLiteral(" al Grupo ") + group + QStringLiteral("?");
        return QStringLiteral("¿Desea Asignar al usuario ") + name + QStringLiteral(" al Grupo ") + group + QStringLiteral("?");
    // Both leaves the switch and is worded by the three returns below it.
    case Change::Both:
        break;
    }
    if (target == T::Many)
        return QStringLiteral("¿Desea Asignar los ") + count + QStringLiteral(" Usuarios al GRUPO ") + group
               + QStringLiteral(" y a la OPCION ") + option + QStringLiteral("?");
    if (target == T::OneMarked)
        return QStringLiteral("¿Desea asignar al usuario ") + name + QStringLiteral(" al GRUPO ") + group
               + QStringLiteral("y a la OPCION ") + option + QStringLiteral("?");
    return QStringLiteral("¿Desea Asignar al usuario ") + name + QStringLiteral(" al GRUPO ") + group
           + QStringLiteral(" y a la OPCION ") + option + QStringLiteral("?");
}

void tAjgrupos1::asignar(Change change)
{
    if (globals().NNIVELACCESO <= 2)
        return;
    QList<int> rows;
    const AssignStaffGrid::Target target = staff->assignmentTarget(&rows);
    if (target == AssignStaffGrid::Target::None)
        return;
    // The code that is not to change is left empty on purpose. Empty means "keep" in the loop that
    // updates the grid, so a Group change made while the option grid has a current row does not
    // touch the option.
    const QString option = change == Change::Group ? QString() : chosen(opciones, opcionesModel);
    const QString group = change == Change::Option ? QString() : chosen(grupos, gruposModel);
    if ((change != Change::Group && option.isEmpty()) || (change != Change::Option && group.isEmpty()))
        return;
    const QString name = staff->rows().at(rows.first()).nomperson.trimmed();
    if (!msgYesNo(question(change, target, name, rows.size(), option, group), kConfirm))
        return;
    // These are copies taken while the rows still carry the old group and option, and the store
    // gets the old codes with the new ones. The grid's own rows must therefore not be changed
    // before move has returned.
    QList<AssignStaffRow> moved;
    for (int r : rows)
        moved << staff->rows().at(r);
    StepFailure step;
    if (!m_store.move(moved, option, group)) {
        const QString error = change == Change::Option  ? QStringLiteral("Error al asignar opcion")
                              : change == Change::Group ? QStringLiteral("Error al asignar grupo")
                                                        : QStringLiteral("Error al asignar Opcion y/o Grupo");
        // The grid has not been touched at this point, so a failed move needs no undoing on
        // screen; the codes collected here tell the operator who was left unchanged.
        QStringList codes;
        for (const AssignStaffRow &e : moved)
            codes << e.codperson;
        step.report(withReason(error, oSqlGrupos.failureReason()), unchangedEmployees(codes));
        return;
    }
    // Brings the grid in line with what was stored without reading the staff again, which keeps
    // the operator's place in the list.
    for (int r : rows) {
        AssignStaffRow &e = staff->row(r);
        if (!option.isEmpty())
            e.gpopcional = option;
        if (!group.isEmpty())
            e.gpgrupo = group;
        staff->refreshRow(r);
    }
    msgInfo(QStringLiteral("Proceso Finalizado"), QStringLiteral("Aviso"));
}

void tAjgrupos1::eliminar()
{
    // Removing needs level 4 or more, one step above the level that assigning asks for.
    if (globals().NNIVELACCESO <= 3)
        return;
    const QModelIndex i = detalle->currentIndex();
    // After a failed or refused load the membership list is empty, so the size test also covers a
    // staff row that was out of range.
    if (!i.isValid() || i.row() >= m_memberships.size() || m_membershipsOf < 0)
        return;
    const AssignStaffRow &e = staff->rows().at(m_membershipsOf);
    // A reference into m_memberships, which loadMemberships empties. Nothing may use it after the
    // reload at the end.
    const Membership &m = m_memberships.at(i.row());
    const QString name = e.nomperson.trimmed();
    // The main membership is the one whose company, option and group all match the employee's own
    // row. For an employee in E1, O1, G1 the row E1/O1/G1 is refused, while E9/O1/G1 differs in
    // the company and can go.
    if (sameCode(e.gpempresa, m.gpempresa) && sameCode(e.gpopcional, m.gpopcion) && sameCode(e.gpgrupo, m.gpgrupo)) {
        msgStop(QStringLiteral("No se Puede Eliminar la Opcion y Grupo Principal del Usuario ") + name,
                QStringLiteral("Aviso"));
        return;
    }
    if (!msgYesNo(QStringLiteral("Desea Eliminar el Local ") + m.gpopcion + QStringLiteral(" y el Grupo ") + m.gpgrupo
                      + QStringLiteral("\r\n") + QStringLiteral("de la persona ") + name,
                  QStringLiteral("Importante")))
        return;
    if (!m_store.removeMembership(e.codperson, m))
        msgStop(QStringLiteral("Error al Eliminar el Local y el Grupo"), QStringLiteral("Importante"));
    // Reloaded after a failure as well, so the list shows what the table holds, and the button is
    // judged again by the new count.
    loadMemberships(m_membershipsOf);
}

void tAjgrupos1::mAyuda()
{
    if (help())
        help()->show(kHelpTopic, QStringLiteral("Ajuste Grupos y Opciones"), this);
}

void tAjgrupos1::mSalir()
{
    close();
}

// Closing the visible dialog reaches this through reject, so mSalir and the window's close button
// both disconnect.
void tAjgrupos1::done(int result)
{
    oSqlGrupos.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
