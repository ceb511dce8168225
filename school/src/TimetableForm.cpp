/*
 * Loads periods, catalogues and staff through m_store and shows one teacher's week as slot texts
 * in a grid model. A derived form calls build and then mCargaInicial; from there a selected staff
 * row sets m_teacher, and loadGrid reads that teacher's days for the chosen period and draws them
 * with showDay. The grid texts are the working copy: daySlots parses them back, and the totals and
 * the slot detail are worked out from them. The review check box swaps the week for a coloured
 * list of days and turns the two date fields into the range of that list.
 */
#include "TimetableForm.h"

#include "FormClosing.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/WaitWindow.h"
#include "log/StepFailure.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace velmor::school {

// Both sides go through codeKey and the first matching row wins. An empty code and an unknown code
// both give an empty text, so the caller cannot tell them apart.
QString describe(const QList<CodeRow> &catalogue, const QString &code)
{
    const QString wanted = codeKey(code);
    if (wanted.isEmpty())
        return QString();
    for (const CodeRow &r : catalogue)
        if (codeKey(r.code) == wanted)
            return r.description;
    return QString();
}

// The result points into the given catalogue, so it holds only while that list is left unchanged;
// nullptr means no match. Rows are tried in order, each by code and then by description, so an
// earlier row matching by description wins over a later one matching by code.
const CodeRow *matchCatalogue(const QList<CodeRow> &catalogue, const QString &typed)
{
    const QString wanted = typed.trimmed();
    // Without this an empty field would match a row whose description is blank.
    if (wanted.isEmpty())
        return nullptr;
    for (const CodeRow &r : catalogue)
        if (sameCode(r.code, wanted)
            || r.description.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

namespace {

// Left and Right keep the selection inside the slot columns.
class SlotKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *view = static_cast<QTableView *>(watched->parent());
            const int key = static_cast<QKeyEvent *>(event)->key();
            const int column = view->currentIndex().column();
            if ((key == Qt::Key_Left && column <= kFirstSlotColumn) || (key == Qt::Key_Right && column >= kTotalColumn - 1))
                return true;
        }
        return false;
    }
};

// Enabled is the only flag set, so the cell looks normal but can be neither selected nor edited.
// The weekday, "Ing Sal" and total cells use it.
QStandardItem *fixedItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

// No controls exist yet, and the pointers stay null until the derived constructor calls build.
// Loading is left to that constructor too, because a virtual call made from here would not reach
// the overrides of the derived form.
TimetableForm::TimetableForm(QWidget *owner) : QDialog(owner) {}

