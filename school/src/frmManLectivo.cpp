/*
 * Edits, adds and deletes single lessons in a teacher's week, directly in the grid cell, and
 * stores the weekday as a whole. mEditar opens an edit: iaux and Jaux keep its cell, cauxcelda the
 * former text, and lclick says that it is open. While it is open, each change of a time or code is
 * written to the cell at once, and mGuardar checks the result and inserts or updates the day.
 * Moving to another cell before saving puts the former text back through restorePendingEdit. After
 * a save, the next click on a day may put its lessons in order and store it again.
 */
#include "frmManLectivo.h"

#include "TFrmBusquedasP.h"
#include "app/ProgramVariables.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor::school {

namespace {
const QString kHelpTopic = QStringLiteral("Proceso de Horarios Semanales");

// The texts for one code field: its caption, the message for an unknown code, the keyword and
// window title of its search, and the longest input accepted.
struct CodeText {
    const char *caption, *invalid, *keyword, *search;
    int length;
};
// The rows are indexed by Code and must keep the same order as m_codes and the catalogue arrays
// further down: school, cycle, subject, section.
const CodeText kCodes[4] = {
    {"Escuela :", "Codigo de Escuela no es valido", "ESCUELA", "Busqueda de escuelas", 5},
    {"Ciclo :", "Codigo de Ciclo no es valido", "CICLO", "Busqueda de Ciclos", 7},
    {"Materia :", "Codigo de Materia no es valido", "MATERIA", "Busqueda de Materias", 7},
    {"Seccion :", "Codigo de seccion no es valido", "SECCION", "Busqueda de Secciones", 5},
};

// Two digits each on the 24-hour clock, for example "07:05", the format in which slot times are
// read back with fromString.
QString timeText(const QTimeEdit *edit)
{
    return edit->time().toString(QStringLiteral("HH:mm"));
}
} // namespace

frmManLectivo::frmManLectivo(QWidget *owner) : TimetableForm(owner)
{
    setObjectName(QStringLiteral("frmManLectivo"));
    // Has to come first: the toolbar, the grid view and m_panels used below are created there.
    build();
    // The search dialog is run through this function object, so another runner can take the place
    // of exec.
    m_pickRunner = [](QDialog &d) { return d.exec(); };

    m_editPanel = new QGroupBox(QStringLiteral("Edicion Horario"), this);
    auto *form = new QFormLayout(m_editPanel);
    m_editCodigo = new QLabel(m_editPanel);
    m_editNombre = new QLabel(m_editPanel);
    form->addRow(QStringLiteral("Codigo :"), m_editCodigo);
    form->addRow(QStringLiteral("Nombre :"), m_editNombre);
    m_inicioEdit = new QTimeEdit(m_editPanel);
    m_finalEdit = new QTimeEdit(m_editPanel);
    for (QTimeEdit *t : {m_inicioEdit, m_finalEdit}) {
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        // Fires for changes made by code too. mthoras ignores them while no edit is open, and
        // mEditar blocks the signals while it fills the fields.
        connect(t, &QTimeEdit::timeChanged, this, &frmManLectivo::mthoras);
    }
    form->addRow(QStringLiteral("Inicio :"), m_inicioEdit);
    form->addRow(QStringLiteral("Final :"), m_finalEdit);
    connect(m_finalEdit, &QTimeEdit::editingFinished, this, [this] { m_codes[Escuela]->setFocus(); });
    for (int i = 0; i < 4; ++i) {
        m_codes[i] = new QLineEdit(m_editPanel);
        m_codes[i]->setMaxLength(kCodes[i].length);
        m_codeDescriptions[i] = new QLabel(m_editPanel);
        auto *row = new QHBoxLayout;
        row->addWidget(m_codes[i]);
        row->addWidget(m_codeDescriptions[i], 1);
        form->addRow(QString::fromLatin1(kCodes[i].caption), row);
        connect(m_codes[i], &QLineEdit::textEdited, this, &frmManLectivo::mocMECS);
        connect(m_codes[i], &QLineEdit::editingFinished, this, [this, i] {
            // Only text typed by the user is checked, since setText resets the modified mark. The
            // mark is cleared before leaveCode because the message or search opened there takes
            // the focus, which could send editingFinished a second time for the same text.
            if (lclick && m_codes[i]->isEnabled() && m_codes[i]->isModified()) {
                m_codes[i]->setModified(false);
                leaveCode(static_cast<Code>(i));
            }
        });
    }
    m_total = new QLabel(QStringLiteral("Total : 00:00  "), m_editPanel);
    form->addRow(m_total);
    m_guardar = new QPushButton(QStringLiteral("Guardar"), m_editPanel);
    connect(m_guardar, &QPushButton::clicked, this, &frmManLectivo::mGuardar);
    form->addRow(m_guardar);
    m_editPanel->hide();
    // Position 2 is just after the detail panel, so the review panel moves to 3.
    m_panels->insertWidget(2, m_editPanel);
    setEditEnabled(false);

    // Levels from 3 up see the edit button and levels from 4 up the delete button. mEditar and
    // mEliminar test the level again, since a double click starts an edit without the button.
    const int level = globals().NNIVELACCESO;
    QAction *editar = m_toolBar->addAction(QStringLiteral(" Editar "), this, &frmManLectivo::mEditar);
    editar->setVisible(level > 2);
    QAction *eliminar = m_toolBar->addAction(QStringLiteral(" Eliminar "), this, &frmManLectivo::mEliminar);
    eliminar->setToolTip(QStringLiteral("Eliminar "));
    eliminar->setVisible(level > 3);
    m_toolBar->addAction(QStringLiteral(" Exportar "));
    m_toolBar->addAction(QStringLiteral(" Salir "), this, &frmManLectivo::mSalir);
    m_toolBar->addAction(QStringLiteral(" Ayuda "), this, &frmManLectivo::mAyuda)->setVisible(helpAvailable(kHelpTopic));

    connect(m_gridView, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { mdblClickArray(i.row(), i.column()); });
    connect(m_gridView, &QTableView::clicked, this,
            [this](const QModelIndex &i) { mVerDetalleLectivo(i.row(), i.column()); });
    // Comes last because it selects the first teacher, which already runs the overrides of this
    // class on the panels and fields made above.
    mCargaInicial();
}

