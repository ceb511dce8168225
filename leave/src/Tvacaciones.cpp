/*
 * Runs the form that adds, changes and annuls an employee's vacation within one calendar year.
 * Choosing an employee loads the stored rows of the period, splits them into vacation days and
 * punches, and closes the entry fields. Adding or editing opens those fields, and saving checks
 * the target days, asks for confirmation, hands the write to LeaveWriter and then reloads from the
 * store. The employee copy, the listed days, the days being changed and the new-or-edit flag carry
 * state between these steps, so a save relies on the add or edit step that came before it.
 */
#include "Tvacaciones.h"

#include "LeaveChecks.h"
#include "LeaveFormParts.h"
#include "LeaveWriter.h"
#include "StaffList.h"

#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "operators/OperatorRights.h"
#include "time/Calendar.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/OpeningSize.h"

#include <algorithm>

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
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Registro Vacaciones");
const QString kDateText = QStringLiteral("dd/MM/yyyy");

// Adding needs both a level above 2 and the op3 right. Editing asks only for the level, and
// annulling asks for op3 with a level above 3, so an operator of level 3 with op3 can add and edit
// but not annul.
bool mayAdd()
{
    return globals().NNIVELACCESO > 2 && FAPRO(QStringLiteral("op3"));
}
} // namespace

