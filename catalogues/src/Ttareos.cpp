/*
 * Runs the dialog in which shifts are programmed for a period and given to employees. The
 * constructor builds the controls and reads staff and schedules; the first show fills the lists,
 * sets the period and loads or rebuilds the work table. Edits go into m_grid, and showGrid copies
 * it to the table, so the table is never the source of the days. faplicar merges m_grid into
 * m_work for the chosen employees and saves it, and fterminapersl hands the rows of m_work to the
 * store. In review mode the day grid gives way to a second one that shows what m_work holds for
 * the current employee.
 */
#include "Ttareos.h"

#include "HeaderDataSet.h"
#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "ReportPrinter.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmor {

using namespace programme;

namespace {
// Item role that carries an employee's index in m_staff. The staff list can be sorted and
// filtered, so a row number in the view does not tell which employee it is.
constexpr int kRowRole = Qt::UserRole + 1;
const QString kKeepTitle = QStringLiteral(" Desea Conservar el archivo? ");
const QString kHelpTopic = QStringLiteral("Tareos Programacion");

// Makes a read-only table that selects whole rows; edits go through the handlers to the lists
// behind it. The model is set here, before callers ask for selectionModel(), because setModel
// gives the view a new one.
QTableView *makeGrid(QWidget *parent, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    return view;
}

// Builds the eight cells of one day in the order of kDayColumns; the two must change together. The
// caller owns the new items until a model takes them.
QList<QStandardItem *> dayItems(const ProgrammeDay &d)
{
    return {new QStandardItem(d.fecha.toString(QStringLiteral("dd/MM/yyyy"))), new QStandardItem(d.dia()),
            new QStandardItem(d.ing), new QStandardItem(d.ref1), new QStandardItem(d.ref2), new QStandardItem(d.sal),
            new QStandardItem(d.horas), new QStandardItem(d.code)};
}

const QStringList kDayColumns = {QStringLiteral("Fecha"),  QStringLiteral("Dia"),    QStringLiteral("Ingreso"),
                                 QStringLiteral("Refrig"), QStringLiteral("Refrig"), QStringLiteral("Salida"),
                                 QStringLiteral("Horas"),  QStringLiteral("ch")};

// A grid of days has rows one line of text high, so that a month fits the screen's height,
// and is as wide as its columns with a week of full days in them, so that none is cut.
void shapeDayGrid(QTableView &grid, QStandardItemModel &model)
{
    grid.verticalHeader()->hide();
    // Fixed rows keep the height set on the next line: one line of text and four pixels.
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 4);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Seven days from here, 27 December 2000 to 2 January 2001, bring in each weekday name once,
    // so the longest one is measured too.
    const QDate wednesday(2000, 12, 27);
    for (ProgrammeDay d : emptyDays(wednesday, wednesday.addDays(6))) {
        d.ing = d.ref1 = d.ref2 = d.sal = d.horas = QStringLiteral("00:00");
        d.code = QStringLiteral("**");
        model.appendRow(dayItems(d));
    }
    fitColumns(grid);
    // With the horizontal scroll bar off, a column beyond the edge could not be reached. The
    // minimum width therefore adds room for the vertical scroll bar and for the frame on both
    // sides.
    grid.setMinimumWidth(grid.horizontalHeader()->length() + grid.verticalScrollBar()->sizeHint().width()
                         + 2 * grid.frameWidth());
    // The sample week was there to be measured; the grid starts without rows and resetGrid fills
    // it later.
    model.removeRows(0, model.rowCount());
}
} // namespace