// Disabling also stops the check on leaving a code field, which asks isEnabled first.
void frmManLectivo::setEditEnabled(bool on)
{
    m_inicioEdit->setEnabled(on);
    m_finalEdit->setEnabled(on);
    for (QLineEdit *c : m_codes)
        c->setEnabled(on);
    m_guardar->setEnabled(on);
}

void frmManLectivo::showPanels(bool review)
{
    TimetableForm::showPanels(review);
    // The pointer is null until the constructor has made the panel. Both the week and the review
    // view start with the edit panel hidden.
    if (m_editPanel)
        m_editPanel->hide();
}

// The grid stays visible during an edit, so the user sees the cell change; the edit panel takes
// the place of the slot detail.
void frmManLectivo::showPanelsForEdit(bool edit)
{
    m_gridPanel->show();
    m_detailPanel->setVisible(!edit);
    m_editPanel->setVisible(edit);
    m_reviewPanel->hide();
}

// Ends the open edit. If it was not saved, the cell gets cauxcelda back and the day's total is
// worked out again; after a save the cell keeps the stored lesson and only the panel closes.
void frmManLectivo::restorePendingEdit()
{
    if (lclick && !m_saved && iaux >= 0 && Jaux >= 0) {
        grid()->item(iaux, Jaux)->setText(cauxcelda);
        refreshTotal(iaux);
    }
    lclick = false;
    setEditEnabled(false);
    showPanelsForEdit(false);
}

void frmManLectivo::mOCLectivoDetalle(int row, int column)
{
    // Must run before the base method: the cell that was left gets its text back and lclick is
    // cleared, so the rest treats the new cell as one that is only being viewed.
    if (lclick && (row != iaux || column != Jaux))
        restorePendingEdit();
    TimetableForm::mOCLectivoDetalle(row, column);
    // Still on the edited cell, where the fields hold the user's input and must not be reset.
    if (lclick)
        return;
    const Slot s = isSlotColumn(column) ? parseSlot(grid()->item(row, column)->text()) : Slot{};
    const QSignalBlocker b1(m_inicioEdit), b2(m_finalEdit);
    if (s.isEmpty()) {
        m_inicioEdit->setTime(QTime(0, 0));
        m_finalEdit->setTime(QTime(0, 0));
        for (int i = 0; i < 4; ++i) {
            m_codes[i]->clear();
            m_codeDescriptions[i]->clear();
        }
    } else {
        m_inicioEdit->setTime(QTime::fromString(s.start, QStringLiteral("HH:mm")));
        m_finalEdit->setTime(QTime::fromString(s.end, QStringLiteral("HH:mm")));
    }
    setEditEnabled(false);
}

