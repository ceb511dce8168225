/*
 * Records permissions of a few hours for one employee and one day, beside lists and totals of what
 * that employee already has stored. Picking an employee runs mSelectArray, which reads the rows
 * from the store, splits them into hour permissions and the rest, and fills both lists. Agregar
 * and Editar open the entry panel; m_changing holds the permission being changed and is empty for
 * a new one. mGuardar reads the day again, checks it, writes through LeaveWriter and ends in
 * afterSave, which reloads the employee. The position of a permission in m_listed is its row in
 * the hour list, so the two must be filled together.
 */
#include "TFormpermisoshora2.h"

#include "LeaveBlocks.h"
#include "LeaveFormParts.h"
#include "LeaveWriter.h"
#include "StaffList.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "time/Calendar.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "worktables/RowFields.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Permisos y Licencia por Hora");
const QString kDateText = QStringLiteral("dd/MM/yyyy");
// Concepts with these codes are kept out of the pick list. They stay in aConceptos, so a day row
// that carries one of them can still be described.
const QStringList kNotOffered = {QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("S"),
                                 QStringLiteral("R")};

QLineEdit *readOnly(QWidget *owner)
{
    auto *e = new QLineEdit(owner);
    e->setReadOnly(true);
    return e;
}

// Gives fixed-width 24-hour text, for example 08:05:00 for five past eight, so comparing two such
// texts as strings gives the same order as comparing the times.
QString timeText(const QTimeEdit *t)
{
    return t->time().toString(QStringLiteral("hh:mm:ss"));
}
} // namespace