Ttareos::Ttareos(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Ttareos"));
    setWindowTitle(QStringLiteral("Programacion y Mantenimiento de Turnos "));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    toolBar = new QToolBar(this);
    // Levels above 2 may apply and consolidate, above 3 withdraw, and above 1 list. The handlers
    // test the level again, because they can be reached without the tool bar.
    const bool mayChange = globals().NNIVELACCESO > 2;
    // Adds a tool bar action. The slot may be a member function or a lambda, and the spaces that
    // pad the button text are trimmed from the tooltip.
    auto tool = [this](const QString &text, auto slot, bool enabled = true) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setToolTip(text.trimmed());
        a->setEnabled(enabled);
        return a;
    };
    tool(QStringLiteral(" Aplicar Tareo "), &Ttareos::faplicar, mayChange);
    // This action leaves review mode whatever the present mode, while the next one switches
    // between the two modes.
    tool(QStringLiteral(" Programar "), [this] { setReview(false); });
    tool(QStringLiteral(" Revisar "), [this] { setReview(!lrevision); });
    tool(QStringLiteral(" Retirar de Tareo "), &Ttareos::fretirar, globals().NNIVELACCESO > 3);
    auto *listMenu = new QMenu(this);
    listMenu->addAction(QStringLiteral("Imprimir Tareo Modo 1"), this, &Ttareos::fimprimir);
    QAction *listar = toolBar->addAction(QStringLiteral(" Listar "));
    listar->setToolTip(QStringLiteral("Listado"));
    listar->setMenu(listMenu);
    listar->setEnabled(globals().NNIVELACCESO > 1);
    // The list action has no slot of its own, so its button must open the menu on a plain click.
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(listar)))
        button->setPopupMode(QToolButton::InstantPopup);
    tool(QStringLiteral(" Consolidar Tareo "), &Ttareos::fterminapersl, mayChange);
    tool(QStringLiteral(" Salir "), &Ttareos::mSalir);
    if (helpAvailable(kHelpTopic))
        tool(QStringLiteral(" Ayuda "), &Ttareos::mAyuda);
    layout->addWidget(toolBar);

    // The programme's days take the whole height beside the other groups, so that a month is
    // read at once.
    auto *body = new QHBoxLayout;
    auto *side = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    auto *period = new QGroupBox(QStringLiteral("Periodo Tareo "), this);
    auto *periodLayout = new QGridLayout(period);
    fechaIni = new QDateEdit(period);
    fechaFin = new QDateEdit(period);
    for (QDateEdit *e : {fechaIni, fechaFin}) {
        e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        e->setCalendarPopup(true);
    }
    periodLayout->addWidget(new QLabel(QStringLiteral("Fecha Inicio"), period), 0, 0);
    periodLayout->addWidget(fechaIni, 0, 1);
    periodLayout->addWidget(new QLabel(QStringLiteral("Fecha Final"), period), 1, 0);
    periodLayout->addWidget(fechaFin, 1, 1);
    auto *periodApply = new QPushButton(QStringLiteral("Aplicar"), period);
    // New dates reach the grid through this button alone. Withdrawing, listing and rebuilding the
    // work table read the date fields directly, applied or not.
    connect(periodApply, &QPushButton::clicked, this, &Ttareos::ajustafechas);
    periodLayout->addWidget(periodApply, 2, 1);
    top->addWidget(period);

    auto *special = new QGroupBox(QStringLiteral("Horario Especial"), this);
    auto *specialLayout = new QGridLayout(special);
    const char *labels[4] = {"Entrada", "Refrig.", "Refrig.", "Salida"};
    for (int i = 0; i < 4; ++i) {
        specialLayout->addWidget(new QLabel(QString::fromLatin1(labels[i]), special), 0, i);
        especial[i] = new QTimeEdit(special);
        especial[i]->setDisplayFormat(QStringLiteral("HH:mm"));
        specialLayout->addWidget(especial[i], 1, i);
    }
    auto *specialApply = new QPushButton(QStringLiteral("Aplicar"), special);
    auto *clear = new QPushButton(QStringLiteral("Limpiar"), special);
    connect(specialApply, &QPushButton::clicked, this, &Ttareos::faplicarhor);
    connect(clear, &QPushButton::clicked, this, &Ttareos::flimpiar);
    specialLayout->addWidget(specialApply, 2, 2);
    specialLayout->addWidget(clear, 2, 3);
    progress = new QProgressBar(special);
    // The bar counts in percent; applying to several employees and consolidating both use it.
    progress->setRange(0, 100);
    specialLayout->addWidget(progress, 3, 0, 1, 4);
    top->addWidget(special);
    side->addLayout(top);

    programacion = new QGroupBox(QStringLiteral("Programacion"), this);
    auto *progLayout = new QVBoxLayout(programacion);
    m_days = new QStandardItemModel(0, kDayColumns.size(), this);
    m_days->setHorizontalHeaderLabels(kDayColumns);
    dias = makeGrid(programacion, m_days);
    // Several days can be marked, and a typed key, a schedule or typed times then go to every
    // marked day.
    dias->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(dias, &QTableView::doubleClicked, this, &Ttareos::ffajustar);
    dias->installEventFilter(this);
    progLayout->addWidget(dias);
    m_reviewModel = new QStandardItemModel(0, kDayColumns.size(), this);
    m_reviewModel->setHorizontalHeaderLabels(kDayColumns);
    revision = makeGrid(programacion, m_reviewModel);
    // A right click on the review opens no menu: it goes straight to fcopiar, which remembers the
    // days shown.
    revision->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(revision, &QTableView::customContextMenuRequested, this, &Ttareos::fcopiar);
    // Starts hidden to agree with lrevision being false; setReview later swaps the two grids.
    revision->hide();
    progLayout->addWidget(revision);
    body->addWidget(programacion);

    horariosBox = new QGroupBox(QStringLiteral("Horarios"), this);
    auto *horLayout = new QVBoxLayout(horariosBox);
    m_schedulesModel = new QStandardItemModel(0, 6, this);
    m_schedulesModel->setHorizontalHeaderLabels({QStringLiteral("Cod"), QStringLiteral("Ingreso"),
                                                 QStringLiteral("Refrig"), QStringLiteral("Refrig"),
                                                 QStringLiteral("Salida "), QStringLiteral("Horas")});
    horarios = makeGrid(horariosBox, m_schedulesModel);
    horarios->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(horarios, &QTableView::doubleClicked, this, &Ttareos::fasignar);
    horarios->installEventFilter(this);
    horLayout->addWidget(horarios);
    side->addWidget(horariosBox, 2);

    m_staffModel = new QStandardItemModel(0, 7, this);
    m_staffModel->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre "), QStringLiteral("DNI"),
                                             QStringLiteral("Local"), QStringLiteral("Grupo"), QStringLiteral("Opcion"),
                                             QStringLiteral("Ho")});
    m_staffProxy = new QSortFilterProxyModel(this);
    m_staffProxy->setSourceModel(m_staffModel);
    // Column -1 makes the filter look in all columns, so a name, a document number or a group can
    // be typed alike.
    m_staffProxy->setFilterKeyColumn(-1);
    m_staffProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    filtro = new QLineEdit(this);
    filtro->hide();
    connect(filtro, &QLineEdit::textChanged, m_staffProxy, &QSortFilterProxyModel::setFilterFixedString);
    side->addWidget(filtro);
    personal = makeGrid(this, m_staffProxy);
    personal->setSelectionMode(QAbstractItemView::SingleSelection);
    // setSortingEnabled sorts at once by the indicated column. With none indicated the staff keep
    // the order they were read in until a header is clicked.
    personal->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    personal->setSortingEnabled(true);
    // The selection model lasts as long as the view's model, which is not replaced, so one
    // connection is enough for the review to follow the current employee.
    connect(personal->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { fmuestra(); });
    connect(personal, &QTableView::doubleClicked, this, &Ttareos::feditatareo);
    personal->installEventFilter(this);
    side->addWidget(personal, 3);

    auto *bottom = new QHBoxLayout;
    auto *filterBox = new QGroupBox(QStringLiteral("Filtro"), this);
    auto *filterLayout = new QHBoxLayout(filterBox);
    auto *filterCheck = new QCheckBox(QStringLiteral("Filtro Especial"), filterBox);
    connect(filterCheck, &QCheckBox::toggled, filtro, &QWidget::setVisible);
    filterLayout->addWidget(filterCheck);
    bottom->addWidget(filterBox);
    auto *selection = new QGroupBox(QStringLiteral("Opciones Seleccion"), this);
    auto *selectionLayout = new QHBoxLayout(selection);
    simple = new QRadioButton(QStringLiteral("Seleccion simple"), selection);
    multiple = new QRadioButton(QStringLiteral("Seleccion multiple"), selection);
    simple->setChecked(true);
    connect(multiple, &QRadioButton::toggled, this, [this](bool on) {
        // Marks made in one mode are dropped before the other starts. The current row stays, and
        // that is the one single mode applies to.
        personal->clearSelection();
        personal->setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    });
    selectionLayout->addWidget(simple);
    selectionLayout->addWidget(multiple);
    bottom->addWidget(selection);
    side->addLayout(bottom);
    body->addLayout(side, 1);
    layout->addLayout(body, 1);

    statusBar = new QStatusBar(this);
    statusBar->showMessage(QStringLiteral("Programacion de Horarios de Tareos de  Horario de Trabajo por Dias "));
    layout->addWidget(statusBar);
    for (QTableView *grid : {horarios, personal})
        fitColumns(*grid);
    shapeDayGrid(*dias, *m_days);
    shapeDayGrid(*revision, *m_reviewModel);
    // The lists are read before the form shows: one that cannot be read is said, and the
    // form is not shown empty.
    WAITON(QStringLiteral("Cargando..."));
    const auto staff = m_store.staff();
    // After a failed staff read the schedules are not asked for, and the message below names the
    // first read that failed.
    const auto schedules = staff ? m_store.schedules() : std::nullopt;
    WAITOFF();
    if (!staff || !schedules) {
        msgStop(!staff ? QStringLiteral("Error al cargar personal") : QStringLiteral("Error al cargar horarios"));
        endWhileBuilt(*this);
        return;
    }
    m_staff = *staff;
    m_schedules = *schedules;
    openAt(*this, QSize(1300, kReferenceScreen.height()));
}