void frmManLectivo::mdblClickArray(int row, int column)
{
    // mEditar works on the current cell, so the clicked one is made current first. That also ends
    // an edit pending in another cell.
    gridView()->setCurrentIndex(grid()->index(row, column));
    mEditar();
}

void frmManLectivo::mEditar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    const QModelIndex current = gridView()->currentIndex();
    const StaffRow *t = teacher();
    const PeriodRow *p = periodo();
    if (!current.isValid() || !isSlotColumn(current.column()) || !t)
        return;
    if (!p) {
        msgInfo(QStringLiteral("No se Encontraron fechas para este Periodo"));
        return;
    }
    // Done before iaux, Jaux and cauxcelda are overwritten below; afterwards the former text of
    // the other cell would be lost.
    if (lclick && (current.row() != iaux || current.column() != Jaux))
        restorePendingEdit();
    const int row = current.row();
    const std::optional<bool> stored = m_store.dayExists(t->codigo, weekdays().at(row), p->cdperio);
    // No value means that the check itself failed, which is different from a weekday that is not
    // stored yet. Without an answer it is unknown whether to insert or to update, so the form
    // ends.
    if (!stored) {
        fail(QStringLiteral("Error al verficar existencia horario"), QStringLiteral("importante"));
        return;
    }
    iaux = row;
    Jaux = current.column();
    // The text the cell has as the edit opens, kept for restorePendingEdit and for a save that is
    // refused or fails.
    cauxcelda = grid()->item(iaux, Jaux)->text();
    lclick = true;
    m_saved = false;
    lbool = false;
    ledicion = true;
    // Chosen by weekday, not by cell: an empty slot on a day that already has lessons is an
    // update, while the first lesson of a day is an insert.
    lnuevo = !*stored;
    Slot s = parseSlot(cauxcelda);
    // Remembered before the cell is filled, because the title, the question and the messages
    // depend on whether the cell was empty at the start.
    lvacia = s.isEmpty();
    if (lvacia) {
        s = newLesson();
        grid()->item(iaux, Jaux)->setText(slotText(s));
    }
    showPanelsForEdit(true);
    m_editPanel->setTitle((lvacia ? QStringLiteral("Nuevo Horario - ") : QStringLiteral("Editar Horario - ")) + p->cdperio
                          + QStringLiteral("  ") + p->finicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Al ")
                          + p->ffinal.toString(QStringLiteral("dd/MM/yyyy")));
    m_editCodigo->setText(t->codigo);
    m_editNombre->setText(t->nombre);
    {
        // lclick is already set, so without the blockers setting the start time would call
        // mthoras, which would write the cell with the old end time still in the other field.
        const QSignalBlocker b1(m_inicioEdit), b2(m_finalEdit);
        m_inicioEdit->setTime(QTime::fromString(clock(s.start), QStringLiteral("HH:mm")));
        m_finalEdit->setTime(QTime::fromString(clock(s.end), QStringLiteral("HH:mm")));
    }
    // The fields show real codes only; placeholders of a new lesson become empty fields. Setting
    // them by code sends no textEdited, so the cell is not rewritten here.
    const Slot shown = s.withoutPlaceholders();
    const QString codes[4] = {shown.escuela, shown.ciclo, shown.materia, shown.seccion};
    const QList<CodeRow> *catalogues[4] = {&aEscuela, &aciclo, &aMateria, &aSeccion};
    for (int i = 0; i < 4; ++i) {
        m_codes[i]->setText(codes[i]);
        m_codeDescriptions[i]->setText(describe(*catalogues[i], codes[i]));
    }
    m_total->setText(QStringLiteral("Total : ") + slotDuration(s));
    setEditEnabled(true);
    m_inicioEdit->setFocus();
}