Tvacaciones::Tvacaciones(QWidget *owner) : QDialog(owner), oSqlopciones(this)
{
    setObjectName(QStringLiteral("Tvacaciones"));
    setWindowTitle(QStringLiteral("Mantenimiento de Vacaciones del Personal "));
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    layout->setMenuBar(toolBar);
    // Rights are read once, when the form is built, and only set the buttons. The add, edit and
    // annul methods test them again, so a call that does not come through a button is held to the
    // same limits.
    auto tool = [&](const QString &text, void (Tvacaciones::*slot)(), bool allowed) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setEnabled(allowed);
        m_tools.append(a);
    };
    const int level = globals().NNIVELACCESO;
    tool(QStringLiteral("Agregar"), &Tvacaciones::mNuevoVaca, mayAdd());
    tool(QStringLiteral("Editar"), &Tvacaciones::mEditarVaca, level > 2);
    tool(QStringLiteral("Anular"), &Tvacaciones::mAnularVaca, level > 3 && FAPRO(QStringLiteral("op3")));
    tool(QStringLiteral("Salir"), &Tvacaciones::mSalir, true);
    if (helpAvailable(kHelpTopic)) {
        QAction *a = toolBar->addAction(QStringLiteral("Ayuda"), this, [this] {
            help()->show(kHelpTopic, QStringLiteral("Ayuda Mantenimiento Vacaciones del Personal"), this);
        });
        m_tools.append(a);
    }

    auto *period = new QGroupBox(QStringLiteral("Periodo a Evaluar"), this);
    auto *periodRow = new QHBoxLayout(period);
    m_periodStart = leaveDateField(period);
    m_periodEnd = leaveDateField(period);
    m_periodStart->installEventFilter(this);
    connect(m_periodStart, &QDateEdit::editingFinished, this, &Tvacaciones::fechainiExit);
    m_filter = new QCheckBox(QStringLiteral("Activar Filtro"), period);
    periodRow->addWidget(new QLabel(QStringLiteral("Fecha Inicio"), period));
    periodRow->addWidget(m_periodStart);
    periodRow->addWidget(new QLabel(QStringLiteral("Fecha Final"), period));
    periodRow->addWidget(m_periodEnd);
    periodRow->addWidget(m_filter);
    periodRow->addStretch(1);
    layout->addWidget(period);

    auto *body = new QHBoxLayout;
    m_staff = new StaffList({QStringLiteral("Codigo"), QStringLiteral("Nombre "), QStringLiteral("DNI"),
                             QStringLiteral("Local"), QStringLiteral("Grupo"), QStringLiteral("Opcion"),
                             QStringLiteral("F/Ingreso")},
                            [](const StaffRow &s) {
                                // The cells must stay in the order of the headings above, since
                                // each row is matched to its columns by position.
                                return QStringList{s.code, s.name, s.dni, s.company, s.group, s.option,
                                                   s.entry.toString(kDateText)};
                            },
                            this);
    m_authorisers = new StaffList({QStringLiteral("Codigo"), QStringLiteral("Nombre "), QStringLiteral("DNI")},
                                  [](const StaffRow &s) { return QStringList{s.code, s.name, s.dni}; }, this);
    // Both lists sit side by side in the same layout and take turns: the authorisers stay hidden
    // until a double click on the authoriser field swaps them in.
    m_authorisers->hide();
    connect(m_filter, &QCheckBox::toggled, m_staff, &StaffList::showFilter);
    connect(m_staff, &StaffList::currentChanged, this, &Tvacaciones::mSelectArray);
    connect(m_authorisers, &StaffList::activated, this, &Tvacaciones::mObtieneAutorizacion);
    body->addWidget(m_staff, 3);
    body->addWidget(m_authorisers, 3);

    auto *panels = new QVBoxLayout;
    m_detailPanel = new QGroupBox(QStringLiteral("Detalle Vacaciones"), this);
    auto *detail = new QVBoxLayout(m_detailPanel);
    m_days = new TextGrid({QStringLiteral("Dia"), QStringLiteral("Fecha"), QString()}, m_detailPanel);
    connect(m_days, &TextGrid::currentChanged, this, &Tvacaciones::mSelectArrayVacaciones);
    m_total = new QLineEdit(m_detailPanel);
    m_total->setReadOnly(true);
    m_total->setMaxLength(3);
    auto *totalRow = new QFormLayout;
    totalRow->addRow(QStringLiteral("Total de Dias Vacaciones"), m_total);
    detail->addWidget(m_days);
    detail->addLayout(totalRow);
    m_entryPanel = new QGroupBox(QStringLiteral("Nuevo Registro"), this);
    auto *entry = new QFormLayout(m_entryPanel);
    m_numberOfDays = new QLineEdit(m_entryPanel);
    m_numberOfDays->setReadOnly(true);
    m_start = leaveDateField(m_entryPanel);
    m_authoriser = new QLineEdit(m_entryPanel);
    m_authoriser->setMaxLength(60);
    m_authoriser->installEventFilter(this);
    m_guardar = new QPushButton(QStringLiteral("Guardar"), m_entryPanel);
    connect(m_guardar, &QPushButton::clicked, this, &Tvacaciones::mGuardar);
    entry->addRow(QStringLiteral("Numero de Dias"), m_numberOfDays);
    entry->addRow(QStringLiteral("Fecha Inicio"), m_start);
    entry->addRow(QStringLiteral("Autorizado por"), m_authoriser);
    entry->addRow(m_guardar);
    m_punchPanel = new QGroupBox(QStringLiteral("Marcaciones"), this);
    auto *punchLayout = new QVBoxLayout(m_punchPanel);
    m_punches = new TextGrid({QStringLiteral("Dia"), QStringLiteral("Fecha"), QStringLiteral("Hora")}, m_punchPanel);
    punchLayout->addWidget(m_punches);
    panels->addWidget(m_detailPanel);
    panels->addWidget(m_entryPanel);
    panels->addWidget(m_punchPanel);
    body->addLayout(panels, 2);
    layout->addLayout(body, 1);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Registro de Vacaciones "));
    layout->addWidget(status);
    openAt(*this, QSize(1300, 680));

    // mCargaInicial
    const QDate today = QDate::currentDate();
    // The period starts as the whole current year. Its end is disabled because it follows from the
    // start date, see fechainiExit. Both dates must be set before the first mSelectArray below,
    // which reads them.
    m_periodStart->setDate(QDate(today.year(), 1, 1));
    m_periodEnd->setDate(QDate(today.year(), 12, 31));
    m_periodEnd->setEnabled(false);
    setEntry(false);
    m_punchPanel->hide();
    if (showVisibleStaff(m_store.visibleStaff(), m_staff, m_authorisers))
        mSelectArray();
}

// Qt deletes the child widgets in the base destructor, after this class's own members are gone, so
// this call has to run here, while those members still exist.
Tvacaciones::~Tvacaciones()
{
    detachChildren(this);
}

QAction *Tvacaciones::toolAction(const QString &text) const
{
    return actionWithText(m_tools, text);
}

