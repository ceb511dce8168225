/*
 * Manages leave of whole days: it lists an employee's leave days, groups neighbouring ones into
 * blocks, and adds, changes or cancels a block. Selecting an employee runs mMostrar, which fills
 * m_days and m_dayAuthorisers; both share their index with the rows of m_list. Selecting a row
 * sets m_selectedBlock, the set of dates that Editar and Anular work on. cAccion says whether the
 * open entry is a new permission or a change, and mGuardar does nothing while it is empty. Saving
 * checks the new dates against the store before LeaveWriter writes them.
 */
#include "TPermisito.h"

#include "LeaveChecks.h"
#include "LeaveFormParts.h"
#include "LeaveWriter.h"
#include "StaffList.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "dialogs/TEdit.h"
#include "dialogs/TFrmBusquedas.h"
#include "dialogs/WaitWindow.h"
#include "log/StepFailure.h"
#include "time/Calendar.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "worktables/RowFields.h"
#include "worktables/CodeKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Permisos y Licencia por Dia");
const QString kDateText = QStringLiteral("dd/MM/yyyy");
const QString kChooseConcept = QStringLiteral("[seleccione concepto]");

QDateEdit *dateField(QWidget *owner)
{
    auto *d = new QDateEdit(owner);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Asks whether a new permission that follows an existing one extends it or stands alone. When
// message boxes are not in force the question goes through the message service, which answers yes
// or no, so Cancelar cannot come back on that path.
Continuation askWithButtons(QWidget *owner, const QString &text)
{
    if (!boxesInForce())
        return messages().ask(QStringLiteral("Confirmacion de permiso"), text) ? Continuation::Ampliar
                                                                               : Continuation::Nuevo;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmacion de permiso"), text, QMessageBox::NoButton,
                    owner);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton *ampliar = box.addButton(QStringLiteral("Ampliar"), QMessageBox::YesRole);
    QPushButton *nuevo = box.addButton(QStringLiteral("Nuevo"), QMessageBox::NoRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // The guard has to live until exec returns, so it is declared before the call and ends with
    // the function.
    const OverlayAside aside;
    box.exec();
    if (box.clickedButton() == ampliar)
        return Continuation::Ampliar;
    if (box.clickedButton() == nuevo)
        return Continuation::Nuevo;
    // Closing the box with Escape or the title bar counts as Cancelar too.
    return Continuation::Cancelar;
}

// The search dialog takes its table and hands back its result through globals. CBUSQUEDAS is
// cleared first so that a code left from an earlier search cannot be taken for a new choice.
QString lookupEmployee(QWidget *owner)
{
    globals().CTTABLA = QStringLiteral("PERSONAL");
    globals().CBUSQUEDAS.clear();
    TFrmBusquedas dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Busqueda de personal"));
    dialog.exec();
    return codeText(globals().CBUSQUEDAS);
}
} // namespace