// Reads the lesson back from the cell under edit, so a change of the times keeps the codes and the
// other way round. Only valid while lclick is set, as iaux and Jaux index the grid unchecked.
Slot frmManLectivo::editedSlot() const
{
    Slot s = parseSlot(grid()->item(iaux, Jaux)->text());
    if (s.isEmpty())
        s = newLesson();
    return s;
}

// Writes both times to the cell on each change without judging them; whether the hours are
// acceptable is decided in mGuardar. Only the edit panel's total is updated here, not that of the
// day.
void frmManLectivo::mthoras()
{
    if (!lclick)
        return;
    Slot s = editedSlot();
    s.start = timeText(m_inicioEdit);
    s.end = timeText(m_finalEdit);
    grid()->item(iaux, Jaux)->setText(slotText(s));
    m_total->setText(QStringLiteral("Total : ") + slotDuration(s));
}

// Connected to textEdited, so it follows the user's typing and not texts set by code.
void frmManLectivo::mocMECS()
{
    writeEditedCell();
}

// The edited cell takes the typed codes in place of its own (placeholders where empty).
void frmManLectivo::writeEditedCell()
{
    if (!lclick)
        return;
    Slot s = editedSlot();
    // Trims and capitalises, so " ab1 " goes into the cell as "AB1"; an empty field gives the
    // placeholder.
    auto code = [](const QLineEdit *e, const QString &placeholder) {
        const QString t = e->text().trimmed().toUpper();
        return t.isEmpty() ? placeholder : t;
    };
    s.escuela = code(m_codes[Escuela], kEscuelaPlaceholder);
    s.ciclo = code(m_codes[Ciclo], kCicloPlaceholder);
    s.materia = code(m_codes[Materia], kMateriaPlaceholder);
    s.seccion = code(m_codes[Seccion], kSeccionPlaceholder);
    grid()->item(iaux, Jaux)->setText(slotText(s));
}

bool frmManLectivo::moeEscuela() { return leaveCode(Escuela); }
bool frmManLectivo::moeCiclo() { return leaveCode(Ciclo); }
bool frmManLectivo::moeMateria() { return leaveCode(Materia); }
bool frmManLectivo::moeSeccion() { return leaveCode(Seccion); }

// Accepts a code or a full description and replaces the input by the catalogue's own code. Without
// a match it shows the message and then opens the search, so true means that a code was found or
// picked.
bool frmManLectivo::leaveCode(Code which)
{
    const QList<CodeRow> *catalogues[4] = {&aEscuela, &aciclo, &aMateria, &aSeccion};
    if (const CodeRow *match = matchCatalogue(*catalogues[which], m_codes[which]->text())) {
        m_codes[which]->setText(match->code);
        m_codeDescriptions[which]->setText(match->description);
        writeEditedCell();
        return true;
    }
    msgInfo(QString::fromLatin1(kCodes[which].invalid), QStringLiteral("Advertencia"));
    return pickCode(which);
}

// The request goes out through globals: keyword, rows on offer and, for a cycle, the school. The
// answer is read from CBUSQUEDAS. Returns false and leaves the fields alone when nothing was
// chosen.
bool frmManLectivo::pickCode(Code which)
{
    const QList<CodeRow> *catalogues[4] = {&aEscuela, &aciclo, &aMateria, &aSeccion};
    ProgramVariables &g = globals();
    g.CTTABLA = QString::fromLatin1(kCodes[which].keyword);
    g.ACONSULTAP.clear();
    const QString school = m_codes[Escuela]->text().trimmed();
    for (const CodeRow &r : *catalogues[which]) {
        // The cycles offered are those of the slot's own school.
        if (which == Ciclo && !school.isEmpty() && !r.code.startsWith(school, Qt::CaseInsensitive))
            continue;
        g.ACONSULTAP.append({r.code, r.description});
    }
    if (which == Ciclo)
        g.CESCUELA = school;
    // Cleared before the search, so that an earlier choice is not taken for the answer when this
    // one is cancelled or refused.
    g.CBUSQUEDAS.clear();
    TFrmBusquedasP pick(this);
    pick.setWindowTitle(QString::fromLatin1(kCodes[which].search));
    if (!pick.refused())
        m_pickRunner(pick);
    const QString chosen = g.CBUSQUEDAS;
    if (chosen.isEmpty())
        return false;
    // The first dash parts the answer: "E01 - Sistemas" gives code "E01" and description
    // "Sistemas". Without a dash indexOf gives -1, and both parts are the whole text.
    const qsizetype dash = chosen.indexOf(QLatin1Char('-'));
    const QString code = chosen.left(dash).trimmed();
    const QString description = chosen.mid(dash + 1).trimmed();
    m_codes[which]->setText(code);
    m_codeDescriptions[which]->setText(description);
    // The codes chosen under the former school are dropped and have to be entered again; until
    // then resolveCodes does not let the lesson be saved.
    if (which == Escuela)
        for (Code other : {Ciclo, Materia, Seccion}) {
            m_codes[other]->clear();
            m_codeDescriptions[other]->clear();
        }
    writeEditedCell();
    return true;
}