// Opens the authoriser list on a double click, but only while the entry is open. The event is
// still passed on, so the field also handles the click in its usual way.
bool Tvacaciones::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_authoriser && event->type() == QEvent::MouseButtonDblClick && m_authoriser->isEnabled())
        mActivaAutorizacion();
    return QDialog::eventFilter(watched, event);
}

// Opens or closes the entry as a whole. The state of the Guardar button doubles as the flag for an
// open entry, because mGuardar refuses to run while it is disabled. The number of days is left
// out: it comes from the employee's record and is read-only.
void Tvacaciones::setEntry(bool open)
{
    m_start->setEnabled(open);
    m_authoriser->setEnabled(open);
    m_guardar->setEnabled(open);
}

// Ties the end of the period to the start's year: a start of 15/03/2024 gives an end of
// 31/12/2024. The grids are not reloaded here; the new period takes effect at the next
// mSelectArray.
void Tvacaciones::fechainiExit()
{
    m_periodEnd->setDate(QDate(m_periodStart->date().year(), 12, 31));
    m_periodEnd->setEnabled(false);
}

// Loads the current employee and resets the form to viewing. Saving, annulling and declined
// questions also end here, so what is shown afterwards comes from the store and not from the
// fields. With no current employee nothing changes, and the previous one stays in force.
void Tvacaciones::mSelectArray()
{
    const StaffRow *e = m_staff->current();
    if (!e)
        return;
    m_employee = *e;
    m_hasEmployee = true;
    // Any change in progress is dropped, so days picked for editing one employee can never be
    // saved under another.
    m_changing.clear();
    setEntry(false);
    m_authoriser->clear();
    m_numberOfDays->setText(m_employee.length);
    WAITON(QStringLiteral("Cargando..."));
    const QDate first = m_periodStart->date(), last = m_periodEnd->date();
    // A failed read shows as an empty list here, which is why mNuevoVaca reads the period again
    // before it accepts a new vacation.
    avalor = m_store.rowsOf(m_employee.code, first, last).value_or(QList<AsisteRow>());
    QString text;
    const auto noteDay = m_store.firstVacationNote(m_employee.code, first, last, &text);
    WAITOFF();
    m_listed.clear();
    QList<QStringList> dayRows, punchRows;
    // Vacation days are tested first, so a row lands in at most one grid, and a row that is
    // neither a vacation day nor a real punch is left out. m_listed grows in step with dayRows, so
    // a grid row number is also an index into m_listed.
    for (const AsisteRow &r : avalor) {
        if (isVacationDay(r.hora, r.estado)) {
            m_listed.append(r.fecha);
            dayRows.append({FDIASEM(r.fecha).left(3), r.fecha.toString(kDateText), QStringLiteral("Vacaciones")});
        } else if (isRealPunch(r.hora, r.atiempo)) {
            punchRows.append({FDIASEM(r.fecha).left(3), r.fecha.toString(kDateText), r.hora.trimmed()});
        }
    }
    m_days->setRows(dayRows);
    m_punches->setRows(punchRows);
    // Pads the count to three digits, so 7 days show as 007 and 30 as 030.
    m_total->setText(QStringLiteral("%1").arg(m_listed.size(), 3, 10, QLatin1Char('0')));
    // The start shown is the day of the period's first vacation note, or today when there is none.
    // mAnularVaca later reads this field to decide which vacation is meant.
    m_start->setDate(noteDay ? *noteDay : QDate::currentDate());
    m_authoriser->setText(noteDay ? text : QString());
    m_detailPanel->show();
    m_entryPanel->show();
    m_punchPanel->hide();
}

// Puts the chosen day in the start field, where mAnularVaca finds it, and closes the entry. The
// range test covers a call with no valid row, such as -1 or one past the end of the list.
void Tvacaciones::mSelectArrayVacaciones(int row)
{
    if (row < 0 || row >= m_listed.size())
        return;
    m_start->setDate(m_listed[row]);
    m_numberOfDays->setText(m_employee.length);
    m_entryPanel->show();
    setEntry(false);
}