// m_store is built from oSqlopciones, so the module has to stay declared before the store in the
// class. The constructor builds the widgets first and loads data last, because the loading step
// fills the grids and fields directly.
TFormpermisoshora2::TFormpermisoshora2(QWidget *owner) : QDialog(owner), oSqlopciones(this)
{
    setObjectName(QStringLiteral("TFormpermisoshora2"));
    setWindowTitle(QStringLiteral("Conceptos por hora"));
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    layout->setMenuBar(toolBar);
    const int level = globals().NNIVELACCESO;
    // The access level is read once, when the buttons are made. The slots test it again because
    // they are public and can be called without the button. With level 3, Agregar and Editar are
    // enabled but Anular is not, since that needs more than 3.
    auto tool = [&](const QString &text, auto slot, bool allowed) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setEnabled(allowed);
        m_tools.append(a);
    };
    tool(QStringLiteral("Agregar"), &TFormpermisoshora2::mAgregar, level > 2);
    tool(QStringLiteral(" Editar "), &TFormpermisoshora2::mModificar, level > 2);
    tool(QStringLiteral(" Anular "), &TFormpermisoshora2::mEliminar, level > 3);
    tool(QStringLiteral(" Consolidar "), [] {}, true);
    tool(QStringLiteral(" Salir "), &TFormpermisoshora2::mSalir, true);
    if (helpAvailable(kHelpTopic))
        tool(QStringLiteral(" Ayuda "), [this] { help()->show(kHelpTopic, QStringLiteral("Ayuda Permisos por Hora"), this); },
             true);

    auto *rangeBox = new QGroupBox(this);
    auto *rangeRow = new QHBoxLayout(rangeBox);
    m_rangeStart = leaveDateField(rangeBox);
    m_rangeEnd = leaveDateField(rangeBox);
    m_filter = new QCheckBox(QStringLiteral("Activar Filtro"), rangeBox);
    rangeRow->addWidget(new QLabel(QStringLiteral("Fecha Inicio:"), rangeBox));
    rangeRow->addWidget(m_rangeStart);
    rangeRow->addWidget(new QLabel(QStringLiteral("Fecha Final:"), rangeBox));
    rangeRow->addWidget(m_rangeEnd);
    rangeRow->addWidget(m_filter);
    rangeRow->addStretch(1);
    layout->addWidget(rangeBox);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_staff = new StaffList({QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("DNI"),
                             QStringLiteral("Local")},
                            [](const StaffRow &s) { return QStringList{s.code, s.name, s.dni, s.company}; }, this);
    // The authoriser list shares the left column with the staff list and starts hidden.
    // mSelecciona2 swaps the two, and mSeleccionado, mSeleccionaInformacion, Button5Click and
    // afterSave swap them back.
    m_authorisers = new StaffList({QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("DNI")},
                                  [](const StaffRow &s) { return QStringList{s.code, s.name, s.dni}; }, this);
    m_authorisers->showFilter(true);
    m_authorisers->hide();
    connect(m_staff, &StaffList::currentChanged, this, &TFormpermisoshora2::mSelectArray);
    connect(m_authorisers, &StaffList::activated, this, &TFormpermisoshora2::mSeleccionado);
    auto *conceptBox = new QGroupBox(QStringLiteral("CONCEPTOS"), this);
    auto *conceptLayout = new QVBoxLayout(conceptBox);
    m_concepts = new TextGrid({QStringLiteral("Codigo"), QStringLiteral("Descripcion")}, conceptBox);
    // This listens to clicks and not to a change of the current row, so the selectRow(0) in
    // afterSave does not put a concept into the entry.
    connect(m_concepts->view(), &QAbstractItemView::clicked, this,
            [this] { ConceptosChane(m_concepts->currentRow()); });
    conceptLayout->addWidget(m_concepts);
    left->addWidget(m_staff, 2);
    left->addWidget(m_authorisers, 2);
    left->addWidget(conceptBox, 1);
    body->addLayout(left, 2);

    auto *right = new QVBoxLayout;
    auto *info = new QGroupBox(QStringLiteral("Informacion"), this);
    auto *infoLayout = new QVBoxLayout(info);
    m_hourList = new TextGrid({QStringLiteral("Dia"), QStringLiteral("Fecha"), QStringLiteral("Inicio"),
                               QStringLiteral("Fin"), QStringLiteral("Concepto")},
                              info);
    // Moving in the hour list runs mSeleccionaInformacion, which closes an open entry unless a
    // stored permission is being changed.
    connect(m_hourList, &TextGrid::currentChanged, this, &TFormpermisoshora2::mSeleccionaInformacion);
    m_dayList = new TextGrid({QStringLiteral("Dia"), QStringLiteral("Fecha"), QStringLiteral("Hora"),
                              QStringLiteral("Concepto")},
                             info);
    connect(m_filter, &QCheckBox::toggled, this, [this](bool on) {
        m_staff->showFilter(on);
        m_concepts->showFilter(on);
        m_hourList->showFilter(on);
        m_dayList->showFilter(on);
    });
    infoLayout->addWidget(new QLabel(QStringLiteral("Conceptos por Hora"), info));
    infoLayout->addWidget(m_hourList);
    infoLayout->addWidget(new QLabel(QStringLiteral("Marcas/ Vacaciones/ Conceptos por Dia"), info));
    infoLayout->addWidget(m_dayList);
    auto *totals = new QFormLayout;
    m_hours = readOnly(info);
    m_lastMonth = readOnly(info);
    totals->addRow(QStringLiteral("Total:  Horas Permisos"), m_hours);
    totals->addRow(QStringLiteral("Último Mes:"), m_lastMonth);
    infoLayout->addLayout(totals);
    auto *comp = new QGroupBox(QStringLiteral("Compensacion"), info);
    auto *compForm = new QFormLayout(comp);
    m_worked = readOnly(comp);
    m_scheduled = readOnly(comp);
    compForm->addRow(QStringLiteral("Trabajadas"), m_worked);
    compForm->addRow(QStringLiteral("Laborales"), m_scheduled);
    infoLayout->addWidget(comp);
    right->addWidget(info, 1);

    m_entryPanel = new QGroupBox(QStringLiteral("Datos Permiso"), this);
    auto *entry = new QFormLayout(m_entryPanel);
    m_fecha = leaveDateField(m_entryPanel);
    m_start = new QTimeEdit(m_entryPanel);
    m_end = new QTimeEdit(m_entryPanel);
    for (QTimeEdit *t : {m_start, m_end})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_concept = readOnly(m_entryPanel);
    m_authoriser = new QLineEdit(m_entryPanel);
    // QLineEdit applies this limit to text set from code as well as to typing. When mSeleccionado
    // puts a 4-character code and a 12-character name in front, they take 20 of the 25 places with
    // the space and the dash, which leaves 5 for the earlier text.
    m_authoriser->setMaxLength(25);
    // QLineEdit has no double-click signal, so the form watches the field's events to open the
    // authoriser list.
    m_authoriser->installEventFilter(this);
    m_guardar = new QPushButton(QStringLiteral("Guardar"), m_entryPanel);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), m_entryPanel);
    connect(m_guardar, &QPushButton::clicked, this, &TFormpermisoshora2::mGuardar);
    connect(m_cancelar, &QPushButton::clicked, this, &TFormpermisoshora2::Button5Click);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_guardar);
    buttons->addWidget(m_cancelar);
    entry->addRow(QStringLiteral("Fecha:"), m_fecha);
    entry->addRow(QStringLiteral("Hora Inicial:"), m_start);
    entry->addRow(QStringLiteral("Hora Final:"), m_end);
    entry->addRow(QStringLiteral("Concepto:"), m_concept);
    entry->addRow(QStringLiteral("Autorizado por:"), m_authoriser);
    entry->addRow(buttons);
    right->addWidget(m_entryPanel);
    body->addLayout(right, 3);
    layout->addLayout(body, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Mantenimiento de los permisos por horas"));
    layout->addWidget(status);
    resize(1100, 700);

    // mCargaInicial
    const auto concepts = m_store.concepts();
    const auto holidays = m_store.holidayDates();
    const auto schedules = m_store.schedules();
    // A failed read and an empty concept table end the form in the same way, as an entry cannot be
    // made without a concept. Holidays and schedules may fail: they become empty lists and the
    // form still opens.
    if (!concepts || concepts->isEmpty()) {
        msgInfo(QStringLiteral("No hay conceptos"));
        endWhileBuilt(*this);
        return;
    }
    aConceptos = *concepts;
    aFeriados = holidays.value_or(QList<QDate>());
    m_schedules = schedules.value_or(QHash<QString, ScheduleHours>());
    QList<QStringList> offered;
    for (const QVariantList &c : aConceptos) {
        if (kNotOffered.contains(c.value(0).toString()))
            continue;
        // m_offered and the grid rows are appended in step, so a grid row number can be used as an
        // index into m_offered, which is what ConceptosChane does.
        m_offered.append(c);
        offered.append({c.value(0).toString(), c.value(1).toString()});
    }
    m_concepts->setRows(offered);
    const QDate today = QDate::currentDate();
    // The range starts as the current calendar month, for example 1 to 30 April on any day in
    // April. mSelectArray reads both fields again at each load.
    m_rangeStart->setDate(QDate(today.year(), today.month(), 1));
    m_rangeEnd->setDate(EOM(today));
    resetEntry();
    if (showVisibleStaff(m_store.visibleStaff(true), m_staff, m_authorisers))
        mSelectArray();
}