// Every code of the slot must be a row of its catalogue; the slot keeps the row's code.
bool frmManLectivo::resolveCodes(Slot &slot)
{
    // Both arrays follow the order of kCodes, so index i means the same code in the fields, the
    // messages and the slot.
    const QList<CodeRow> *catalogues[4] = {&aEscuela, &aciclo, &aMateria, &aSeccion};
    QString *fields[4] = {&slot.escuela, &slot.ciclo, &slot.materia, &slot.seccion};
    for (int i = 0; i < 4; ++i) {
        // Fails at the first field without a match and puts the cursor there. Fields before it are
        // already written to the slot, so the caller must not use the slot after false.
        const CodeRow *match = matchCatalogue(*catalogues[i], m_codes[i]->text());
        if (!match) {
            msgInfo(QString::fromLatin1(kCodes[i].invalid), QStringLiteral("Advertencia"));
            m_codes[i]->setFocus();
            return false;
        }
        *fields[i] = match->code;
    }
    return true;
}

// Checks first and stores last: codes, then hours, then the user's confirmation. Up to that point
// each way out leaves the edit open and the stored day untouched.
void frmManLectivo::mGuardar()
{
    // After a successful save lclick stays set, so m_saved is what prevents storing the same edit
    // twice.
    if (!lclick || m_saved)
        return;
    const StaffRow *t = teacher();
    const PeriodRow *p = periodo();
    if (!t || !p)
        return;
    Slot s;
    s.start = timeText(m_inicioEdit);
    s.end = timeText(m_finalEdit);
    if (!resolveCodes(s))
        return;
    QList<Slot> others;
    const DaySlots day = daySlots(iaux);
    // The edited slot is left out, or the lesson would be compared with its own former hours. With
    // Jaux 4 the slot n = 2 is skipped, as the slots start at column 2.
    for (int n = 0; n < kSlots; ++n)
        if (kFirstSlotColumn + n != Jaux)
            others.append(day[n]);
    if (!horaCorrecta2(s.start, s.end, others)) {
        msgInfo(QStringLiteral("no se puedo guardar , la hora es incorrecta"));
        // The cell goes back to its former text while the fields keep the refused input; the next
        // change of a field writes the cell again.
        grid()->item(iaux, Jaux)->setText(cauxcelda);
        m_inicioEdit->setFocus();
        return;
    }
    const QString verb = lvacia ? QStringLiteral("guardar") : QStringLiteral("editar");
    if (!msgYesNo(QStringLiteral("¿Esta seguro que desea ") + verb + QStringLiteral(" este horario?"), QStringLiteral("aviso")))
        return;
    // Has to come before daySlots, which reads the day from the grid; otherwise the resolved codes
    // would not be stored.
    grid()->item(iaux, Jaux)->setText(slotText(s));
    const DaySlots lessonSlots = daySlots(iaux);
    const QString cdia = weekdays().at(iaux);
    const QString operador = globals().COPERADOR.trimmed();
    const bool ok = lnuevo ? m_store.insertDay(t->codigo, cdia, *p, operador, lessonSlots)
                           : m_store.updateDay(t->codigo, cdia, *p, operador, lessonSlots);
    if (!ok) {
        // The grid must not show a lesson that was not stored.
        grid()->item(iaux, Jaux)->setText(cauxcelda);
        fail(QStringLiteral("Error al ") + verb + QStringLiteral(" el horario"), QStringLiteral("importante"));
        return;
    }
    refreshTotal(iaux);
    msgInfo(QStringLiteral("Horario fue ") + (lvacia ? QStringLiteral("guardado") : QStringLiteral("editado"))
                + QStringLiteral(" correctamente"),
            QStringLiteral("Importante"));
    // From here restorePendingEdit leaves the cell as it is. The day now exists, so it is no
    // longer new, and lbool lets the next click put a day's lessons in order.
    m_saved = true;
    lnuevo = false;
    lbool = true;
    setEditEnabled(false);
}