TPermisito::TPermisito(QWidget *owner) : QDialog(owner), oSqlopciones(this)
{
    setObjectName(QStringLiteral("TPermisito"));
    setWindowTitle(QStringLiteral("Permiso por Dìas"));
    // The two dialogs are held as replaceable functions, so a caller can supply its own answers.
    // mGuardar calls the first and moeAutorizado the second.
    mMessageBox = [this](const QString &text) { return askWithButtons(this, text); };
    lookup = [this] { return lookupEmployee(this); };
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    layout->setMenuBar(toolBar);
    const int level = globals().NNIVELACCESO;
    // The buttons follow the access level at the time the form is built, and the slots check it
    // again. Level 3 may add and edit; Anular needs level 4 or more.
    auto tool = [&](const QString &text, auto slot, bool allowed) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setEnabled(allowed);
        m_tools.append(a);
    };
    tool(QStringLiteral("Agregar"), &TPermisito::mNuevoPermiso, level > 2);
    tool(QStringLiteral(" Editar "), &TPermisito::mEditarPermiso, level > 2);
    tool(QStringLiteral(" Anular "), &TPermisito::mEliminarPermiso, level > 3);
    tool(QStringLiteral(" Consolidar "), [] { msgInfo(QStringLiteral("consolidar")); }, true);
    tool(QStringLiteral(" Salir "), &TPermisito::mSalirFrmPermiso, true);
    if (helpAvailable(kHelpTopic))
        tool(QStringLiteral(" Ayuda "), [this] { help()->show(kHelpTopic, kHelpTopic, this); }, true);

    auto *top = new QHBoxLayout;
    auto *filterBox = new QGroupBox(QStringLiteral("Filtro"), this);
    auto *filterRow = new QHBoxLayout(filterBox);
    m_order = new QLabel(QStringLiteral("Ordenado por:"), filterBox);
    m_filter = new QCheckBox(QStringLiteral("Activar Filtro"), filterBox);
    filterRow->addWidget(m_order);
    filterRow->addWidget(m_filter);
    auto *datesBox = new QGroupBox(QStringLiteral("Fechas "), this);
    auto *datesRow = new QHBoxLayout(datesBox);
    m_rangeStart = dateField(datesBox);
    m_rangeEnd = dateField(datesBox);
    datesRow->addWidget(new QLabel(QStringLiteral("Fecha Inicio"), datesBox));
    datesRow->addWidget(m_rangeStart);
    datesRow->addWidget(new QLabel(QStringLiteral("Fecha Fin"), datesBox));
    datesRow->addWidget(m_rangeEnd);
    datesRow->addWidget(new QCheckBox(QStringLiteral("Revision"), datesBox));
    top->addWidget(filterBox);
    top->addWidget(datesBox);
    layout->addLayout(top);

    auto *body = new QHBoxLayout;
    m_staff = new StaffList({QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("DNI"),
                             QStringLiteral("LOCAL"), QStringLiteral("GRUPO"), QStringLiteral("OPCION")},
                            [](const StaffRow &s) {
                                return QStringList{s.code, s.name, s.dni, s.company, s.group, s.option};
                            },
                            this);
    connect(m_filter, &QCheckBox::toggled, m_staff, &StaffList::showFilter);
    connect(m_staff, &StaffList::currentChanged, this, &TPermisito::mMostrar);
    // Changes just the caption that names the order. The sixth column has no text in kOrders, so a
    // click on it leaves the caption alone; the bound of 5 has to follow the length of that array.
    connect(m_staff->view()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        static const char *const kOrders[] = {"Ordenado por Codigo ", "Ordenado por Nombre", "Ordenado por Dni ",
                                              "Ordenado por Local ", "Ordenado por Grupo "};
        if (column >= 0 && column < 5)
            m_order->setText(QString::fromLatin1(kOrders[column]));
    });
    body->addWidget(m_staff, 3);

    auto *panels = new QVBoxLayout;
    auto *detail = new QGroupBox(QStringLiteral("Detalle de Permisos"), this);
    auto *detailLayout = new QVBoxLayout(detail);
    m_list = new TextGrid({QStringLiteral("Dia"), QStringLiteral("Fecha"), QStringLiteral("Descripcion")}, detail);
    connect(m_list, &TextGrid::currentChanged, this, &TPermisito::mSelectArrayPermisos);
    m_total = new QLineEdit(detail);
    m_total->setReadOnly(true);
    auto *totalRow = new QFormLayout;
    totalRow->addRow(QStringLiteral("Total de Dias Permisos"), m_total);
    detailLayout->addWidget(m_list);
    detailLayout->addLayout(totalRow);
    detailLayout->addWidget(new QLabel(QStringLiteral("<a href=\"#\">Ver permisos totales</a>"), detail));

    m_dataPanel = new QGroupBox(QStringLiteral("Datos"), this);
    auto *data = new QFormLayout(m_dataPanel);
    m_concept = new QComboBox(m_dataPanel);
    m_start = dateField(m_dataPanel);
    m_end = dateField(m_dataPanel);
    m_disable = new QCheckBox(QStringLiteral("Desactivar"), m_dataPanel);
    // This affects whether the two dates can be edited. mGuardar reads their values either way.
    connect(m_disable, &QCheckBox::toggled, this, [this](bool on) {
        m_start->setEnabled(!on);
        m_end->setEnabled(!on);
    });
    auto *extraRow = new QHBoxLayout;
    m_extraDate = dateField(m_dataPanel);
    auto *arrow = new QPushButton(QStringLiteral("->"), m_dataPanel);
    connect(arrow, &QPushButton::clicked, this, &TPermisito::addExtraDate);
    m_extraDates = new QLineEdit(m_dataPanel);
    extraRow->addWidget(m_extraDate);
    extraRow->addWidget(arrow);
    extraRow->addWidget(m_extraDates, 1);
    // The program-wide edit: Enter moves on, and leaving the field checks it, also when
    // nothing was typed into it.
    m_authoriser = new TEdit(m_dataPanel);
    m_authoriser->setMaxLength(40);
    m_authoriser->installEventFilter(this);
    m_guardar = new QPushButton(QStringLiteral("Guardar"), m_dataPanel);
    connect(m_guardar, &QPushButton::clicked, this, &TPermisito::mGuardar);
    // The buddy links a caption with its field, and eventFilter uses it to move the focus. The
    // captions are kept in m_labels because setEntry also changes their colour.
    auto label = [&](const QString &text, QWidget *field) {
        auto *l = new QLabel(text, m_dataPanel);
        l->setBuddy(field);
        l->installEventFilter(this); // a click on the caption moves to its field
        m_labels.append(l);
        return l;
    };
    data->addRow(label(QStringLiteral("Concepto"), m_concept), m_concept);
    data->addRow(label(QStringLiteral("Fecha Inicio"), m_start), m_start);
    data->addRow(label(QStringLiteral("Fecha fin"), m_end), m_end);
    data->addRow(m_disable);
    data->addRow(QStringLiteral("Fechas adicionales"), extraRow);
    data->addRow(label(QStringLiteral("Autorizado por"), m_authoriser), m_authoriser);
    data->addRow(m_guardar);
    panels->addWidget(detail, 1);
    panels->addWidget(m_dataPanel);
    body->addLayout(panels, 2);
    layout->addLayout(body, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Mantenimiento de permisos por dia"));
    layout->addWidget(status);
    resize(1100, 640);

    // mCargar: the range is the current month.
    const QDate today = QDate::currentDate();
    m_rangeStart->setDate(QDate(today.year(), today.month(), 1));
    m_rangeEnd->setDate(EOM(today));
    setEntry(false);
    m_dataPanel->hide();

    // Both reads finish before the wait window is taken down, and the messages come after that, so
    // no message box opens while the wait window is up.
    WAITON(QStringLiteral("Cargando personal"));
    const auto staff = m_store.visibleStaff();
    const auto concepts = m_store.concepts();
    WAITOFF();
    if (!staff) {
        msgStop(QStringLiteral("Error al cargar personal "));
        endWhileBuilt(*this);
        return;
    }
    if (!concepts) {
        msgStop(QStringLiteral("Error al cargar conceptos"));
        endWhileBuilt(*this);
        return;
    }
    if (concepts->isEmpty()) {
        msgInfo(QStringLiteral("No existen conceptos , agrege los conceptos"));
        endWhileBuilt(*this);
        return;
    }
    // Must be set before mMostrar runs, which takes the descriptions of the days from this list.
    aConceptos = *concepts;
    // Unlike a failed read or a missing concept list, an empty staff list leaves the form open,
    // with no employee loaded.
    if (staff->isEmpty()) {
        msgInfo(QStringLiteral("No Hay Datos de Personal a su Cargo "));
        return;
    }
    m_staff->setRows(*staff);
    m_staff->selectFirst();
    // Called directly so that the first employee is loaded even if selectFirst raises no signal.
    mMostrar();
}

