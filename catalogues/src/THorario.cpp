/*
 * Shows the weekly schedules in a list and, beside it, the rest days, weekly hours and day-by-day
 * times of the selected one. m_rows holds the full rows; refreshList copies their first seven
 * columns to the grid, and keepArray copies them whole to the global AARRAYHORARIO, so both have
 * to follow a change to m_rows. Adding and editing are done by a modal editor, which exchanges one
 * row with this dialog through the global ADATA. Deleting first asks the store whether the
 * schedule is in use.
 */
#include "THorario.h"

#include "CatalogueListing.h"
#include "MaintenanceMenu.h"
#include "Ehorarios.h"
#include "ProgramReportContext.h"
#include "ScheduleRules.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor {

using namespace schedule;

namespace {
const QString kCaption = QStringLiteral("Mantenimiento y ajuste de Horarios  de Trabajo Semanales");
} // namespace

// The default runner opens the editor with execForm; setEditorRunner can put another in its place
// before an editor is opened.
THorario::THorario(QWidget *owner) : QDialog(owner), m_runEditor([](Ehorarios &e) { execForm(e); })
{
    setObjectName(QStringLiteral("THorario"));
    setWindowTitle(kCaption);
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(new QMenuBar(this));
    toolBar = new QToolBar(this);
    layout->addWidget(toolBar);

    auto *body = new QHBoxLayout;
    explorer = new QToolBox(this);
    auto *first = new QWidget(explorer);
    auto *firstLayout = new QVBoxLayout(first);
    auto *rest = new QGroupBox(QStringLiteral("Descansos"), first);
    auto *restLayout = new QVBoxLayout(rest);
    // The boxes are disabled because they just display the selected schedule. Their position is
    // the day index also used by restDaysOf and dayFour, with Wednesday at 2.
    for (int d = 0; d < kDays; ++d) {
        descansos[d] = new QCheckBox(d == 2 ? QStringLiteral("Miercoles") : dayName(d), rest);
        descansos[d]->setEnabled(false);
        restLayout->addWidget(descansos[d]);
    }
    firstLayout->addWidget(rest);
    auto *week = new QGroupBox(QStringLiteral("JornadaSemanal"), first);
    auto *weekLayout = new QHBoxLayout(week);
    jornada = new QLabel(QStringLiteral("00:00"), week);
    jornada->setFont(arialFont(12, true));
    weekLayout->addWidget(jornada);
    firstLayout->addWidget(week);
    auto *cut = new QGroupBox(QStringLiteral("Corte Horario"), first);
    auto *cutLayout = new QHBoxLayout(cut);
    corte = new QLabel(QStringLiteral("00:00"), cut);
    cutLayout->addWidget(corte);
    firstLayout->addWidget(cut);
    explorer->addItem(first, QStringLiteral("Descansos y Tolerancia"));

    auto *second = new QGroupBox(QStringLiteral("Horarios a la Semana"), explorer);
    auto *secondLayout = new QVBoxLayout(second);
    semanaModel = new QStandardItemModel(0, 5, this);
    semanaModel->setHorizontalHeaderLabels({QStringLiteral("Dia"), QStringLiteral("Ingr"), QStringLiteral("S/Ref"),
                                            QStringLiteral("I/Reg"), QStringLiteral("Sal.")});
    semana = new QTableView(second);
    semana->setModel(semanaModel);
    semana->setEnabled(false);
    semana->verticalHeader()->hide();
    secondLayout->addWidget(semana);
    explorer->addItem(second, QStringLiteral("Horarios Semanales "));
    // A tool box asks for less room than its tabs' captions are drawn in; it gets the room of
    // its longest caption and of the week's grid.
    fitColumns(*semana);
    // Width of the columns, the frame on both sides and 40 pixels to spare, measured after
    // fitColumns has set the columns. A grid of 210 with a frame of 1 gives 252; a caption 230
    // wide then raises the result to 270.
    int wide = semana->horizontalHeader()->length() + 2 * semana->frameWidth() + 40;
    for (int i = 0; i < explorer->count(); ++i)
        wide = std::max(wide, explorer->fontMetrics().horizontalAdvance(explorer->itemText(i)) + 40);
    explorer->setMinimumWidth(wide);
    body->addWidget(explorer);

    auto *listado = new QGroupBox(QStringLiteral("Listado de Horarios"), this);
    auto *listLayout = new QVBoxLayout(listado);
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Cod"), QStringLiteral("Tipo"), QStringLiteral("Entrada"),
                                        QStringLiteral("Sal/Ref."), QStringLiteral("Ing/Ref"), QStringLiteral("Salida"),
                                        QStringLiteral("Tolerancia")});
    lista = new QTableView(listado);
    lista->setModel(m_model);
    lista->setFont(arialFont(10, true));
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    // Connected after setModel, because that call replaces the view's selection model. The invalid
    // index reported when the list is emptied is skipped.
    connect(lista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    mMostrar(current.row());
            });
    connect(lista, &QTableView::doubleClicked, this, [this] { mSelectEditar(); });
    listLayout->addWidget(lista);
    body->addWidget(listado, 1);
    layout->addLayout(body);

    statusBar = new QStatusBar(this);
    statusBar->showMessage(kCaption);
    layout->addWidget(statusBar);
    mCrearCabecera();
    fitColumns(*lista);
    openAt(*this, QSize(1100, 600));
    if (!mCargaArray()) {
        msgStop(QStringLiteral("Error de consulta a la base de datos"));
        endWhileBuilt(*this);
    }
}