TFormpermisoshora2::~TFormpermisoshora2()
{
    detachChildren(this);
}

QAction *TFormpermisoshora2::toolAction(const QString &text) const
{
    return actionWithText(m_tools, text);
}

// The event is still passed on after the list opens, so the field keeps its normal double-click
// behaviour. A closed entry has the field disabled and does not open the list.
bool TFormpermisoshora2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_authoriser && event->type() == QEvent::MouseButtonDblClick && m_authoriser->isEnabled())
        mSelecciona2();
    return QDialog::eventFilter(watched, event);
}

QString TFormpermisoshora2::conceptDescription(const QString &code) const
{
    return FBUSCAARRAY(m_offered, code).first;
}

// Callers set lnuevo before calling this, because the date can be edited just for a new
// permission. On a change the writer receives the old start time but no old day, so the day has to
// stay the same. m_entryOpen is the flag mGuardar tests before it does anything.
void TFormpermisoshora2::setEntry(bool open)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_start, m_end, m_authoriser, m_guardar, m_cancelar, m_concepts})
        w->setEnabled(open);
    m_fecha->setEnabled(open && lnuevo);
    m_entryPanel->setVisible(open);
    m_entryOpen = open;
}

// Also forgets m_changing, so that the next save cannot take a new entry for a change of the
// permission edited before.
void TFormpermisoshora2::resetEntry()
{
    m_fecha->setDate(QDate::currentDate());
    m_start->setTime(QTime::currentTime());
    m_end->setTime(QTime::currentTime());
    m_concept->clear();
    m_authoriser->clear();
    m_changing.reset();
    setEntry(false);
}