TPermisito::~TPermisito()
{
    detachChildren(this);
}

QAction *TPermisito::toolAction(const QString &text) const
{
    return actionWithText(m_tools, text);
}

bool TPermisito::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_authoriser && event->type() == QEvent::FocusOut && m_authoriser->isEnabled() && !m_checking) {
        // Switching to another window or opening a menu does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // moeAutorizado can open a message box and a search dialog, which move the focus
            // themselves. The flag keeps such a focus change from starting a second check inside
            // the first.
            m_checking = true;
            moeAutorizado();
            m_checking = false;
        }
    }
    if (event->type() == QEvent::MouseButtonPress)
        if (auto *label = qobject_cast<QLabel *>(watched); label && m_labels.contains(label) && label->buddy())
            label->buddy()->setFocus();
    return QDialog::eventFilter(watched, event);
}

// Covers adding and editing. Cancelling has its own, higher limit in mEliminarPermiso.
bool TPermisito::mayEdit() const
{
    return globals().NNIVELACCESO > 2;
}

void TPermisito::setEntry(bool open)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_concept, m_start, m_end, m_disable, m_authoriser, m_guardar,
                                                       m_extraDate, m_extraDates})
        w->setEnabled(open);
    for (QLabel *l : m_labels)
        l->setStyleSheet(open ? QStringLiteral("color: black") : QStringLiteral("color: grey"));
    // Closing the entry also ends its mode, which is what makes mGuardar ignore later calls.
    // Opening it sets no mode; mNuevoPermiso and mEditarPermiso do that themselves.
    if (!open)
        cAccion.clear();
}

