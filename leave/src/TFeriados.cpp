/*
 * Lets an operator browse, add, change, delete and print the holidays. m_rows is the list in
 * memory, and the grid is refilled from it in the same order, so a row number from TextGrid is
 * also an index into m_rows. The fields are either locked, showing the current row, or open for an
 * entry; m_lnuevo then tells a new holiday from a change, and m_editing holds the index being
 * changed. mAgregar or mEditar opens an entry, mGuardar stores it and mMostrar closes it. Writes
 * go to the store first and reach m_rows only when accepted.
 */
#include "TFeriados.h"

#include "LeaveFormParts.h"
#include "StaffList.h"

#include "HeaderDataSet.h"
#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "ReportPrinter.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Feriados");
const QString kDateText = QStringLiteral("dd/MM/yyyy");
} // namespace

TFeriados::TFeriados(QWidget *owner) : QDialog(owner), oSqlopciones(this)
{
    setObjectName(QStringLiteral("TFeriados"));
    setWindowTitle(QStringLiteral("Mantenimiento de Feriados"));
    // The access level decides which commands exist: above 1 listing, above 2 adding and editing,
    // above 3 deleting. The handlers test it again, so a call from elsewhere meets the same
    // limits.
    const int level = globals().NNIVELACCESO;
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    auto *toolBar = new QToolBar(this);
    layout->addWidget(toolBar);
    // Null at level 2 and below. The uses further down are all under conditions that imply a level
    // above 2.
    QMenu *maintenance = level > 2 ? menuBar->addMenu(QStringLiteral("Mantenimiento ")) : nullptr;
    auto tool = [&](const QString &text, const QString &tip, void (TFeriados::*slot)()) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setToolTip(tip);
        m_tools.append(a);
    };
    if (level > 2) {
        maintenance->addAction(QStringLiteral("Agregar"), this, &TFeriados::mAgregar);
        maintenance->addAction(QStringLiteral("Editar"), this, &TFeriados::mEditar);
        tool(QStringLiteral(" Agregar "), QStringLiteral("Agrega una fila"), &TFeriados::mAgregar);
        tool(QStringLiteral(" Editar "), QStringLiteral("Edita una fila"), &TFeriados::mEditar);
    }
    if (level > 3) {
        maintenance->addAction(QStringLiteral("Eliminar"), this, &TFeriados::mEliminar);
        tool(QStringLiteral(" Eliminar "), QStringLiteral("Elimina una fila"), &TFeriados::mEliminar);
    }
    if (level > 1) {
        menuBar->addAction(QStringLiteral("Listado"), this, &TFeriados::mListar);
        tool(QStringLiteral(" Listar "), QStringLiteral("Lista todos los campos"), &TFeriados::mListar);
    }
    menuBar->addAction(QStringLiteral("Salir"), this, &TFeriados::mSalir);
    tool(QStringLiteral(" Salir "), QStringLiteral("Salir"), &TFeriados::mSalir);
    if (helpAvailable(kHelpTopic)) {
        auto showHelp = [this] { help()->show(kHelpTopic, QStringLiteral("Ayuda Feriados"), this); };
        menuBar->addAction(QStringLiteral("Ayuda"), this, showHelp);
        QAction *a = toolBar->addAction(QStringLiteral(" Ayuda "), this, showHelp);
        a->setToolTip(QStringLiteral("Ayuda"));
        m_tools.append(a);
    }

    auto *listBox = new QGroupBox(QStringLiteral("Listado de Feriados"), this);
    auto *listLayout = new QVBoxLayout(listBox);
    m_grid = new TextGrid({QStringLiteral("Fecha "), QStringLiteral("Motivo")}, listBox);
    m_grid->view()->setColumnWidth(0, 110);
    // Moving to another row calls mMostrar, which also drops an entry that is open and not yet
    // saved.
    connect(m_grid, &TextGrid::currentChanged, this, &TFeriados::mMostrar);
    listLayout->addWidget(m_grid);
    layout->addWidget(listBox, 1);

    auto *dataBox = new QGroupBox(QStringLiteral("Datos"), this);
    auto *form = new QFormLayout(dataBox);
    auto *dateRow = new QHBoxLayout;
    m_fecha = new QDateEdit(dataBox);
    m_fecha->setDisplayFormat(kDateText);
    m_fecha->setCalendarPopup(true);
    // Lets eventFilter see when the date field loses the focus.
    m_fecha->installEventFilter(this);
    m_fechaText = new QLineEdit(dataBox);
    m_fechaText->setReadOnly(true);
    dateRow->addWidget(m_fecha);
    dateRow->addWidget(m_fechaText);
    m_motivo = new QLineEdit(dataBox);
    m_motivo->setMaxLength(29);
    connect(m_motivo, &QLineEdit::textEdited, this, [this](const QString &t) {
        // setText moves the cursor to the end, so its place is kept and put back; without this,
        // typing in the middle of the text would jump. setText does not emit textEdited, so the
        // handler does not call itself.
        const int at = m_motivo->cursorPosition();
        m_motivo->setText(t.toUpper());
        m_motivo->setCursorPosition(at);
    });
    m_grabar = new QPushButton(QStringLiteral("Grabar"), dataBox);
    connect(m_grabar, &QPushButton::clicked, this, &TFeriados::mGuardar);
    form->addRow(QStringLiteral("Fecha"), dateRow);
    form->addRow(QStringLiteral("Motivo"), m_motivo);
    form->addRow(m_grabar);
    layout->addWidget(dataBox);
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Ingreso de Dias Feriados"));
    layout->addWidget(status);
    resize(560, 520);

    // Comes before loading, so the fields are already locked if the load fails or the list is
    // empty; mAgregar below may open them again.
    setEntry(false);
    if (!mCargaArray()) {
        msgStop(QStringLiteral("Error al cargar los Feriados"));
        endWhileBuilt(*this);
        return;
    }
    // An empty list opens directly on a new entry for operators who may add. Otherwise the first
    // holiday is shown.
    if (m_rows.isEmpty()) {
        if (level > 2)
            mAgregar();
    } else {
        m_grid->selectRow(0);
        mMostrar(0);
    }
}