// A dialog can get further show events, for instance when shown again after being hidden. finicia
// runs for the first one, as it would otherwise reset the period and the typed days. The flag is
// set before the call because finicia can open message boxes, during which events are still
// handled.
void Ttareos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    finicia();
}

// Fills the lists from what the constructor read, sets the default period and gets the work table
// ready. Model rows follow the order of m_staff and m_schedules; selectStaff and fasignar depend
// on that.
void Ttareos::finicia()
{
    m_staffModel->removeRows(0, m_staffModel->rowCount());
    for (int i = 0; i < m_staff.size(); ++i) {
        const ProgrammeStaff &s = m_staff.at(i);
        QList<QStandardItem *> items;
        for (const QString &v : {s.codperson, s.nomperson, s.dniperson, s.gpempresa, s.gpgrupo, s.gpopcional, s.horario}) {
            auto *item = new QStandardItem(v);
            // Every cell of the row carries the index, so it can be read from whichever column an
            // index points to.
            item->setData(i, kRowRole);
            items << item;
        }
        m_staffModel->appendRow(items);
    }
    m_schedulesModel->removeRows(0, m_schedulesModel->rowCount());
    for (const ScheduleTimes &s : std::as_const(m_schedules))
        m_schedulesModel->appendRow({new QStandardItem(s.code), new QStandardItem(s.ing), new QStandardItem(s.ref1),
                                     new QStandardItem(s.ref2), new QStandardItem(s.sal), new QStandardItem(s.horas)});
    fitColumns(*personal);
    fitColumns(*horarios);
    // Without staff there is nothing to programme.
    if (m_staff.isEmpty())
        return;
    personal->selectRow(0);
    const QDate today = QDate::currentDate();
    // Both ends count, so this is 31 days: on 31 March the period runs from 1 to 31 March.
    fechaIni->setDate(today.addDays(-30));
    fechaFin->setDate(today);
    resetGrid();
    // The special times start from the first schedule. Five characters are kept, so "08:00:00" is
    // read as "08:00"; a text that is no time gives an invalid QTime, which the editor ignores.
    if (!m_schedules.isEmpty()) {
        const ScheduleTimes &first = m_schedules.first();
        const QString times[4] = {first.ing, first.ref1, first.ref2, first.sal};
        for (int i = 0; i < 4; ++i)
            especial[i]->setTime(QTime::fromString(times[i].trimmed().left(5), QStringLiteral("hh:mm")));
    }
    // A saved work table is kept if the operator agrees. If he declines, or if it cannot be read,
    // control falls to the rebuild at the end, which replaces it with the period's stored rows.
    if (workTableExists() && msgYesNo(QStringLiteral("Existe un Archivo de Programacion de Horarios "), kKeepTitle)) {
        QString why;
        if (const auto kept = loadWorkTable(&why)) {
            m_work = *kept;
            if (const auto first = m_work.firstDate()) {
                fechaIni->setDate(*first);
                // The period follows the dates in the kept table, cut to kMaxDays days. The first
                // day counts, hence the minus one. A table without dates leaves the default period
                // in place.
                fechaFin->setDate(std::min(*m_work.lastDate(), first->addDays(kMaxDays - 1)));
                resetGrid();
            }
            // Leaving here matters: the rebuild below would overwrite the table just kept.
            return;
        }
        msgStop(QStringLiteral("Error al leer el archivo de programacion: ") + why);
    }
    rebuildWorkTable();
}