// The combo box holds descriptions alone, so the code is found again by text, ignoring case and
// outer spaces. If two concepts share a description the first one wins. A text that matches
// nothing gives an empty code.
QString TPermisito::getCodConcepto(const QString &description) const
{
    const QString wanted = description.trimmed().toLower();
    for (const QVariantList &c : aConceptos)
        if (c.value(1).toString().trimmed().toLower() == wanted)
            return c.value(0).toString();
    return QString();
}

void TPermisito::fillConcepts()
{
    m_concept->clear();
    // The prompt takes index 0, so the concept at position 0 of aConceptos is item 1. Index 0
    // means that nothing has been chosen.
    m_concept->addItem(kChooseConcept);
    for (const QVariantList &c : aConceptos)
        m_concept->addItem(c.value(1).toString());
}

// Sorted so that callers can take first() and last() as the start and end of the permission.
QList<QDate> TPermisito::blockOf(int row) const
{
    QList<QDate> block = GetRangeDateFromPos(m_days, row);
    std::sort(block.begin(), block.end());
    return block;
}

// Reloads the days of the selected employee and drops any open entry. lconsulta makes a call that
// arrives during a load return at once, so the lists are not rebuilt halfway through.
void TPermisito::mMostrar()
{
    const StaffRow *e = m_staff->current();
    if (!e || lconsulta)
        return;
    lconsulta = true;
    m_employee = *e;
    m_hasEmployee = true;
    WAITON(QStringLiteral("Cargando..."));
    // The last date asked for is one day after the end of the range: with 1 to 31 March on screen
    // it is 1 April.
    const auto rows = m_store.rowsOf(m_employee.code, m_rangeStart->date(), m_rangeEnd->date().addDays(1));
    m_days.clear();
    m_dayAuthorisers.clear();
    if (rows) {
        for (const AsisteRow &r : *rows)
            if (isDayPermission(r.hora, r.estado))
                m_days.append({r.fecha, FBUSCAARRAY(aConceptos, codeKey(r.estado)).first});
    }
    QHash<QDate, QString> notes;
    QList<QStringList> texts;
    for (int i = 0; i < m_days.size(); ++i) {
        // The note is taken from the first day of a block and shown for all of its days. The
        // lookup is kept by that day, so a block of 4, 5 and 6 March needs one query, not three.
        // FMINDATE's result is used unchecked, so GetRangeDateFromPos must return at least one day
        // for a valid position.
        const QDate first = *FMINDATE(GetRangeDateFromPos(m_days, i));
        if (!notes.contains(first))
            notes.insert(first, m_store.noteText(m_employee.code, first).value_or(QString()));
        m_dayAuthorisers.append(notes.value(first));
        texts.append({FDIASEM(m_days[i].date).left(3), m_days[i].date.toString(kDateText), m_days[i].description});
    }
    WAITOFF();
    // A failed read arrives here with m_days already empty, so the form shows an empty list and a
    // total of 0 for that employee, not the days of the one before.
    if (!rows)
        msgStop(QStringLiteral("Error al seleccionar personal"));
    m_list->setRows(texts);
    m_total->setText(QString::number(m_days.size()));
    // Cleared after setRows, because filling the grid can raise currentChanged and so select a
    // block and show the data panel.
    m_selectedBlock.clear();
    m_concept->clear();
    m_authoriser->clear();
    // This also clears cAccion, so an entry begun for one employee cannot be saved for the next.
    setEntry(false);
    m_dataPanel->setTitle(QStringLiteral("Datos"));
    m_dataPanel->hide();
    lconsulta = false;
}