TFeriados::~TFeriados()
{
    // Done here, while the members still exist: the date field filters its events through this
    // form and the grid calls mMostrar.
    detachChildren(this);
}

QAction *TFeriados::toolAction(const QString &text) const
{
    return actionWithText(m_tools, text);
}

bool TFeriados::mCargaArray()
{
    WAITON(QStringLiteral("Cargando Feriados"));
    const auto rows = m_store.holidays();
    // Closes the wait window before the result is looked at, so it also goes away after a failed
    // load. On failure m_rows stays as it was.
    WAITOFF();
    if (!rows)
        return false;
    m_rows = *rows;
    showRows();
    return true;
}

void TFeriados::showRows()
{
    QList<QStringList> texts;
    for (const HolidayRow &r : m_rows)
        texts.append({r.fecha.toString(kDateText), r.tipo});
    m_grid->setRows(texts);
}

// Gives an index that may be used on m_rows, or -1 when the grid has no current row.
int TFeriados::selected() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

// Switches the whole data box at once: the date editor and its read-only text take the same place,
// and just one of them is visible. It leaves m_lnuevo and m_editing to its callers.
void TFeriados::setEntry(bool open)
{
    m_open = open;
    m_fecha->setVisible(open);
    m_fechaText->setVisible(!open);
    m_fecha->setEnabled(open);
    m_motivo->setEnabled(open);
    m_grabar->setEnabled(open);
}

// An index outside m_rows is ignored, which covers the -1 the grid sends when it has no current
// row.
void TFeriados::mMostrar(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_fechaText->setText(m_rows[row].fecha.toString(kDateText));
    m_fecha->setDate(m_rows[row].fecha);
    m_motivo->setText(m_rows[row].tipo);
    setEntry(false);
    m_lnuevo = false;
    m_editing = -1;
}

void TFeriados::mAgregar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    m_lnuevo = true;
    // With -1 no row is exempt in mValidaCodigo, so a new holiday is compared with every stored
    // date.
    m_editing = -1;
    m_fecha->setDate(QDate::currentDate());
    m_motivo->clear();
    setEntry(true);
    // Follows setEntry because a hidden or disabled field cannot take the focus.
    m_fecha->setFocus();
}

void TFeriados::mEditar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    if (m_rows.isEmpty()) {
        msgInfo(QStringLiteral("Primero Agrege un Nuevo Feriado"));
        return;
    }
    const int row = selected();
    if (row < 0)
        return;
    m_lnuevo = false;
    // Kept as an index so that mGuardar can still find the stored date after the field has been
    // changed.
    m_editing = row;
    m_fecha->setDate(m_rows[row].fecha);
    m_motivo->setText(m_rows[row].tipo);
    setEntry(true);
}

// Refuses an invalid date silently and a repeated one with a message. With 01/01 and 01/05 listed
// and the second being edited, 01/05 passes as its own date, while 01/01 is refused.
bool TFeriados::mValidaCodigo()
{
    const QDate date = m_fecha->date();
    if (!date.isValid())
        return false;
    for (int i = 0; i < m_rows.size(); ++i) {
        // An edited holiday that keeps its date is no repeated date.
        if (i == m_editing || m_rows[i].fecha != date)
            continue;
        msgInfo(QStringLiteral("Feriado ya existe"), QStringLiteral("Confirme "));
        return false;
    }
    return true;
}