// Stores the weekday as it stands in the grid, so callers change the cells first. Gives false
// without a teacher or a period, which callers treat like a failed update.
bool frmManLectivo::mActualizarHorarios(int row)
{
    const StaffRow *t = teacher();
    const PeriodRow *p = periodo();
    if (!t || !p)
        return false;
    return m_store.updateDay(t->codigo, weekdays().at(row), *p, globals().COPERADOR.trimmed(), daySlots(row));
}

void frmManLectivo::mVerDetalleLectivo(int row, int column)
{
    // Not while an unsaved edit is open: ordering would move lessons between columns, and Jaux
    // would no longer point at the one being edited.
    if (lbool && (!lclick || m_saved)) {
        const DaySlots lessonSlots = daySlots(row);
        const DaySlots ordered = orderedSlots(lessonSlots);
        // Writes only when the order really changes, so a click on a day already in order costs no
        // update.
        if (ordered != lessonSlots) {
            showDay(row, ordered);
            if (!mActualizarHorarios(row)) {
                fail(QStringLiteral("Error al ordenar horario"));
                return;
            }
        }
    }
    // Called after the ordering so that the detail describes the lesson now in the clicked cell,
    // which may have changed.
    mOCLectivoDetalle(row, column);
}

void frmManLectivo::mEliminar()
{
    if (globals().NNIVELACCESO <= 3)
        return;
    // The former text comes back first, so that the question, the count and the update below do
    // not work with unsaved input.
    if (lclick)
        restorePendingEdit();
    const QModelIndex current = gridView()->currentIndex();
    const StaffRow *t = teacher();
    const PeriodRow *p = periodo();
    if (!current.isValid() || !isSlotColumn(current.column()) || !t || !p)
        return;
    const int row = current.row();
    const Slot s = parseSlot(grid()->item(row, current.column())->text());
    if (s.isEmpty())
        return;
    if (!msgYesNo(QStringLiteral("¿Esta Ud. seguro de eliminar este horario de ") + clock(s.start) + QStringLiteral(" a ")
                      + clock(s.end) + QStringLiteral("? "),
                  QStringLiteral(" Confirme para Aceptar ")))
        return;
    // The count includes the lesson to be deleted, so 1 means that the day becomes empty and its
    // record is removed; with 3 the day is updated with the remaining 2.
    int lessons = 0;
    for (const Slot &x : daySlots(row))
        lessons += !x.isEmpty();
    const QString former = grid()->item(row, current.column())->text();
    // Emptied before the store call because mActualizarHorarios takes the day from the grid. The
    // former text is put back if that call fails.
    grid()->item(row, current.column())->setText(slotText(Slot{}));
    const bool ok = lessons <= 1 ? m_store.deleteDay(t->codigo, weekdays().at(row), p->cdperio) : mActualizarHorarios(row);
    if (!ok) {
        grid()->item(row, current.column())->setText(former);
        fail(QStringLiteral("Error al eliminar el horario"));
        return;
    }
    refreshTotal(row);
    // The current cell has not moved, so no signal would clear the detail of the deleted lesson.
    mOCLectivoDetalle(row, current.column());
    msgInfo(QStringLiteral("El horario se elimino correctamente"));
}

// accept ends in TimetableForm::done, which calls mDesconectar before the dialog closes.
void frmManLectivo::mSalir()
{
    accept();
}

void frmManLectivo::mAyuda()
{
    // There may be no help service, in which case the call does nothing.
    if (help())
        help()->show(kHelpTopic, QStringLiteral("Ayuda Mantenimiento de horarios semanales"), this);
}

} // namespace velmor::school