void TimetableForm::build()
{
    applyFormBackground(this);
    auto *root = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    root->addWidget(m_toolBar);
    auto *layout = new QHBoxLayout;
    root->addLayout(layout, 1);
    auto *left = new QVBoxLayout;

    auto *periodBox = new QGroupBox(QStringLiteral("Periodo"), this);
    auto *periodForm = new QFormLayout(periodBox);
    m_periodos = new QComboBox(periodBox);
    m_inicio = new QDateEdit(periodBox);
    m_final = new QDateEdit(periodBox);
    for (QDateEdit *d : {m_inicio, m_final}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        // The dates follow the chosen period and are only open to the user while the review is on,
        // see mOCRevisionMarcas.
        d->setEnabled(false);
    }
    periodForm->addRow(m_periodos);
    periodForm->addRow(QStringLiteral("Fecha Inicio"), m_inicio);
    periodForm->addRow(QStringLiteral("Fecha Final"), m_final);
    periodForm->addRow(new QCheckBox(QStringLiteral("Periodo Lectivo"), periodBox));
    left->addWidget(periodBox);
    // activated is sent for a choice by the user only, so code that fills or moves the combo has
    // to call mSelectPeriodo itself.
    connect(m_periodos, &QComboBox::activated, this, &TimetableForm::mSelectPeriodo);
    // Outside the review the same fields just show the period's dates, and changing them must not
    // read any days.
    connect(m_inicio, &QDateEdit::dateChanged, this, [this] { if (m_revision->isChecked()) fillReviewList(); });
    connect(m_final, &QDateEdit::dateChanged, this, [this] { if (m_revision->isChecked()) fillReviewList(); });

    auto *filterBox = new QGroupBox(QStringLiteral("Filtrado"), this);
    auto *filterLayout = new QVBoxLayout(filterBox);
    auto *filterSwitch = new QCheckBox(QStringLiteral("Filtrado Especial"), filterBox);
    filterLayout->addWidget(filterSwitch);
    left->addWidget(filterBox);
    auto *marksBox = new QGroupBox(QStringLiteral("Marcas"), this);
    auto *marksLayout = new QVBoxLayout(marksBox);
    m_revision = new QCheckBox(QStringLiteral("Revision Marcas"), marksBox);
    marksLayout->addWidget(m_revision);
    left->addWidget(marksBox);
    connect(m_revision, &QCheckBox::toggled, this, &TimetableForm::mOCRevisionMarcas);

    auto *staffBox = new QGroupBox(QStringLiteral("Listado de Personal"), this);
    auto *staffLayout = new QVBoxLayout(staffBox);
    m_staffFilter = new QLineEdit(staffBox);
    m_staffFilter->hide();
    m_staff = new QStandardItemModel(0, 6, this);
    m_staff->setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Nombre "), QStringLiteral("DNI"),
                                        QStringLiteral("Local"), QStringLiteral("Grupo"), QStringLiteral("Opcion")});
    m_staffProxy = new QSortFilterProxyModel(this);
    m_staffProxy->setSourceModel(m_staff);
    // Column -1 makes the filter look in all columns, so a name, a code or a DNI can be typed.
    m_staffProxy->setFilterKeyColumn(-1);
    m_staffProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_staffView = new QTableView(staffBox);
    m_staffView->setModel(m_staffProxy);
    m_staffView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_staffView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_staffView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_staffView->verticalHeader()->hide();
    staffLayout->addWidget(m_staffFilter);
    staffLayout->addWidget(m_staffView);
    left->addWidget(staffBox, 1);
    // Switching the filter off also clears its text; otherwise rows would stay hidden by a field
    // that is no longer visible.
    connect(filterSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_staffFilter->setVisible(on);
        if (!on)
            m_staffFilter->clear();
    });
    connect(m_staffFilter, &QLineEdit::textChanged, m_staffProxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_staffView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The view counts filtered rows, while m_staffRows is indexed by source row, so
                // the index is mapped back first. With a filter on, the first visible row may be
                // source row 7.
                if (current.isValid())
                    mSelectArrayPersonal(m_staffProxy->mapToSource(current).row());
            });
    layout->addLayout(left, 2);

    m_panels = new QVBoxLayout;
    m_gridPanel = new QGroupBox(QStringLiteral("Revision de Horarios"), this);
    auto *gridLayout = new QVBoxLayout(m_gridPanel);
    auto *who = new QFormLayout;
    m_nombre = new QLabel(m_gridPanel);
    m_codigo = new QLabel(m_gridPanel);
    m_dni = new QLabel(m_gridPanel);
    who->addRow(QStringLiteral("Nombre  :"), m_nombre);
    who->addRow(QStringLiteral("Codigo   :"), m_codigo);
    who->addRow(QStringLiteral("Dni    :"), m_dni);
    gridLayout->addLayout(who);
    // The total is the last column, so the column count is its index plus one: with eight slots
    // kTotalColumn is 10 and there are 11 columns.
    m_grid = new QStandardItemModel(kWeekdays, kTotalColumn + 1, this);
    QStringList heads = {QStringLiteral("Dia"), QStringLiteral("Ing Sal")};
    for (int n = 1; n <= kSlots; ++n)
        heads.append(QStringLiteral("h%1").arg(n));
    heads.append(QStringLiteral("Tot"));
    m_grid->setHorizontalHeaderLabels(heads);
    m_gridView = new QTableView(m_gridPanel);
    m_gridView->setModel(m_grid);
    m_gridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gridView->verticalHeader()->hide();
    m_gridView->installEventFilter(new SlotKeys(m_gridView));
    for (int c = kFirstSlotColumn; c < kTotalColumn; ++c)
        m_gridView->setColumnWidth(c, 150);
    gridLayout->addWidget(m_gridView);
    // Puts an item into each cell before anything reads the grid. daySlots and refreshTotal use
    // the items without a null check and depend on this.
    for (int d = 0; d < kWeekdays; ++d)
        showDay(d, {});
    // Follows the keyboard as well as the mouse. The call is virtual, so a derived form can react
    // when the current cell changes.
    connect(m_gridView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    mOCLectivoDetalle(current.row(), current.column());
            });
    m_panels->addWidget(m_gridPanel, 2);

    m_detailPanel = new QGroupBox(QStringLiteral("Detalle de Curso y Horario"), this);
    auto *detailForm = new QFormLayout(m_detailPanel);
    // The order is the one in which mOCLectivoDetalle fills m_detail; change both together.
    const char *captions[5] = {"Materia    :", "Escuela    :", "Ciclo    :", "Seccion :", "Nro Horas :"};
    for (int i = 0; i < 5; ++i) {
        m_detail[i] = new QLabel(m_detailPanel);
        detailForm->addRow(QString::fromLatin1(captions[i]), m_detail[i]);
    }
    m_panels->addWidget(m_detailPanel);

    m_reviewPanel = new QGroupBox(QStringLiteral("Revision Rapida de Marcaciones"), this);
    auto *reviewLayout = new QVBoxLayout(m_reviewPanel);
    m_review = new QStandardItemModel(0, 11, this);
    m_review->setHorizontalHeaderLabels({QStringLiteral("Dia"), QString(), QStringLiteral("IN"), QStringLiteral("Sal"),
                                         QStringLiteral("IN"), QStringLiteral("Sal"), QStringLiteral("IN"),
                                         QStringLiteral("Sal"), QStringLiteral("Ing"), QStringLiteral("Sal"),
                                         QStringLiteral("Observ.")});
    auto *reviewView = new QTableView(m_reviewPanel);
    reviewView->setModel(m_review);
    reviewView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reviewView->verticalHeader()->hide();
    reviewLayout->addWidget(reviewView);
    m_reviewPanel->hide();
    // The panels now stand as grid 0, detail 1 and review 2. A derived form that inserts a panel
    // by position relies on this order.
    m_panels->addWidget(m_reviewPanel, 3);
    layout->addLayout(m_panels, 5);
    resize(1280, 720);
}