// Loads m_work with the store's rows for the period and saves it. If the read fails it returns
// false and leaves both m_work and the saved table as they were. A failed save is reported by
// keepWorkTable and still returns true.
bool Ttareos::rebuildWorkTable()
{
    // The period's rows, read by the system's convention up to the day after the end.
    const auto rows = m_store.period(fechaIni->date(), fechaFin->date().addDays(1));
    if (!rows)
        return false;
    m_work.load(*rows);
    keepWorkTable();
    return true;
}

// Saves the whole of m_work and must follow each change to it that is to outlast the dialog. When
// saving fails the operator is told, and the change stays in memory.
void Ttareos::keepWorkTable()
{
    QString why;
    if (!saveWorkTable(m_work, &why))
        msgStop(QStringLiteral("Error al grabar el archivo de programacion: ") + why);
}

// Starts the grid again with empty days for the dates in the two fields; days typed but not
// applied are lost.
void Ttareos::resetGrid()
{
    m_grid = emptyDays(fechaIni->date(), fechaFin->date());
    showGrid();
}

// Copies m_grid to the table. To be called after every change to m_grid, so that row r of the
// table remains day r of the list, as selectedDays assumes.
void Ttareos::showGrid()
{
    // The same days keep their rows, so the operator's selection stays while he types.
    if (m_days->rowCount() == m_grid.size()) {
        for (int r = 0; r < m_grid.size(); ++r) {
            const QList<QStandardItem *> items = dayItems(m_grid.at(r));
            for (int c = 0; c < items.size(); ++c) {
                m_days->item(r, c)->setText(items.at(c)->text());
                // These items served for their texts alone and no model took them, so they are
                // deleted here.
                delete items.at(c);
            }
        }
        return;
    }
    // Another number of days means new rows, which drops the selection and calls for fitting the
    // columns again.
    m_days->removeRows(0, m_days->rowCount());
    for (const ProgrammeDay &d : std::as_const(m_grid))
        m_days->appendRow(dayItems(d));
    fitColumns(*dias);
}