// Loads the selected employee and rebuilds both lists and the totals. It also closes and clears
// the entry, so anything typed and not saved is lost here.
void TFormpermisoshora2::mSelectArray()
{
    const StaffRow *e = m_staff->current();
    if (!e)
        return;
    m_employee = *e;
    m_hasEmployee = true;
    resetEntry();
    WAITON(QStringLiteral("Cargando"));
    // The read covers whole years although the lists show just the range. With a range of 10 March
    // to 5 April 2024 it reads 1 January to 31 December 2024, and the totals are worked out over
    // all of that.
    const QDate first(m_rangeStart->date().year(), 1, 1), last(m_rangeEnd->date().year(), 12, 31);
    const QList<AsisteRow> rows = m_store.rowsOf(m_employee.code, first, last).value_or(QList<AsisteRow>());
    WAITOFF();
    Comprobardia = hourPermissions(rows);
    Comprobarpermi.clear();
    // Rows with a blank atiempo are the punches and day concepts. They feed the second list and
    // the comparison of worked and scheduled hours.
    for (const AsisteRow &r : rows)
        if (r.atiempo.trimmed().isEmpty())
            Comprobarpermi.append(r);
    const QDate from = m_rangeStart->date(), to = m_rangeEnd->date();
    m_listed.clear();
    QList<QStringList> hourRows, dayRows;
    QList<HourPermission> thisMonth;
    const int month = QDate::currentDate().month();
    for (const HourPermission &p : Comprobardia) {
        if (p.day.month() == month)
            thisMonth.append(p);
        // The month total is collected before this test, so a permission outside the range still
        // counts in it. Vacation entries are left out of the list, and so cannot be edited or
        // cancelled here, but they remain in the hour totals.
        if (p.day < from || p.day > to || sameCode(p.conceptCode, kVacationConcept))
            continue;
        m_listed.append(p);
        hourRows.append({FDIASEM(p.day).left(3), p.day.toString(kDateText), p.start, p.end, conceptDescription(p.conceptCode)});
    }
    for (const AsisteRow &r : Comprobarpermi) {
        if (r.fecha < from || r.fecha > to)
            continue;
        // A real punch has no concept and gets an empty description. Other rows are looked up in
        // the full concept list, which includes the codes that are not offered for entry.
        const QString description = isRealPunch(r.hora, r.atiempo) ? QString() : FBUSCAARRAY(aConceptos, codeKey(r.estado)).first;
        dayRows.append({FDIASEM(r.fecha).left(3), r.fecha.toString(kDateText), r.hora.trimmed(), description});
    }
    m_hourList->setRows(hourRows);
    m_dayList->setRows(dayRows);
    m_hours->setText(permissionHours(Comprobardia));
    m_lastMonth->setText(permissionHours(thisMonth));
    const Compensation c = compensation(Comprobarpermi, aFeriados, m_schedules);
    m_worked->setText(hoursText(c.worked, false));
    m_scheduled->setText(hoursText(c.scheduled, false));
}

// While a permission is being changed the entry stays open, because m_changing holds its own copy
// and no longer depends on the selected row. A new entry is closed.
void TFormpermisoshora2::mSeleccionaInformacion()
{
    m_authorisers->hide();
    m_staff->show();
    if (!m_changing)
        setEntry(false);
}

// Clicks are ignored while the entry is closed, since setEntry disables the grid. The field
// receives the code, not the description.
void TFormpermisoshora2::ConceptosChane(int row)
{
    if (row >= 0 && row < m_offered.size() && m_concepts->isEnabled())
        m_concept->setText(m_offered[row].value(0).toString());
}

void TFormpermisoshora2::mAgregar()
{
    if (!m_hasEmployee || globals().NNIVELACCESO <= 2)
        return;
    lnuevo = true;
    m_changing.reset();
    m_fecha->setDate(QDate::currentDate());
    m_start->setTime(QTime(8, 0));
    m_end->setTime(QTime(9, 0));
    m_concept->clear();
    // The authoriser field starts with today's note of the employee, if there is one, because
    // mGuardar hands this field's text to the writer along with the permission.
    m_authoriser->setText(m_store.noteText(m_employee.code, QDate::currentDate()).value_or(QString()));
    setEntry(true);
}

void TFormpermisoshora2::mModificar()
{
    if (!m_hasEmployee || globals().NNIVELACCESO <= 2)
        return;
    if (m_listed.isEmpty()) {
        msgInfo(QStringLiteral("No hay ningun permiso registrado aun"));
        return;
    }
    const int row = m_hourList->currentRow();
    if (row < 0 || row >= m_listed.size()) {
        msgInfo(QStringLiteral("Debe seleccionar primero un permiso"));
        return;
    }
    // Copied by value, since m_listed is rebuilt at the next load while the entry still needs the
    // original start time.
    const HourPermission p = m_listed[row];
    lnuevo = false;
    m_changing = p;
    m_fecha->setDate(p.day);
    m_start->setTime(QTime::fromString(p.start, QStringLiteral("hh:mm")));
    m_end->setTime(QTime::fromString(p.end, QStringLiteral("hh:mm")));
    m_concept->setText(p.conceptCode);
    m_authoriser->setText(m_store.noteText(m_employee.code, p.day).value_or(QString()));
    setEntry(true);
}