void THorario::mCrearCabecera()
{
    MaintenanceActions a = maintenanceActionsOf(this);
    a.listMenu = QStringLiteral("Listado");
    a.listTool = QStringLiteral(" Lista ");
    a.helpTopic = QStringLiteral("Horarios");
    // The layout must already hold the menu bar, as it is fetched from there. The access level
    // goes to the menu builder, and the action methods check it again themselves.
    buildMaintenanceMenu(qobject_cast<QMenuBar *>(layout()->menuBar()), toolBar, globals().NNIVELACCESO, a);
}

void THorario::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_rows.isEmpty())
        lista->selectRow(0);
    // Called for an empty list as well: mMostrar then asks the user to add a schedule first.
    mMostrar(0);
}

bool THorario::mCargaArray()
{
    // Both copies are emptied before the query, so after a failure neither holds old schedules.
    // The grid is not rebuilt in that case, but currentRow checks against m_rows and gives -1 for
    // its rows.
    m_rows.clear();
    globals().AARRAYHORARIO.clear();
    const auto rows = m_store.schedules();
    if (!rows)
        return false;
    m_rows = *rows;
    refreshList();
    keepArray();
    return true;
}

void THorario::refreshList()
{
    m_model->removeRows(0, m_model->rowCount());
    for (const QStringList &r : std::as_const(m_rows)) {
        QList<QStandardItem *> items;
        // Seven columns match the seven headers; a row holds more, which mMostrar reads from
        // m_rows. value gives an empty text where a row is too short.
        for (int c = 0; c < 7; ++c)
            items << new QStandardItem(r.value(c));
        m_model->appendRow(items);
    }
    fitColumns(*lista);
}

// Must follow each change to m_rows, or the global copy would still hold the previous schedules.
void THorario::keepArray()
{
    globals().AARRAYHORARIO = rowsToVariant(m_rows);
}

int THorario::currentRow() const
{
    const QModelIndex i = lista->currentIndex();
    // The bound is m_rows and not the grid, so the result can be used as an index once it is known
    // not to be -1.
    return i.isValid() && i.row() < m_rows.size() ? i.row() : -1;
}

void THorario::clearWeek()
{
    semanaModel->removeRows(0, semanaModel->rowCount());
}

void THorario::mMostrar(int row)
{
    // The details are reset before the checks below, so that a return for an empty list or a bad
    // row does not leave another schedule's rest days on view.
    for (QCheckBox *c : descansos)
        c->setChecked(false);
    jornada->setText(QStringLiteral("00:00"));
    if (m_rows.isEmpty()) {
        msgInfo(QStringLiteral("Agregue un horario primero"));
        return;
    }
    if (row < 0 || row >= m_rows.size())
        return;
    const QStringList &r = m_rows.at(row);
    const auto rest = restDaysOf(r.value(Descanso));
    for (int d = 0; d < kDays; ++d)
        descansos[d]->setChecked(rest[d]);
    clearWeek();
    if (isVaried(r)) {
        // The weekly page is enabled before it is opened. The other branch goes the opposite way:
        // it moves to the first page and then disables the weekly one, so the open page is not the
        // one being disabled.
        explorer->setItemEnabled(1, true);
        explorer->setCurrentIndex(1);
        // One grid row for each day: its short name and then the day's values from dayFour, under
        // the headers Dia, Ingr, S/Ref, I/Reg and Sal.
        for (int d = 0; d < kDays; ++d) {
            QList<QStandardItem *> items{new QStandardItem(shortDayName(d))};
            for (const QString &v : dayFour(r, d))
                items << new QStandardItem(v);
            semanaModel->appendRow(items);
        }
        corte->setText(r.value(Corteds).trimmed().isEmpty() ? QStringLiteral("00:00") : r.value(Corteds));
    } else {
        explorer->setCurrentIndex(0);
        explorer->setItemEnabled(1, false);
    }
    jornada->setText(listWeek(r).total);
}

// Runs the editor for one schedule. LAGREGAR tells it whether to add or edit, and the caller
// prepares ADATA beforehand. The runner has to return only when editing is over, because callers
// read ADATA straight afterwards and the editor is destroyed here.
void THorario::openEditor(bool adding)
{
    ProgramVariables &g = globals();
    g.LAGREGAR = adding;
    Ehorarios editor(this);
    editor.setWindowTitle(QStringLiteral("Edicion de Horarios "));
    m_runEditor(editor);
}