// Shows the whole block around the chosen row, read-only. Choosing the row of 5 March in a
// permission of 4 to 6 March puts 4 March and 6 March in the date fields.
void TPermisito::mSelectArrayPermisos(int row)
{
    if (row < 0 || row >= m_days.size())
        return;
    m_selectedBlock = blockOf(row);
    fillConcepts();
    // On a combo box that cannot be typed in, a text without a matching item changes nothing, so
    // the prompt at index 0 stays selected.
    m_concept->setCurrentText(m_days[row].description);
    m_start->setDate(m_selectedBlock.first());
    m_end->setDate(m_selectedBlock.last());
    m_authoriser->setText(m_dayAuthorisers.value(row));
    // Closes the entry and ends its mode, so moving to another row abandons a new permission or an
    // edit that was under way.
    setEntry(false);
    m_dataPanel->show();
}

void TPermisito::mNuevoPermiso()
{
    if (!m_hasEmployee || !mayEdit())
        return;
    fillConcepts();
    m_concept->setCurrentIndex(0);
    // A new permission is offered with the dates of the range on screen, which is the whole
    // current month unless the range was changed.
    m_start->setDate(m_rangeStart->date());
    m_end->setDate(m_rangeEnd->date());
    m_authoriser->clear();
    // With no block selected, Editar and Anular have nothing to act on until a row is chosen
    // again.
    m_selectedBlock.clear();
    setEntry(true);
    m_dataPanel->setTitle(QStringLiteral("Nuevo Permiso"));
    m_dataPanel->show();
    m_concept->setFocus();
    cAccion = QStringLiteral("AGREGAR");
}

void TPermisito::mEditarPermiso()
{
    if (!m_hasEmployee || !mayEdit() || m_selectedBlock.isEmpty())
        return;
    // Read before fillConcepts, which empties the combo box, and put back afterwards.
    const QString description = m_concept->currentText();
    fillConcepts();
    m_concept->setCurrentText(description);
    setEntry(true);
    m_dataPanel->setTitle(QStringLiteral("Editar Permiso"));
    m_dataPanel->show();
    cAccion = QStringLiteral("EDITAR");
}

// Adds the date to the text unless it is there already. The text is split on exactly " , ", the
// separator used to join it, so adding 05/03/2024 to "01/03/2024" gives "01/03/2024 , 05/03/2024"
// and adding it twice changes nothing.
void TPermisito::addExtraDate()
{
    const QString date = m_extraDate->date().toString(kDateText);
    QStringList dates = m_extraDates->text().split(QStringLiteral(" , "), Qt::SkipEmptyParts);
    if (!dates.contains(date))
        dates.append(date);
    m_extraDates->setText(dates.join(QStringLiteral(" , ")));
}