void TFormpermisoshora2::mEliminar()
{
    if (!m_hasEmployee || globals().NNIVELACCESO <= 3 || m_listed.isEmpty())
        return;
    const int row = m_hourList->currentRow();
    if (row < 0 || row >= m_listed.size()) {
        msgInfo(QStringLiteral("Debe seleccionar primero un permiso"));
        return;
    }
    if (!msgYesNo(QStringLiteral("Esta seguro de Eliminar el Permiso"), QStringLiteral("Confirme ")))
        return;
    // A stored permission is identified by employee, day and start time. The reload afterwards
    // shows what is really stored, whether or not the delete went through.
    m_store.deleteHourPermission(m_employee.code, m_listed[row].day, m_listed[row].start);
    mSelectArray();
}

// Every way out of mGuardar after its first guard ends here, refusals and a No answer included, so
// the typed entry is dropped in all of them. The code is copied first because selecting the
// employee can run mSelectArray, which overwrites m_employee.
void TFormpermisoshora2::afterSave()
{
    const QString code = m_employee.code;
    m_authorisers->hide();
    m_staff->show();
    m_staff->selectCode(code);
    m_concepts->selectRow(0);
    setEntry(false);
    mSelectArray();
}

void TFormpermisoshora2::mGuardar()
{
    if (!m_hasEmployee || globals().NNIVELACCESO <= 2 || !m_entryOpen)
        return;
    const QDate day = m_fecha->date();
    const QString start = timeText(m_start), end = timeText(m_end);
    // The day as it is stored now, not as it was when the employee was loaded.
    const auto stored = m_store.rowsOf(m_employee.code, day, day);
    if (!stored) {
        afterSave();
        return;
    }
    QList<HourPermission> earlier = hourPermissions(*stored);
    // The permission being changed is taken out before the overlap test, or it would collide with
    // itself. Moving one from 08:00-09:00 to 08:30-09:30 is then compared with the other
    // permissions of the day alone.
    if (m_changing)
        earlier.erase(std::remove_if(earlier.begin(), earlier.end(),
                                     [&](const HourPermission &p) { return p.start == m_changing->start; }),
                      earlier.end());
    QList<AsisteRow> dayRows;
    for (const AsisteRow &r : *stored)
        if (r.atiempo.trimmed().isEmpty())
            dayRows.append(r);
    // The check can return a text without refusing. Such a text is shown as a notice and the save
    // goes on; the refused flag alone stops it.
    const PunchCheck punches = checkHourPermissionDay(dayRows, start, end);
    if (!punches.text.isEmpty())
        msgInfo(punches.text);
    if (punches.refused) {
        msgInfo(QStringLiteral("No se pudo guardar"));
        afterSave();
        return;
    }
    const QString fieldError = hourPermissionFieldError(start, end, m_concept->text(), m_authoriser->text());
    if (!fieldError.isEmpty()) {
        msgInfo(fieldError);
        afterSave();
        return;
    }
    const QString overlap = overlapText(earlier, start, end);
    if (!overlap.isEmpty()) {
        msgInfo(overlap);
        afterSave();
        return;
    }
    const QString question =
        m_changing ? QStringLiteral("¿Esta seguro de Actualizar los datos?") : QStringLiteral("¿Esta seguro de Guardar los datos?");
    if (msgYesNo(question, QStringLiteral("Confirme "))) {
        const AsisteRow row = hourPermissionRow(m_employee.employee(), day, m_concept->text().trimmed(), start, end);
        // An empty old start tells the writer that this is a new permission. A value names the
        // stored one to be replaced, which matters when the start time itself was changed.
        const std::optional<QString> oldStart =
            m_changing ? std::optional<QString>(m_changing->start) : std::nullopt;
        LeaveWriter(m_store).writeHourPermission(m_employee.employee(), row, oldStart, m_authoriser->text(),
                                                 globals().COPERADOR);
    }
    afterSave();
}

void TFormpermisoshora2::Button5Click()
{
    m_authorisers->hide();
    m_staff->show();
    mSelectArray();
}

void TFormpermisoshora2::mSelecciona2()
{
    m_staff->hide();
    m_authorisers->show();
}

void TFormpermisoshora2::mSeleccionado()
{
    // The chosen code and name go in front of the text already there, for example "0012 NAME -
    // earlier note". With no current row the text stays as it is and the staff list comes back.
    if (const StaffRow *a = m_authorisers->current())
        m_authoriser->setText(a->code + QLatin1Char(' ') + a->name + QStringLiteral(" - ") + m_authoriser->text());
    m_authorisers->hide();
    m_staff->show();
}

void TFormpermisoshora2::mSalir()
{
    close();
}

// QDialog sends Salir, Escape and the window's close button through done, so the disconnect covers
// all of them and runs before the dialog finishes.
void TFormpermisoshora2::done(int result)
{
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