// The text must match exactly, including the blanks around captions such as " Editar ". Gives
// nullptr when there is no such item.
QAction *TimetableForm::toolAction(const QString &text) const
{
    for (QAction *a : m_toolBar->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The order matters: loading the staff selects the first teacher, which at once reads the week
// with the dates of the chosen period and describes slots from the catalogues.
void TimetableForm::mCargaInicial()
{
    if (!mCargaCboPeriodo())
        return;
    if (!loadCatalogues())
        return;
    showPanels(false);
    mCargaArrayPersonal();
}

// Combo entries are added in the order of m_periods, so the combo index is also the index into
// that list. Returns false only when the read failed; having no periods is a valid state.
bool TimetableForm::mCargaCboPeriodo()
{
    bool ok = false;
    m_periods = m_store.periods(&ok);
    if (!ok) {
        fail(QStringLiteral("Error al Cargar Periodo"));
        return false;
    }
    m_periodos->clear();
    if (m_periods.isEmpty()) {
        // This entry has no row behind it: m_periods is empty, so periodo() gives nullptr although
        // the combo index is 0.
        m_periodos->addItem(QStringLiteral("[INGRESE UN PERIODO]"));
        return true;
    }
    for (const PeriodRow &p : m_periods)
        m_periodos->addItem(p.cdperio);
    // Filling the combo sends no activated signal, so the first period's dates are fetched
    // explicitly.
    mSelectPeriodo(0);
    return true;
}

bool TimetableForm::loadCatalogues()
{
    // One flag for each read, so that a later success cannot hide an earlier failure. All four
    // reads are made even if the first one fails.
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    aciclo = m_store.catalogueByDescription(CatalogueKind::Ciclo, &ok1);
    aEscuela = m_store.catalogueByDescription(CatalogueKind::Escuela, &ok2);
    aMateria = m_store.catalogueByDescription(CatalogueKind::Materia, &ok3);
    aSeccion = m_store.catalogueByDescription(CatalogueKind::Seccion, &ok4);
    return ok1 && ok2 && ok3 && ok4;
}

// The pointer leads into m_periods and must not be kept across a reload of the periods.
const PeriodRow *TimetableForm::periodo() const
{
    const int i = m_periodos->currentIndex();
    return i >= 0 && i < m_periods.size() ? &m_periods.at(i) : nullptr;
}

// Gives nullptr while m_teacher is -1 or beyond the list. The pointer leads into m_staffRows and
// is lost when the staff is read again.
const StaffRow *TimetableForm::teacher() const
{
    return m_teacher >= 0 && m_teacher < m_staffRows.size() ? &m_staffRows.at(m_teacher) : nullptr;
}

void TimetableForm::mSelectPeriodo(int index)
{
    if (index < 0 || index >= m_periods.size())
        return;
    // The chosen period's dates as stored now; a read that fails says so and the form stays
    // open with the dates it showed.
    StepFailure step;
    bool read = false;
    const std::optional<PeriodRow> stored = m_store.period(m_periods.at(index).cdperio, &read);
    if (!read) {
        step.report(QStringLiteral("Error al Cargar las fechas del Periodo"), oSqlopciones.lastErrorText());
        return;
    }
    // A reference, so the dates just read replace those in m_periods and later calls of periodo()
    // see them.
    PeriodRow &p = m_periods[index];
    if (stored) {
        p.finicio = stored->finicio;
        p.ffinal = stored->ffinal;
    }
    // Covers a period that is no longer stored as well as one with a missing date. The date fields
    // keep what they showed.
    if (!stored || !p.finicio.isValid() || !p.ffinal.isValid()) {
        msgInfo(QStringLiteral("No se Encontraron fechas para este Periodo"));
        return;
    }
    // During the review the fields hold the review's own range, which the period's dates must not
    // overwrite.
    if (m_revision && m_revision->isChecked())
        return;
    m_inicio->setDate(p.finicio);
    m_final->setDate(p.ffinal);
}

// Returns false only when the read failed, after fail has been called; an empty staff list gives a
// message and counts as loaded.
bool TimetableForm::mCargaArrayPersonal()
{
    bool ok = false;
    m_staffRows = m_store.staff(&ok);
    if (!ok) {
        fail(QStringLiteral("Error al Cargar Personal"));
        return false;
    }
    m_staff->removeRows(0, m_staff->rowCount());
    for (const StaffRow &s : m_staffRows)
        m_staff->appendRow({new QStandardItem(s.codigo), new QStandardItem(s.nombre), new QStandardItem(s.dni),
                            new QStandardItem(s.empresa), new QStandardItem(s.grupo), new QStandardItem(s.opcion)});
    if (m_staffRows.isEmpty()) {
        msgInfo(QStringLiteral("No Hay Datos de Personal a su Cargo "), QStringLiteral("Agregue Uno "));
        return true;
    }
    // Normally this already selects teacher 0 through currentRowChanged. The check below covers
    // the case where no signal came, for instance because the filter hides that row, and avoids
    // reading the week twice on a first load.
    m_staffView->setCurrentIndex(m_staffProxy->mapFromSource(m_staff->index(0, 0)));
    if (m_teacher != 0)
        mSelectArrayPersonal(0);
    return true;
}

// The row is an index into m_staffRows, not a row of the filtered view; one out of range is
// ignored. m_teacher has to be set first, since loadGrid and fillReviewList take the teacher from
// it.
void TimetableForm::mSelectArrayPersonal(int row)
{
    if (row < 0 || row >= m_staffRows.size())
        return;
    m_teacher = row;
    loadGrid();
    if (m_revision->isChecked())
        fillReviewList();
}

// Draws one weekday from scratch, total included. It changes the grid only; storing the day is a
// separate step for the caller.
void TimetableForm::showDay(int row, const DaySlots &lessonSlots)
{
    m_grid->setItem(row, 0, fixedItem(weekdays().at(row)));
    m_grid->setItem(row, 1, fixedItem(QStringLiteral("Ing Sal")));
    for (int n = 0; n < kSlots; ++n)
        m_grid->setItem(row, kFirstSlotColumn + n, new QStandardItem(slotText(lessonSlots[n])));
    m_grid->setItem(row, kTotalColumn, fixedItem(dayTotal(lessonSlots)));
}

// To be called after a slot text was changed directly, since setText on a slot cell leaves the
// total as it was.
void TimetableForm::refreshTotal(int row)
{
    m_grid->item(row, kTotalColumn)->setText(dayTotal(daySlots(row)));
}

// Parses the slot texts of the row, so whatever stands in the cells, even an edit not yet saved,
// is what the caller gets.
DaySlots TimetableForm::daySlots(int row) const
{
    DaySlots out{};
    for (int n = 0; n < kSlots; ++n)
        out[n] = parseSlot(m_grid->item(row, kFirstSlotColumn + n)->text());
    return out;
}

// Without a teacher nothing changes. Without a period nothing is read and the seven weekdays are
// drawn empty.
void TimetableForm::loadGrid()
{
    const StaffRow *t = teacher();
    if (!t)
        return;
    // Passing the check box state keeps the review open when the user moves to another teacher.
    showPanels(m_revision->isChecked());
    m_nombre->setText(t->nombre);
    m_codigo->setText(t->codigo);
    m_dni->setText(t->dni);
    const PeriodRow *p = periodo();
    QList<StoredDay> stored;
    if (p) {
        bool ok = false;
        stored = m_store.teachingDays(t->codigo, p->finicio, p->ffinal, &ok);
        if (!ok) {
            msgStop(QStringLiteral("Error en 1"), QStringLiteral("Errora"));
            // After a failed read the week is drawn empty, so the lessons of the teacher shown
            // before do not remain under the new name.
            stored.clear();
        }
    }
    const auto week = weekFromStored(stored);
    for (int d = 0; d < kWeekdays; ++d)
        showDay(d, week[d]);
}

// A cell outside the slot columns is treated like an empty slot, so all five labels are cleared. A
// code missing from its catalogue leaves its label blank.
void TimetableForm::mOCLectivoDetalle(int row, int column)
{
    const Slot s = isSlotColumn(column) ? parseSlot(m_grid->item(row, column)->text()) : Slot{};
    const bool empty = s.isEmpty();
    m_detail[0]->setText(empty ? QString() : describe(aMateria, s.materia));
    m_detail[1]->setText(empty ? QString() : describe(aEscuela, s.escuela));
    m_detail[2]->setText(empty ? QString() : describe(aciclo, s.ciclo));
    m_detail[3]->setText(empty ? QString() : describe(aSeccion, s.seccion));
    m_detail[4]->setText(empty ? QString() : slotDuration(s));
}

void TimetableForm::showPanels(bool review)
{
    m_gridPanel->setVisible(!review);
    m_detailPanel->setVisible(!review);
    m_reviewPanel->setVisible(review);
}

// Runs on the check box's toggled signal, so m_revision already has its new state when the dates
// below are set.
void TimetableForm::mOCRevisionMarcas(bool on)
{
    showPanels(on);
    m_periodos->setEnabled(!on);
    m_inicio->setEnabled(on);
    m_final->setEnabled(on);
    if (on) {
        const QDate today = QDate::currentDate();
        // On 31 March the range starts on 1 March. A changed date fires dateChanged, which fills
        // the list by itself.
        m_inicio->setDate(today.addDays(-30));
        m_final->setDate(today);
        // Still needed after the two setDate calls: a date that was already the wanted one sends
        // no signal, and then nothing would have filled the list.
        fillReviewList();
    } else if (const PeriodRow *p = periodo()) {
        // The check box is already off here, so putting the period's dates back does not start a
        // review read.
        m_inicio->setDate(p->finicio);
        m_final->setDate(p->ffinal);
    }
}

QDate TimetableForm::rangeStart() const
{
    return m_inicio->date();
}

QDate TimetableForm::rangeEnd() const
{
    return m_final->date();
}

void TimetableForm::fillReviewList()
{
    // Cleared before the checks, so that leaving early shows an empty list and not the days of
    // another teacher. A form that does not set m_fillsReview always ends up with an empty one.
    m_reviewDays.clear();
    m_review->removeRows(0, m_review->rowCount());
    const StaffRow *t = teacher();
    if (!t || !m_fillsReview)
        return;
    bool ok = false;
    m_reviewDays = m_store.reviewDays(t->codigo, rangeStart(), rangeEnd(), &ok);
    const QColor text = palette().color(QPalette::WindowText);
    for (const ReviewDay &d : m_reviewDays) {
        // Items are added in the order of the headings: weekday, day of the month, the marks under
        // the three IN/Sal pairs, the first ing and sal, and the remark. The 11 headings leave
        // room for six marks.
        QList<QStandardItem *> items{new QStandardItem(d.dia), new QStandardItem(QString::number(d.fecha.day()))};
        for (const QString &m : d.marks)
            items.append(new QStandardItem(m));
        items.append(new QStandardItem(d.ing[0]));
        items.append(new QStandardItem(d.sal[0]));
        items.append(new QStandardItem(d.observaci));
        const QString obs = d.observaci.trimmed().toUpper();
        // Decided by the start of the remark in capitals: "Descanso" becomes "DESCANSO" and is
        // blue, "falta" is red, other text is dark green. An empty remark keeps the palette's text
        // colour.
        const QColor colour = obs.isEmpty()              ? text
                              : obs.startsWith(QLatin1String("DESC")) ? QColor(Qt::blue)
                              : obs.startsWith(QLatin1String("FALT")) ? QColor(Qt::red)
                                                                      : QColor(Qt::darkGreen);
        for (QStandardItem *i : items)
            i->setForeground(colour);
        m_review->appendRow(items);
    }
}

// An empty text skips the message. m_closing is set before endAfterFailure so that closing()
// already tells the truth during that call. Callers should return straight after this and not go
// on with the form.
void TimetableForm::fail(const QString &text, const QString &title)
{
    if (!text.isEmpty())
        msgStop(text, title);
    m_closing = true;
    endAfterFailure(this);
}

// Accepting, rejecting and closing the window all pass through here in QDialog, which makes it the
// one place for mDesconectar.
void TimetableForm::done(int result)
{
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor::school