void TPermisito::mGuardar()
{
    if (!m_hasEmployee || !mayEdit() || cAccion.isEmpty())
        return;
    const QDate start = m_start->date(), end = m_end->date();
    const QString conceptCode = getCodConcepto(m_concept->currentText());
    const LeaveEmployee e = m_employee.employee();
    // The dates the permission holds now, which may not count as repeated. When 4 to 6 March
    // becomes 5 to 8 March, the stored days 5 and 6 are its own, and a conflict can come from 7 or
    // 8 alone. A new permission has no dates of its own.
    const QList<QDate> own = cAccion == QLatin1String("EDITAR") ? m_selectedBlock : QList<QDate>();
    if (cAccion == QLatin1String("AGREGAR")) {
        // The focus moves before the message is shown, so the user is at the field to correct once
        // the box closes. The entry stays open with its values.
        if (const auto refusal = checkNewDayPermission(start, end, m_authoriser->text(), conceptCode)) {
            if (refusal->field == Refusal::Field::Authoriser)
                m_authoriser->setFocus();
            else if (refusal->field == Refusal::Field::Concept)
                m_concept->setFocus();
            msgInfo(refusal->text);
            return;
        }
    } else if (end < start) {
        return;
    }
    // One box for a failure of the step, with the server's reason and the employee whose
    // permission stays as it was (a conflict with another station is tried again first).
    StepFailure step;
    const auto failed = [&](const QString &text) {
        step.report(withReason(text, oSqlopciones.failureReason()),
                    QStringLiteral("No se grabo el permiso de ") + e.code.trimmed() + QLatin1Char(' ') + e.name.trimmed());
    };
    // The whole new range is checked against what is stored, not only against the list.
    const auto stored = m_store.rowsOf(e.code, start, end);
    if (!stored) {
        failed(cAccion == QLatin1String("AGREGAR") ? QStringLiteral("Error al agregar permiso[s]")
                                                   : QStringLiteral("Error al editar el[los] permiso[s]"));
        return;
    }
    const QList<QDate> repeated = repeatedDates(*stored, start, end, own);
    if (!repeated.isEmpty()) {
        // The rows in conflict are marked in the list. A repeated date can lie outside the range
        // on screen and have no row; the save is refused all the same.
        QList<int> rows;
        for (int i = 0; i < m_days.size(); ++i)
            if (repeated.contains(m_days[i].date))
                rows.append(i);
        m_list->highlight(rows);
        if (!rows.isEmpty()) {
            // Without the blocker, selecting the row would run mSelectArrayPermisos, which loads
            // that block into the fields and ends the current mode.
            const QSignalBlocker keepEntry(m_list); // the entry stays as typed
            m_list->selectRow(rows.first());
        }
        msgStop(QStringLiteral("Existen fechas repetidas"));
        return;
    }
    const QString authoriser = m_authoriser->text().trimmed();
    LeaveWriter writer(m_store);
    if (cAccion == QLatin1String("EDITAR")) {
        // The old dates and the new range go to the writer in one call, which is how a permission
        // can be moved, shortened or lengthened.
        if (writer.writeDayPermission(e, own, conceptCode, start, end, authoriser, globals().COPERADOR))
            msgInfo(QStringLiteral("registro[s] fue[ron] editado[s] correctamente"));
        else
            failed(QStringLiteral("Error al editar el[los] permiso[s]"));
        return;
    }
    Continuation answer = Continuation::Nuevo;
    // The question comes up just when the new permission starts on the day after the last listed
    // one. If the list ends on 10 March, a start on 11 March asks, while 12 March is saved as new
    // without asking.
    if (!m_days.isEmpty() && start == m_days.last().date.addDays(1)) {
        answer = mMessageBox(QStringLiteral("Existe un permiso que terminara el dia ")
                             + m_days.last().date.toString(kDateText)
                             + QStringLiteral(" , Desea UD. ampliar ese permiso o generar uno nuevo"));
    }
    // Cancelling leaves the entry open with its values, so the dates can be changed and saved
    // again.
    if (answer == Continuation::Cancelar)
        return;
    if (answer == Continuation::Ampliar) {
        // Extending passes no old dates, so the existing days are not handed over for replacement.
        // The call differs from that of a new permission in its last argument.
        if (writer.writeDayPermission(e, {}, conceptCode, start, end, authoriser, globals().COPERADOR, false))
            msgInfo(QStringLiteral("registro[s] fue[ron] editado[s] correctamente"));
        else
            failed(QStringLiteral("Error al editar el[los] permiso[s]"));
        return;
    }
    if (writer.writeDayPermission(e, {}, conceptCode, start, end, authoriser, globals().COPERADOR))
        msgInfo(QStringLiteral("Los permisos se agregaron exitosamente"));
    else
        failed(QStringLiteral("Error al agregar permiso[s]"));
}