void Ttareos::showReview()
{
    m_reviewModel->removeRows(0, m_reviewModel->rowCount());
    for (const ProgrammeDay &d : std::as_const(m_review))
        m_reviewModel->appendRow(dayItems(d));
}

// Marks the given days and makes the first of them current. NoUpdate moves the current row without
// touching the marks just set.
void Ttareos::selectDays(const QList<int> &rows)
{
    dias->clearSelection();
    for (int r : rows)
        dias->selectionModel()->select(m_days->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        dias->selectionModel()->setCurrentIndex(m_days->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

// Takes indexes into m_staff and maps them to rows of the sorted and filtered view. The last one
// becomes current.
void Ttareos::selectStaff(const QList<int> &rows)
{
    personal->clearSelection();
    for (int r : rows) {
        const QModelIndex i = m_staffProxy->mapFromSource(m_staffModel->index(r, 0));
        personal->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        personal->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    // Called directly because no signal comes when the current row was already the one asked for.
    fmuestra();
}

// Gives the days to change as ascending indexes into m_grid. With none marked the current row
// stands in, so a key works on the day under the cursor; with no current row either, the list is
// empty and callers do nothing.
QList<int> Ttareos::selectedDays() const
{
    QList<int> out;
    for (int r = 0; r < m_days->rowCount(); ++r)
        if (dias->selectionModel()->isRowSelected(r, QModelIndex()))
            out << r;
    if (out.isEmpty() && dias->currentIndex().isValid())
        out << dias->currentIndex().row();
    return out;
}

// Goes through the rows the view shows, so employees hidden by the filter are left out. The result
// holds indexes into m_staff: if employee 7 is sorted to the top and marked, it gives 7, not 0.
// Unlike selectedDays it does not fall back to the current row.
QList<int> Ttareos::selectedStaff() const
{
    QList<int> out;
    for (int r = 0; r < m_staffProxy->rowCount(); ++r)
        if (personal->selectionModel()->isRowSelected(r, QModelIndex()))
            out << m_staffProxy->mapToSource(m_staffProxy->index(r, 0)).data(kRowRole).toInt();
    return out;
}

// The current row as an index into m_staff, or nothing when no row is current, for example when
// the filter leaves none.
std::optional<int> Ttareos::currentStaff() const
{
    const QModelIndex i = personal->currentIndex();
    if (!i.isValid())
        return std::nullopt;
    return m_staffProxy->mapToSource(i).data(kRowRole).toInt();
}

// Takes printable keys, erase keys and Enter from the three lists before the tables see them. Qt's
// key codes from 0x20 to 0x7e equal the ASCII codes. Returning true keeps the table from searching
// by the typed letter, and Enter from going on to the dialog; arrows, Tab and Escape pass on as
// usual.
bool Ttareos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == dias || watched == horarios || watched == personal)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key >= 0x20 && key <= 0x7e) || key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Return
            || key == Qt::Key_Enter) {
            aTareosKeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Applies the key to the marked days whichever list has the focus, so codes can be typed while
// looking at the schedules. Letters arrive as capitals, since Qt key codes carry no case. Enter
// changes no day and goes on to faplicar.
void Ttareos::aTareosKeyDown(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool erase = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    // eventFilter lets no Control, Shift or Escape through; they are named here for direct
    // callers, so that their codes are not typed as characters.
    const bool ignored = enter || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Escape;
    for (int r : selectedDays()) {
        if (erase)
            eraseKey(m_grid[r]);
        else if (!ignored)
            typeKey(m_grid[r], QChar(key), m_schedules);
    }
    showGrid();
    if (enter)
        faplicar();
}

// Gives the current schedule to the marked days. The schedule list has no proxy and no sorting, so
// its row is also the index in m_schedules. A schedule without hours above zero is refused before
// any day is touched.
void Ttareos::fasignar()
{
    const QModelIndex i = horarios->currentIndex();
    if (!i.isValid() || i.row() >= m_schedules.size())
        return;
    const ScheduleTimes &s = m_schedules.at(i.row());
    if (!hoursAboveZero(s.horas)) {
        msgInfo(QStringLiteral("Horario Incorrecto "), QStringLiteral("Ajuste este Horario "));
        dias->selectRow(0);
        return;
    }
    const QList<int> rows = selectedDays();
    for (int r : rows)
        assign(m_grid[r], s);
    // With a single day the schedule's times are copied to the special fields, where they can be
    // adjusted and applied again with faplicarhor.
    if (rows.size() == 1) {
        const QString times[4] = {s.ing, s.ref1, s.ref2, s.sal};
        for (int t = 0; t < 4; ++t)
            especial[t]->setTime(QTime::fromString(times[t].trimmed().left(5), QStringLiteral("hh:mm")));
    }
    showGrid();
}

// Builds a schedule from the four time fields and gives it to the marked days, under the code
// kTypedTimes instead of one from the list. The hours are worked out just for the check; the
// record passes on with its last field empty.
void Ttareos::faplicarhor()
{
    auto t = [this](int i) { return especial[i]->time().toString(QStringLiteral("hh:mm")); };
    const ScheduleTimes typed{kTypedTimes, t(0), t(1), t(2), t(3), {}};
    if (!hoursAboveZero(hoursOf(typed.ing, typed.ref1, typed.ref2, typed.sal))) {
        msgInfo(QStringLiteral("Horario Incorrecto "), QStringLiteral("Ajuste este Horario "));
        dias->selectRow(0);
        return;
    }
    for (int r : selectedDays())
        assign(m_grid[r], typed);
    showGrid();
}

// Does for the marked days what one press of Backspace does.
void Ttareos::flimpiar()
{
    for (int r : selectedDays())
        eraseKey(m_grid[r]);
    showGrid();
}

// Checks the period before anything changes, then empties the grid. The work table is rebuilt for
// the new dates when a saved one exists and the operator chooses not to keep it; otherwise m_work
// stays as it is.
void Ttareos::ajustafechas()
{
    if (!periodAccepted(fechaIni->date(), fechaFin->date())) {
        msgInfo(QStringLiteral("Ingrese correctamente las fechas"), QStringLiteral("Importante"));
        return;
    }
    resetGrid();
    if (workTableExists() && !msgYesNo(QStringLiteral("Existe Un Archivo de Programacion de Horarios "), kKeepTitle))
        rebuildWorkTable();
}

// Changes m_work in memory. Saving is left to the caller, so that a run over many employees writes
// the file once.
void Ttareos::writeGrid(const QString &codperson)
{
    m_work.apply(codperson, m_grid);
}

// Puts the grid's days into the work table, for the current employee in simple mode or for the
// marked ones in multiple mode. The level is tested here too because Enter in a list arrives
// without the tool bar action.
void Ttareos::faplicar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    progress->setValue(0);
    if (!multiple->isChecked()) {
        const auto at = currentStaff();
        if (!at) {
            msgInfo(QStringLiteral("Debes seleccionar un personal"), QStringLiteral("Aviso"));
        } else if (msgYesNo(QStringLiteral("¿Desea establecer al usuario ") + m_staff.at(*at).nomperson.trimmed()
                                + QStringLiteral(", el tareo seleccionado?"),
                            QStringLiteral(" Confirme para Establecerlos"))) {
            writeGrid(m_staff.at(*at).codperson);
            keepWorkTable();
            msgInfo(QStringLiteral("Proceso finalizado"), QStringLiteral("Aviso"));
        }
    } else {
        // Taken as a list before the loop, so clicks handled by processEvents cannot change who is
        // being processed.
        const QList<int> marked = selectedStaff();
        if (msgYesNo(QStringLiteral("¿Desea establecer los %1 dias de trabajo, a los %2 usuarios ?")
                         .arg(m_grid.size())
                         .arg(marked.size()),
                     QStringLiteral(" Confirme para Establecerlos"))) {
            for (int k = 0; k < marked.size(); ++k) {
                writeGrid(m_staff.at(marked.at(k)).codperson);
                // Percent after each employee: with three marked, 33, 66 and 100. With none marked
                // the loop does not run, so there is no division by zero.
                progress->setValue(int((k + 1) * 100 / marked.size()));
                QApplication::processEvents();
            }
            keepWorkTable();
            msgInfo(QStringLiteral("Proceso finalizado"), QStringLiteral("Aviso"));
        }
    }
    // Reached after a Yes, a No or a missing employee alike: the grid is emptied for the next
    // programme.
    resetGrid();
}

// Double click on an employee: brings his days from m_work into the grid, where they can be
// changed and applied again.
void Ttareos::feditatareo()
{
    const auto at = currentStaff();
    if (!at)
        return;
    m_grid = m_work.programmeOf(m_staff.at(*at).codperson, m_grid);
    showGrid();
}

// Refreshes the review for the current employee, or empties it if there is none. Outside review
// mode it returns at once, so moving through the staff list costs nothing.
void Ttareos::fmuestra()
{
    if (!lrevision)
        return;
    const auto at = currentStaff();
    m_review = at ? m_work.review(m_staff.at(*at).codperson) : QList<ProgrammeDay>{};
    showReview();
}

void Ttareos::setReview(bool on)
{
    // Set first, because fmuestra at the end does its work only when the flag is already on.
    lrevision = on;
    dias->setVisible(!on);
    horariosBox->setVisible(!on);
    revision->setVisible(on);
    fmuestra();
}

// Adds the reviewed days to m_remembered. They stay there when another employee is chosen or
// review mode is left, so that a double click on the day grid can bring them in through ffajustar.
void Ttareos::fcopiar()
{
    m_remembered.append(m_review);
    msgInfo(QStringLiteral("Se ha almacenado en Memoria este Tareo  "), QStringLiteral("Aviso "));
}

void Ttareos::ffajustar()
{
    if (m_remembered.isEmpty())
        return;
    if (msgYesNo(QStringLiteral("Desea Reemplazar esta Grupo de Tareo por el Cargado en Memoria "),
                 QStringLiteral("Copia de Asignacion de Horarios "))) {
        // The whole list is replaced, and showGrid makes new rows if the number of days differs.
        m_grid = m_remembered;
        showGrid();
    }
}

// Two separate questions: the first withdraws the employee from the work table, the second from
// the stored tareos between the two dates. A No to the first still leads to the second. Review
// mode is required, so the operator has the employee's days before him.
void Ttareos::fretirar()
{
    if (globals().NNIVELACCESO <= 3)
        return;
    const QString reviewOnly = QStringLiteral("Solo se puede retirar cuando la opcion de revision esta activada.");
    if (!lrevision) {
        msgInfo(reviewOnly, QStringLiteral("Aviso "));
        return;
    }
    const auto at = currentStaff();
    if (!at)
        return;
    const QString code = m_staff.at(*at).codperson;
    const QString title = QStringLiteral("Confirme para aceptar ");
    if (msgYesNo(QStringLiteral("Desea retirar a esta persona de la Seleccion de Horarios"), title)) {
        m_work.withdraw(code);
        keepWorkTable();
        fmuestra();
    }
    if (!msgYesNo(QStringLiteral("Desea revisar tambien el Archivo Principal de la Seleccion de Horarios"), title))
        return;
    const auto removed = m_store.withdraw(code, fechaIni->date(), fechaFin->date());
    if (!removed) {
        msgStop(reviewOnly, QStringLiteral("Aviso"));
        return;
    }
    // The count is padded to five places, so 12 is shown with three spaces before it. When nothing
    // was removed no message is given.
    if (*removed > 0)
        msgInfo(QStringLiteral("Se Han eliminado ") + QString::number(*removed).rightJustified(5, QLatin1Char(' '))
                    + QStringLiteral(" Registros del Codigo ") + code,
                QStringLiteral("Aviso de proceso "));
}

void Ttareos::fterminapersl()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    // Lets the store report its progress to the form's bar without knowing the widget. It lives
    // for this call and does not own the bar.
    class Bar final : public Progress {
    public:
        explicit Bar(QProgressBar *bar) : m_bar(bar) {}
        // A total of zero becomes 1, since advance divides by it.
        void begin(const QString &, int total) override { m_total = std::max(1, total); m_bar->setValue(0); }
        void advance(int done) override
        {
            // Step 50 of 200 gives 25. The product is taken in 64 bits because a step count above
            // 21474836 times 100 would not fit in an int.
            m_bar->setValue(int(qint64(done) * 100 / m_total));
            QApplication::processEvents();
        }
        void setText(const QString &) override {}
        void end() override {}

    private:
        QProgressBar *m_bar;
        int m_total = 1;
    } bar(progress);
    // The rows come from m_work in memory, not from the saved table.
    const ProgrammeConsolidation c = m_store.consolidate(m_work.rows(), &bar);
    if (c.failed) {
        msgStop(QStringLiteral("Error al Consolidar Tareo"));
        return;
    }
    msgInfo(QStringLiteral("Se agregaron ") + QString::number(c.added).rightJustified(5, QLatin1Char(' '))
                + QStringLiteral(" Se actualizaron ") + QString::number(c.updated).rightJustified(5, QLatin1Char(' '))
                + QStringLiteral(" Registros "),
            QStringLiteral(" Informacion "));
    // Refused rows are told apart from the totals, so a run that partly succeeded shows both
    // messages.
    if (c.refused > 0)
        msgStop(QStringLiteral("No se grabaron ") + QString::number(c.refused) + QStringLiteral(" Registros"));
}