bool TFeriados::eventFilter(QObject *watched, QEvent *event)
{
    // Only warns early, while adding: the result is not used and the focus moves on. mGuardar
    // makes the check that counts.
    if (watched == m_fecha && event->type() == QEvent::FocusOut && m_open && m_lnuevo)
        mValidaCodigo();
    return QDialog::eventFilter(watched, event);
}

void TFeriados::mGuardar()
{
    // The entry must be open, since m_lnuevo and m_editing describe an entry only then.
    if (!m_open || globals().NNIVELACCESO <= 2)
        return;
    const HolidayRow row{m_fecha->date(), m_motivo->text().trimmed().toUpper()};
    // The m_rows index to show after saving: the last one for a new holiday, the edited one for a
    // change.
    int follow = -1;
    if (m_lnuevo) {
        if (!msgYesNo(QStringLiteral("Esta seguro de ") + QStringLiteral("Agregar un nuevo Feriado ?"),
                      QStringLiteral("Confirme ")))
            return;
        if (!mValidaCodigo())
            return;
        WAITON(QStringLiteral("Guardando"));
        const bool ok = m_store.insert(row);
        WAITOFF();
        if (!ok) {
            msgStop(QStringLiteral("Error al grabar feriado"));
            reject();
            return;
        }
        // The new holiday goes to the end whatever its date, so with 12 rows before, `follow` is
        // 12.
        m_rows.append(row);
        showRows();
        follow = int(m_rows.size()) - 1;
    } else {
        if (m_editing < 0)
            return;
        if (!msgYesNo(QStringLiteral("Esta seguro de Modificar los Datos "), QStringLiteral("Confirme ")))
            return;
        if (!mValidaCodigo())
            return;
        WAITON(QStringLiteral("Guardando"));
        // The stored date is the key of the row to change, so m_rows must still hold the old one
        // here; it is overwritten only after success.
        const bool ok = m_store.update(m_rows[m_editing].fecha, row);
        WAITOFF();
        if (!ok) {
            // The list keeps the stored row.
            msgStop(QStringLiteral("Error al grabar feriado"));
            reject();
            return;
        }
        m_rows[m_editing] = row;
        showRows();
        follow = m_editing;
    }
    setEntry(false);
    m_grid->selectRow(follow);
    // Called directly as well, because the grid reports only a change of its current row and the
    // fields must show the saved values in any case.
    mMostrar(follow);
}

// Deletes by the date in m_rows, not by the one in the date field, which only has to be valid.
void TFeriados::mEliminar()
{
    if (globals().NNIVELACCESO <= 3)
        return;
    if (m_rows.isEmpty()) {
        msgInfo(QStringLiteral("Primero Agrege un nuevo Feriado"));
        return;
    }
    const int row = selected();
    if (row < 0 || !m_fecha->date().isValid())
        return;
    if (!msgYesNo(QStringLiteral("Esta seguro de Eliminar esta Fecha"), QStringLiteral("Confirme ")))
        return;
    WAITON(QStringLiteral("Eliminando"));
    const bool ok = m_store.remove(m_rows[row].fecha);
    WAITOFF();
    if (!ok) {
        msgStop(QStringLiteral("Error en la eliminación de un feriado"));
        reject();
        return;
    }
    // The list in memory follows only after the store has deleted the row. Every later index moves
    // down by one, so the grid is refilled before a row is selected.
    m_rows.removeAt(row);
    showRows();
    m_fechaText->clear();
    m_motivo->clear();
    if (!m_rows.isEmpty()) {
        m_grid->selectRow(0);
        mMostrar(0);
    }
}

void TFeriados::mListar()
{
    if (globals().NNIVELACCESO <= 1)
        return;
    const reports::ReportContext context = reports::programReportContext();
    const reports::ReportRow *report =
        reports::findReportByCode(context.ADATAREP, QString::fromLatin1(kHolidayListingCode));
    // When the catalogue has no report with this code, the command ends without a message.
    if (!report)
        return;
    QList<QVariantList> lines;
    // Prints m_rows in its own order, so sorting the grid does not change the listing. Each line
    // is date, then text.
    for (const HolidayRow &r : m_rows)
        lines.append({r.fecha.toString(kDateText), r.tipo});
    reports::ListingPrint how;
    how.previewTitle = QStringLiteral("Reporte de Feriados");
    how.errorText = QStringLiteral("Error al Listar Fechas");
    if (reports::ReportPrinter(context, this).print(report, lines, reports::HeaderDataSet::catalogue(context), how)
        == reports::PrintOutcome::Failed)
        reject();
}

void TFeriados::mSalir()
{
    close();
}

// Accepting, rejecting and closing a visible dialog all pass through here, so the disconnect has
// this one place and comes before the dialog ends.
void TFeriados::done(int result)
{
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