// Cancels the whole selected block, not just the chosen day. Three questions have to be answered
// with yes, and a No to any of them leaves the stored rows as they are.
void TPermisito::mEliminarPermiso()
{
    if (!m_hasEmployee || globals().NNIVELACCESO <= 3)
        return;
    if (m_days.isEmpty()) {
        msgInfo(QStringLiteral("No existen permisos para eliminar"));
        return;
    }
    if (m_selectedBlock.isEmpty())
        return;
    m_dataPanel->show();
    if (!msgYesNo(QStringLiteral("¿Esta Ud. Seguro de Anular este permiso?"), QStringLiteral("Confirme por favor "))) {
        m_dataPanel->hide();
        return;
    }
    // The permission's own rows are movements of the employee too.
    if (!msgYesNo(QStringLiteral("¿Esta seguros de Anular este registro A pesar de Tener Movimientos?"),
                  QStringLiteral("Confirme para proceder bajo su Responsabilidad")))
        return;
    if (!msgYesNo(QStringLiteral("¿Esta Ud. realmente seguro de anular este registro?"),
                  QStringLiteral("Confirme por favor")))
        return;
    if (!LeaveWriter(m_store).removeLeaveBlock(m_employee.employee(), m_selectedBlock)) {
        msgStop(QStringLiteral("Error al editar el[los] permiso[s]"));
        return;
    }
    // The lists are rebuilt from memory without another read. Days and authorisers are skipped
    // together, so their positions still match the grid rows: of 4, 5, 6 and 12 March, cancelling
    // the first three leaves one row and a total of 1.
    QList<QStringList> texts;
    QList<LeaveDay> kept;
    QStringList keptAuthorisers;
    for (int i = 0; i < m_days.size(); ++i) {
        if (m_selectedBlock.contains(m_days[i].date))
            continue;
        kept.append(m_days[i]);
        keptAuthorisers.append(m_dayAuthorisers.value(i));
        texts.append({FDIASEM(m_days[i].date).left(3), m_days[i].date.toString(kDateText), m_days[i].description});
    }
    m_days = kept;
    m_dayAuthorisers = keptAuthorisers;
    m_list->setRows(texts);
    m_total->setText(QString::number(m_days.size()));
    // Emptied after setRows, so a selection raised by refilling the grid does not remain as the
    // block for the next Anular.
    m_selectedBlock.clear();
    msgInfo(QStringLiteral("permisos fueron eliminados satisfactoriamente"));
}

// Accepts the field if its text is the code of an existing employee. A failed query counts as not
// found. A code picked in the search is put in the field but the result is still false; it is
// checked when the field is next left.
bool TPermisito::moeAutorizado()
{
    const QString code = m_authoriser->text().trimmed();
    if (m_store.employeeExists(code).value_or(false))
        return true;
    msgInfo(QStringLiteral("Codigo de autorizado no valido"), QStringLiteral("Advertencia"));
    const QString chosen = lookup ? lookup() : QString();
    if (!chosen.isEmpty())
        m_authoriser->setText(chosen);
    return false;
}

void TPermisito::mSalirFrmPermiso()
{
    close();
}

// Salir, Escape and the window's close button all reach this method through QDialog, so the
// disconnect is placed here and not in mSalirFrmPermiso.
void TPermisito::done(int result)
{
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