// Opens an empty entry for a new vacation, allowed only when the employee has a vacation length
// and the period holds no vacation yet. Nothing is written until mGuardar.
void Tvacaciones::mNuevoVaca()
{
    if (!m_hasEmployee || !mayAdd())
        return;
    if (!vacationLength(m_employee.length)) {
        msgStop(QStringLiteral("No tiene asignado Periodo Vacacional"));
        return;
    }
    // The period as stored now, not only as it was listed: a list that could not be read,
    // or a vacation another station added since, never lets a second vacation in.
    const auto stored = m_store.rowsOf(m_employee.code, m_periodStart->date(), m_periodEnd->date());
    if (!stored) {
        msgStop(QStringLiteral("Existe Vacaciones para este Periodo Vacacional"));
        m_detailPanel->show();
        m_entryPanel->show();
        return;
    }
    const bool storedVacation = std::any_of(stored->cbegin(), stored->cend(),
                                            [](const AsisteRow &r) { return isVacationDay(r.hora, r.estado); });
    if (!m_listed.isEmpty() || storedVacation) {
        msgStop(QStringLiteral("Ya existe Vacaciones para este periodo"));
        return;
    }
    lnuevo = true;
    // A new vacation replaces no days, so the list of days being changed must be empty when
    // mGuardar runs its check.
    m_changing.clear();
    m_detailPanel->show();
    m_entryPanel->show();
    m_punchPanel->hide();
    m_start->setDate(QDate::currentDate());
    m_authoriser->clear();
    m_numberOfDays->setText(m_employee.length);
    setEntry(true);
}

// The stored vacation that holds `day`, whole, also its days in the other year's period.
QList<QDate> Tvacaciones::storedVacation(const QDate &day)
{
    // A vacation has 30 days at most.
    const QDate from = day.addDays(-31), until = day.addDays(31);
    // The window reaches across the year's end: for 31/12/2024 it runs from 30/11/2024 to
    // 31/01/2025. If either read fails the result is empty, which both callers treat as an error
    // instead of working on part of a vacation.
    const auto rows = m_store.rowsOf(m_employee.code, from, until);
    const auto notes = m_store.vacationNoteDays(m_employee.code, from, until);
    return rows && notes ? vacationBlock(*rows, day, *notes) : QList<QDate>();
}

// Opens the vacation that holds the first listed day, whichever row is chosen in the grid. Its
// days are kept in m_changing so that mGuardar can tell them from other leave and replace them.
void Tvacaciones::mEditarVaca()
{
    if (!m_hasEmployee || globals().NNIVELACCESO <= 2)
        return;
    if (m_listed.isEmpty()) {
        msgStop(QStringLiteral("No existe Vacaciones para este Periodo"));
        return;
    }
    if (!vacationLength(m_employee.length)) {
        msgStop(QStringLiteral("No tiene asignado Periodo Vacacional"));
        return;
    }
    m_changing = storedVacation(m_listed.first());
    const auto text = m_changing.isEmpty() ? std::nullopt : m_store.noteText(m_employee.code, m_changing.first());
    if (!text) {
        msgStop(QStringLiteral("Error al Editar Vacaciones"));
        return;
    }
    lnuevo = false;
    // Shows the true first day of the block, which may lie before the period when the vacation
    // began in the previous year.
    m_start->setDate(m_changing.first());
    oNuevoAutorizado = m_store.hasNote(m_employee.code, m_changing.first()).value_or(false);
    m_authoriser->setText(*text);
    m_numberOfDays->setText(m_employee.length);
    setEntry(true);
}