void THorario::mAgregar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    // Emptied so that, if the editor saves nothing, no complete row from an earlier edit is found
    // below and added again.
    globals().ADATA.clear();
    openEditor(true);
    const QStringList saved = fromVariant(globals().ADATA);
    // A row of any other size means that no complete schedule came back, and the list stays as it
    // was.
    if (saved.size() != RowSize)
        return;
    m_rows.append(saved);
    refreshList();
    keepArray();
    // The new schedule is the last row: with 10 loaded before, it has index 10.
    lista->selectRow(m_rows.size() - 1);
    mMostrar(m_rows.size() - 1);
}

void THorario::mEditar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    const int row = currentRow();
    if (row < 0) {
        msgInfo(QStringLiteral("Agregue un horario primero"));
        return;
    }
    // The editor starts from the current row. If it leaves ADATA untouched, the same values are
    // read back and stored again.
    globals().ADATA = toVariant(m_rows.at(row));
    openEditor(false);
    const QStringList saved = fromVariant(globals().ADATA);
    if (saved.size() == RowSize)
        m_rows[row] = saved;
    refreshList();
    keepArray();
    // Rebuilding the grid lost the current row, so it is selected again, which also runs mMostrar
    // through the selection signal.
    lista->selectRow(row);
    if (isVaried(m_rows.at(row)))
        mMostrar(row);
    else
        clearWeek();
}

// Double-click on the list: edits the row and then reads the schedules again from the store, so
// the list shows what is stored.
void THorario::mSelectEditar()
{
    mEditar();
    // Taken before the reload, which rebuilds the grid and so loses the current row.
    const int row = currentRow();
    if (!mCargaArray()) {
        msgStop(QStringLiteral("Error de consulta sobre base de datos"));
        return;
    }
    // The reload may bring fewer schedules than before, so the old position is checked before it
    // is selected.
    if (row >= 0 && row < m_rows.size()) {
        lista->selectRow(row);
        mMostrar(row);
    }
}

void THorario::mEliminar()
{
    if (globals().NNIVELACCESO <= 3)
        return;
    const int row = currentRow();
    if (row < 0) {
        msgInfo(QStringLiteral("Agregue un horario primero"));
        return;
    }
    if (!msgYesNo(QStringLiteral("Esta seguro de Eliminar el Horario"), QStringLiteral("Confirme ")))
        return;
    const QString code = m_rows.at(row).value(Code);
    const auto used = m_store.scheduleInUse(code);
    // The order of the tests matters. No value in used means the query failed, and nothing is
    // deleted. With false, deleteSchedule runs and its failure ends here. With true, the deletion
    // is skipped and the next test explains why.
    if (!used || (!*used && !m_store.deleteSchedule(code))) {
        msgStop(QStringLiteral("Error en la eliminacion sobre la base de datos"));
        return;
    }
    if (*used) {
        msgInfo(QStringLiteral("Este horario no puede ser eliminado.\r\nHay empleados o programaciones con este horario."),
                QStringLiteral("Aviso"));
        return;
    }
    m_rows.removeAt(row);
    refreshList();
    clearWeek();
    keepArray();
    // The details are reset by hand because mMostrar is not called once the list is empty; there
    // it would ask the user to add a schedule.
    for (QCheckBox *c : descansos)
        c->setChecked(false);
    jornada->setText(QStringLiteral("00:00"));
    corte->setText(QStringLiteral("00:00"));
    if (!m_rows.isEmpty()) {
        lista->selectRow(0);
        mMostrar(0);
    }
}

void THorario::mListar()
{
    if (globals().NNIVELACCESO <= 1)
        return;
    if (m_rows.isEmpty()) {
        msgInfo(QStringLiteral("Agregue un horario primero"));
        return;
    }
    const QStringList fields = scheduleListingFields();
    QList<QStringList> rows;
    WAITON(QStringLiteral("Procesando Reporte"));
    for (const QStringList &r : std::as_const(m_rows))
        rows << (r.mid(0, fields.size() - 1) << listingWeekTotal(r));
    WAITOFF();
    const reports::ReportContext context = reports::programReportContext();
    const CatalogueListing listing{QStringLiteral("MHORA001"), QStringLiteral("Reporte de Horarios"), fields,
                                   QStringLiteral("Error al Listar Horarios")};
    // A failed print closes the dialog; other outcomes leave it open.
    if (printCatalogueListing(listing, rows, context, this) == reports::PrintOutcome::Failed)
        close();
}

void THorario::mAyuda()
{
    if (help())
        help()->show(QStringLiteral("Horarios"), QStringLiteral("Ayuda Horarios"), this);
}

void THorario::mSalir()
{
    close();
}

void THorario::done(int result)
{
    // Closing the visible dialog passes through here too. m_store uses this connection, so it is
    // given up last, just before the dialog ends.
    oSqlOpciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