void Ttareos::fimprimir()
{
    if (globals().NNIVELACCESO <= 1)
        return;
    const QDate start = fechaIni->date(), end = fechaFin->date();
    // Asks the store for the listing of the dates in the fields; m_work takes no part in it.
    const auto rows = m_store.listing(start, end);
    if (!rows)
        return;
    if (rows->isEmpty()) {
        msgInfo(QStringLiteral("No hay tareos registrados en ese periodo"));
        return;
    }
    // One reading of the clock serves the date and the time, so they agree even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    globals().CFECHA = now.date().toString(QStringLiteral("dd/MM/yyyy"));
    const reports::ReportContext context = reports::programReportContext();
    const reports::ReportRow *report = reports::findReportByCode(context.ADATAREP, QStringLiteral("MANTA001"));
    reports::ReportRun run;
    run.title = QStringLiteral("Listado de Personal con Tareos Programados");
    QList<QVariantList> matrix;
    for (const QStringList &r : listingMatrix(*rows, start)) {
        QVariantList row;
        for (const QString &v : r)
            row << v;
        matrix << row;
    }
    run.dataSets.append({QString::fromLatin1(reports::kRowDataSet), listingFields(), matrix});
    // Names and values are matched by position: ten fields, ten values in the same order. A field
    // added to one list needs its value at the same place in the other.
    run.dataSets.append({QString::fromLatin1(reports::kHeaderDataSet),
                         {QStringLiteral("figura"), QStringLiteral("titulo1"), QStringLiteral("titulo2"),
                          QStringLiteral("titulo3"), QStringLiteral("fechainicio"), QStringLiteral("fechafin"),
                          QStringLiteral("version"), QStringLiteral("operador"), QStringLiteral("fecha"),
                          QStringLiteral("hora")},
                         {{context.CLOGO, context.CDESTITULO1, context.CDESTITULO2, context.CDESTITULO3,
                           start.toString(QStringLiteral("dd/MM/yyyy")), end.toString(QStringLiteral("dd/MM/yyyy")),
                           context.CVERSION, context.COPERADOR, globals().CFECHA,
                           now.time().toString(QStringLiteral("hh:mm:ss"))}}});
    QStringList dayFields;
    QVariantList headings;
    // The day columns are named by position, "1" up to kMaxDays, and take the headings in order
    // from the start date.
    for (int i = 1; i <= kMaxDays; ++i)
        dayFields << QString::number(i);
    for (const QString &h : listingDayHeadings(start))
        headings << h;
    run.dataSets.append({QStringLiteral("oDataSet1"), dayFields, {headings}});
    reports::ReportPrinter(context, this).run(report, run, QStringLiteral("Error al Listar Tareos"), QStringLiteral("Importante"));
}

void Ttareos::mAyuda()
{
    if (help())
        help()->show(kHelpTopic, QStringLiteral("Ayuda Tareos Programacion"), this);
}

void Ttareos::mSalir()
{
    close();
}

// Closing, Escape and reject() on the open dialog end here, so the connection is released by
// whichever way the operator leaves.
void Ttareos::done(int result)
{
    oSqltareo.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