// Checks run from hard stops to questions: punches and other leave end the save, while permissions
// on the days may be replaced after a yes. Nothing is written before the last question is
// answered.
void Tvacaciones::mGuardar()
{
    if (!m_hasEmployee || !m_guardar->isEnabled())
        return;
    if (lnuevo ? !mayAdd() : globals().NNIVELACCESO <= 2)
        return;
    const auto n = vacationLength(m_numberOfDays->text());
    if (!n)
        return;
    const QDate start = m_start->date();
    // The range includes the start day, hence the minus one: 30 days from 01/03 end on 30/03.
    const auto rows = m_store.rowsOf(m_employee.code, start, start.addDays(*n - 1));
    if (!rows)
        return;
    const VacationCheck check = checkVacation(*rows, m_changing);
    if (!check.punches.isEmpty()) {
        QList<QStringList> punchRows;
        for (const AsisteRow &r : check.punches)
            punchRows.append({FDIASEM(r.fecha).left(3), r.fecha.toString(kDateText), r.hora.trimmed()});
        m_punches->setRows(punchRows);
        msgStop(QStringLiteral("Existe marcaciones para este dia"));
        // The punches in the way take the place of the detail and entry panels; mSelectArray
        // brings those back and hides the punches again.
        m_detailPanel->hide();
        m_entryPanel->hide();
        m_punchPanel->show();
        return;
    }
    if (!check.otherLeave.isEmpty()) {
        msgStop(QStringLiteral("Ya existe Vacaciones para este periodo"));
        return;
    }
    if (!msgYesNo(QStringLiteral("Esta seguro de Agregar Vacaciones"), QStringLiteral("Confirme ")))
        return;
    if (!check.permissions.isEmpty()) {
        // Closes the entry once permissions are at stake. The disabled fields keep their values,
        // so the start and authoriser are still read correctly for the write below, and every path
        // from here ends in mSelectArray.
        setEntry(false);
        const QString question = check.firstIsHourPermission
                                     ? QStringLiteral("Existe Permiso por Hora. Desea actualizarlo")
                                     : QStringLiteral("Existe Permiso por Dia. Desea actualizarlo");
        if (!msgYesNo(question, QStringLiteral("Confirme"))) {
            mSelectArray();
            return;
        }
    }
    if (!lnuevo) {
        if (!msgYesNo(QStringLiteral("Esta seguro de Modificar Vacaciones"), QStringLiteral("Confirme"))) {
            msgInfo(QStringLiteral("Vacaciones no Modificadas"));
            mSelectArray();
            return;
        }
    }
    WAITON(QStringLiteral("Guardando"));
    // The write takes the days to replace, which are none for a new vacation. It must come before
    // mSelectArray, since that clears m_changing and overwrites the fields.
    LeaveWriter(m_store).writeVacation(m_employee.employee(), lnuevo ? QList<QDate>() : m_changing, check.permissions,
                                       start, *n, m_authoriser->text());
    WAITOFF();
    mSelectArray();
}

void Tvacaciones::mAnularVaca()
{
    if (!m_hasEmployee || globals().NNIVELACCESO <= 3 || !FAPRO(QStringLiteral("op3")) || m_listed.isEmpty())
        return;
    if (!msgYesNo(QStringLiteral("Esta seguro de Eliminar las Vacaciones de este periodo"), QStringLiteral("Confirme ")))
        return;
    // The vacation the form shows: the one of the day chosen in the list or, on loading, of
    // the first vacation note of the period. Another vacation of the period stays.
    const QDate shown = m_start->date();
    // When the date shown is not among the listed days, the first listed day stands in for it. The
    // day only identifies the vacation: the whole stored block is removed, including days outside
    // the period.
    const QList<QDate> days = storedVacation(m_listed.contains(shown) ? shown : m_listed.first());
    // An empty block means the vacation could not be determined, so the removal is not attempted
    // and the error is shown.
    if (days.isEmpty() || !LeaveWriter(m_store).removeLeaveBlock(m_employee.employee(), days))
        msgStop(QStringLiteral("Error al Eliminar Vacaciones"));
    mSelectArray();
}

void Tvacaciones::mActivaAutorizacion()
{
    m_staff->hide();
    m_authorisers->show();
}

// Puts the chosen code and name in front of the text already there: code 0012 and a field holding
// "viaje" give "0012", the name, then " - viaje". The field holds 60 characters, so a longer
// result loses its end. With nobody chosen, only the lists are swapped back.
void Tvacaciones::mObtieneAutorizacion()
{
    if (const StaffRow *a = m_authorisers->current())
        m_authoriser->setText(a->code + QLatin1Char(' ') + a->name + QStringLiteral(" - ") + m_authoriser->text());
    m_authorisers->hide();
    m_staff->show();
}

void Tvacaciones::mSalir()
{
    close();
}

// Closing the window, Escape and mSalir all arrive here through QDialog, which makes it the one
// place to release the database connection.
void Tvacaciones::done(int result)
{
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
