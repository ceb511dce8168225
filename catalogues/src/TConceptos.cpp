/*
 * Builds and runs the dialog that lists the concepts and adds, edits, deletes and prints them. The
 * rows loaded from the store sit in m_rows, and the list model repeats them in the same order, so
 * a row number means the same concept in both. Selecting a row fills the fields through mMostrar;
 * mAgregar or mEditar then unlocks them, and mGuardar writes them back. lnuevo decides between
 * insert and update, and oMoti carries the motive letter to be saved. The access level is checked
 * again inside the methods: above 1 to print, above 2 to add, edit or save, above 3 to delete.
 */
#include "TConceptos.h"

#include "CatalogueListing.h"
#include "MaintenanceMenu.h"
#include "ConceptRules.h"
#include "ProgramReportContext.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
// Placeholder shown while a new concept has no type or motive chosen; it is not an item, so the
// index stays -1 and mGuardar can detect the missing choice.
const QString kSeleccione = QStringLiteral("[Seleccione]");


// Line edit that turns typed text into capitals. It listens to textEdited, which setText does not
// emit, so the rewrite inside the handler cannot call itself again.
QLineEdit *upperEdit(QWidget *parent, int length)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(length);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        // setText moves the cursor to the end, so its position is taken first and put back;
        // otherwise typing in the middle of a text would jump.
        const int at = edit->cursorPosition();
        edit->setText(t.toUpper());
        edit->setCursorPosition(at);
    });
    return edit;
}
} // namespace

TConceptos::TConceptos(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TConceptos"));
    setWindowTitle(QStringLiteral("Mantenimiento de Conceptos"));
    setFont(arialFont(8));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(new QMenuBar(this));
    toolBar = new QToolBar(this);
    layout->addWidget(toolBar);

    auto *datos = new QGroupBox(QStringLiteral("Datos"), this);
    datos->setFont(arialFont(10, true));
    auto *form = new QFormLayout(datos);
    codigo = upperEdit(datos, 1);
    codigo->setFont(arialFont(12, true));
    // Warns of a repeated code as soon as the user leaves the field. The result is not used here,
    // because mGuardar runs the same check again before it inserts.
    connect(codigo, &QLineEdit::editingFinished, this, [this] {
        if (lnuevo && codigo->isEnabled())
            mValidaConcepto();
    });
    descripcion = new QLineEdit(datos);
    descripcion->setMaxLength(30);
    abreviatura = new QLineEdit(datos);
    abreviatura->setMaxLength(5);
    tipoLetra = upperEdit(datos, 1);
    tipoLetra->setEnabled(false);
    tipo = new QComboBox(datos);
    tipo->setFont(arialFont(14, true));
    // activated is emitted for the user's own choice and not for setCurrentText or
    // setCurrentIndex, so mMostrar and showPlaceholder can move both boxes without running the
    // mSelecciona methods.
    connect(tipo, &QComboBox::activated, this, &TConceptos::mSeleccionaTipo);
    motivo = new QComboBox(datos);
    motivo->setFont(arialFont(14, true));
    connect(motivo, &QComboBox::activated, this, &TConceptos::mSeleccionaMotivo);
    // The large type shows each choice whole ("NO REMUNERABLE"), beside the letter of
    // the type, which needs no more room than a letter.
    for (QComboBox *c : {tipo, motivo})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QWidget *w : std::initializer_list<QWidget *>{codigo, descripcion, abreviatura, tipoLetra})
        w->setFont(w == codigo ? arialFont(12, true) : arialFont(8));
    // Room for two wide letters plus 16 pixels of margin, measured after the font is set because
    // the width depends on it.
    tipoLetra->setMaximumWidth(tipoLetra->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 16);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(tipoLetra);
    typeRow->addWidget(new QLabel(QStringLiteral("Remunerable"), datos));
    typeRow->addWidget(tipo, 1);
    form->addRow(QStringLiteral("Código"), codigo);
    form->addRow(QStringLiteral("Descripción"), descripcion);
    form->addRow(QStringLiteral("Abreviatura"), abreviatura);
    form->addRow(QStringLiteral("Tipo"), typeRow);
    form->addRow(QStringLiteral("Motivo"), motivo);
    guardar = new QPushButton(QStringLiteral("Guardar"), datos);
    connect(guardar, &QPushButton::clicked, this, &TConceptos::mGuardar);
    form->addRow(guardar);
    layout->addWidget(datos);

    auto *listado = new QGroupBox(QStringLiteral("Listado de Conceptos"), this);
    listado->setFont(arialFont(10, true));
    auto *listLayout = new QVBoxLayout(listado);
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    lista = new QTableView(listado);
    lista->setModel(m_model);
    lista->setFont(arialFont(8));
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista->setColumnWidth(0, 61);
    lista->setColumnWidth(1, 318);
    // A click on a header sorts m_rows itself and not just the view, so that row numbers keep
    // matching. The sort is stable: clicking Código and then Descripción leaves equal descriptions
    // in code order.
    connect(lista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int at = currentRow();
        // The selection is remembered by code, since the sort may move the concept to another row
        // number.
        const QString selected = at >= 0 ? m_rows.at(at).value(0) : QString();
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [column](const QStringList &a, const QStringList &b) { return a.value(column) < b.value(column); });
        // The same concept stays selected, and what is shown or being typed stays in the fields.
        m_sorting = true;
        refreshList(selected);
        m_sorting = false;
    });
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(lista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Emptying the model makes the current index invalid, and that change is ignored.
                // During a sort the reselected row is ignored too, because mMostrar would
                // overwrite the fields and lock them.
                if (current.isValid() && !m_sorting)
                    mMostrar(current.row());
            });
    listLayout->addWidget(lista);
    layout->addWidget(listado);

    statusBar = new QStatusBar(this);
    statusBar->showMessage(QStringLiteral("Opciones para el mantenimiento de Conceptos"));
    layout->addWidget(statusBar);

    mCrearCabecera();
    setEditing(false, false);
    resize(480, 600);
    if (!mCargaArray()) {
        msgStop(QStringLiteral("Error al Cargar los Conceptos"), QStringLiteral("Importante"));
        endWhileBuilt(*this);
    }
}

void TConceptos::mCrearCabecera()
{
    MaintenanceActions a = maintenanceActionsOf(this);
    a.listMenu = QStringLiteral("Listado");
    a.listTool = QStringLiteral(" Lista ");
    a.helpTopic = QStringLiteral("Conceptos");
    // The menu bar is fetched back from the layout, so the constructor has to set it there before
    // calling this method.
    buildMaintenanceMenu(qobject_cast<QMenuBar *>(layout()->menuBar()), toolBar, globals().NNIVELACCESO, a);
}

void TConceptos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once. Filling the boxes and choosing the first row happens
    // on the first showing, so a later one leaves the user's entry alone.
    if (m_loaded)
        return;
    m_loaded = true;
    motivo->clear();
    motivo->addItems(concepts::motiveItems());
    showPlaceholder(motivo, QStringLiteral("[SELECCIONE UN MOTIVO]"));
    tipo->clear();
    tipo->addItems(concepts::typeItems());
    showPlaceholder(tipo, QStringLiteral("[SELECCIONE UN TIPO]"));
    // With no concepts there is nothing to show, so a user who may add goes straight into a new
    // entry; others get locked fields.
    if (m_rows.isEmpty()) {
        if (globals().NNIVELACCESO > 2)
            mAgregar();
        return;
    }
    lista->selectRow(0);
    // selectRow reports a change only if the current row really changes, so the fields are also
    // filled directly.
    mMostrar(0);
}

bool TConceptos::mCargaArray()
{
    WAITON(QStringLiteral("Cargando Conceptos"));
    const auto rows = m_store.concepts();
    WAITOFF();
    // A failed query leaves m_rows and the list as they were. An empty result is not a failure and
    // gives an empty list.
    if (!rows)
        return false;
    m_rows = *rows;
    refreshList();
    return true;
}

// Copies code and description into the model; the other columns stay in m_rows and are read from
// there by mMostrar. Without a code no row is selected afterwards, so callers that need one select
// it themselves.
void TConceptos::refreshList(const QString &selectCode)
{
    // Removing the rows keeps the header labels, which clearing the whole model would drop.
    m_model->removeRows(0, m_model->rowCount());
    int selected = -1;
    for (const QStringList &r : std::as_const(m_rows)) {
        auto *code = new QStandardItem(r.value(0));
        code->setFont(arialFont(12, true));
        code->setTextAlignment(Qt::AlignCenter);
        m_model->appendRow({code, new QStandardItem(r.value(1))});
        if (!selectCode.isEmpty() && r.value(0) == selectCode)
            selected = m_model->rowCount() - 1;
    }
    // The rebuilt list keeps a current row, so that "Editar" works on the concept shown.
    if (selected >= 0)
        lista->selectRow(selected);
}

// Row number valid for m_rows, or -1 when nothing is current; callers test for a negative value
// before using it as an index.
int TConceptos::currentRow() const
{
    const QModelIndex i = lista->currentIndex();
    return i.isValid() && i.row() < m_rows.size() ? i.row() : -1;
}

void TConceptos::showPlaceholder(QComboBox *list, const QString &text)
{
    // The placeholder is drawn only while no item is chosen, hence the index -1.
    list->setPlaceholderText(text);
    list->setCurrentIndex(-1);
}

// The code has its own switch because it is the key: it can be typed for a new concept but not
// changed on an existing one. tipoLetra is not listed, as it stays disabled and follows the type
// box.
void TConceptos::setEditing(bool on, bool code)
{
    codigo->setEnabled(code);
    for (QWidget *w : std::initializer_list<QWidget *>{descripcion, abreviatura, tipo, motivo, guardar})
        w->setEnabled(on);
}

void TConceptos::mMostrar(int row)
{
    // A row outside the list blanks the fields; mEliminar passes -1 on purpose after deleting the
    // last concept.
    if (row < 0 || row >= m_rows.size()) {
        for (QLineEdit *e : {codigo, descripcion, abreviatura, tipoLetra})
            e->clear();
        showPlaceholder(tipo, QString());
        showPlaceholder(motivo, QString());
        return;
    }
    const QStringList &r = m_rows.at(row);
    codigo->setText(r.value(0));
    descripcion->setText(r.value(1));
    abreviatura->setText(r.value(2));
    tipoLetra->setText(r.value(3));
    // setCurrentText finds the item with this text, so the boxes must already hold their items,
    // which showEvent adds.
    tipo->setCurrentText(concepts::typeItem(r.value(3)));
    const QString item = concepts::motiveItem(r.value(4));
    if (!item.isEmpty())
        motivo->setCurrentText(item);
    // Showing a concept ends an entry in progress: clicking a row while adding drops what was
    // typed, and the fields are locked again.
    lnuevo = false;
    setEditing(false, false);
}

void TConceptos::mAgregar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    lnuevo = true;
    // The fields are enabled before the code receives the focus, since a disabled widget does not
    // take it.
    setEditing(true, true);
    showPlaceholder(tipo, kSeleccione);
    showPlaceholder(motivo, kSeleccione);
    for (QLineEdit *e : {codigo, descripcion, abreviatura, tipoLetra})
        e->clear();
    // Emptied so that the motive of a concept edited earlier cannot end up in the new one.
    oMoti.clear();
    codigo->setFocus();
}

void TConceptos::mEditar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    const int row = currentRow();
    if (row < 0) {
        msgInfo(QStringLiteral("Primero Agrege un Nuevo Concepto"), QStringLiteral("Aviso"));
        close();
        return;
    }
    // Reloads the stored values and sets lnuevo to false, so that Guardar updates. It also locks
    // the fields, which is why setEditing comes after it.
    mMostrar(row);
    setEditing(true, false);
    // mMostrar moves the motive box without touching oMoti. Loading the letter here keeps the
    // stored motive if the user saves without choosing another.
    oMoti = m_rows.at(row).value(4).trimmed();
    descripcion->setFocus();
}

void TConceptos::mSeleccionaTipo(int index)
{
    // The letter placed in tipoLetra is what gets saved; mGuardar looks at the box merely to see
    // that something is chosen.
    if (index >= 0)
        tipoLetra->setText(concepts::typeLetter(tipo->itemText(index)));
}

void TConceptos::mSeleccionaMotivo(int index)
{
    if (index >= 0)
        oMoti = concepts::motiveLetter(motivo->itemText(index));
}

// Tells whether the typed code can be used for a new concept. An empty code gives false without a
// message; one already in m_rows gives false with a message. The check covers the loaded rows, so
// the insert may still report a duplicate.
bool TConceptos::mValidaConcepto()
{
    const QString code = codigo->text().trimmed();
    if (code.isEmpty())
        return false;
    for (const QStringList &r : std::as_const(m_rows))
        if (sameCode(r.value(0), code)) {
            msgInfo(QStringLiteral("Codigo de Concepto ya existe"), QStringLiteral("Confirme "));
            return false;
        }
    return true;
}

void TConceptos::mGuardar()
{
    if (globals().NNIVELACCESO <= 2 || !guardar->isEnabled())
        return;
    if (tipo->currentIndex() < 0) {
        msgInfo(QStringLiteral("Seleccione un Tipo"));
        return;
    }
    if (motivo->currentIndex() < 0) {
        msgInfo(QStringLiteral("Seleccione un Motivo"));
        return;
    }
    if (lnuevo && codigo->text().trimmed().isEmpty()) {
        msgInfo(QStringLiteral("Ingrese el Codigo"), QStringLiteral("Aviso"));
        codigo->setFocus();
        return;
    }
    // The order must match the columns mMostrar reads: 0 code, 1 description, 2 abbreviation, 3
    // type letter, 4 motive letter.
    const QStringList row = {codigo->text().trimmed().toUpper(), descripcion->text().trimmed(),
                             abreviatura->text().trimmed(), tipoLetra->text().trimmed(), oMoti};
    // Remembered rather than reported at once, so that the error message appears after WAITOFF.
    bool failed = false;
    WAITON(QStringLiteral("Guardando"));
    if (lnuevo) {
        if (msgYesNo(QStringLiteral("Esta seguro de ") + QStringLiteral("Agregar un nuevo Concepto Laboral"),
                     QStringLiteral("Confirme "))
            && mValidaConcepto()) {
            switch (m_store.insertConcept(row)) {
            case InsertOutcome::Inserted:
                m_rows.append(row);
                // Selecting the new row runs mMostrar through the selection signal. With 12
                // concepts loaded, the new one gets index 12 in both m_rows and the model.
                refreshList(row.value(0));
                break;
            case InsertOutcome::Duplicate:
                msgInfo(QStringLiteral("Codigo de Concepto ya existe"), QStringLiteral("Confirme "));
                break;
            case InsertOutcome::Failed:
                failed = true;
                break;
            }
        }
    } else if (msgYesNo(QStringLiteral("Esta seguro de Modificar los Datos "), QStringLiteral("Confirme "))) {
        const int at = currentRow();
        QStringList keyed = row;
        // The update goes out under the code exactly as it was loaded, not the trimmed and
        // capitalised text of the field.
        if (at >= 0)
            keyed[0] = m_rows.at(at).value(0);
        if (m_store.updateConcept(keyed)) {
            if (at >= 0) {
                m_rows[at] = keyed;
                // The description is the one listed column that can change here, so its cell is
                // rewritten in place and the selection is not disturbed.
                m_model->item(at, 1)->setText(keyed.value(1));
            }
        } else {
            failed = true;
        }
    }
    WAITOFF();
    lnuevo = false;
    setEditing(false, false);
    if (failed)
        msgStop(QStringLiteral("Error al Grabar el Concepto"), QStringLiteral("Importante"));
}

void TConceptos::mEliminar()
{
    if (globals().NNIVELACCESO <= 3)
        return;
    if (m_rows.isEmpty()) {
        msgInfo(QStringLiteral("Primero Agrege un nuevo Concepto"), QStringLiteral("Aviso"));
        return;
    }
    const int row = currentRow();
    if (row < 0 || codigo->text().trimmed().isEmpty()) {
        msgInfo(QStringLiteral("Debe Seleccionar un Concepto para Eliminar"), QStringLiteral("Aviso"));
        return;
    }
    if (!msgYesNo(QStringLiteral("Esta seguro de Eliminar el Concepto"), QStringLiteral("Confirme ")))
        return;
    // Taken from the row as stored, and copied before the row is removed from m_rows.
    const QString code = m_rows.at(row).value(0);
    WAITON(QStringLiteral("Revisando"));
    const auto used = m_store.conceptInUse(code);
    WAITOFF();
    // Three outcomes: no value means the query failed and the dialog closes, true means the
    // concept is in use and stays, false lets the deletion go ahead.
    if (!used) {
        msgStop(QStringLiteral("Error en la conexion a la base de datos"));
        close();
        return;
    }
    if (*used) {
        msgInfo(QStringLiteral("Este codigo no puede ser eliminado.\r\nHay registros de este concepto."),
                QStringLiteral("Aviso"));
        return;
    }
    WAITON(QStringLiteral("Eliminando"));
    const bool deleted = m_store.deleteConcept(code);
    WAITOFF();
    if (!deleted) {
        msgStop(QStringLiteral("Error al Eliminar Concepto"));
        return;
    }
    // Removed from memory only after the store has confirmed the deletion, so a failure leaves the
    // list as it was.
    m_rows.removeAt(row);
    refreshList();
    guardar->setEnabled(false);
    if (!m_rows.isEmpty()) {
        lista->selectRow(0);
        mMostrar(0);
    } else {
        mMostrar(-1);
    }
}

void TConceptos::mListar()
{
    if (globals().NNIVELACCESO <= 1)
        return;
    globals().CFECHA = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const reports::ReportContext context = reports::programReportContext();
    // Five field names, A to E, as many as the columns mGuardar builds. The rows are printed in
    // their present order, including one chosen by clicking a header.
    const CatalogueListing listing{QStringLiteral("MCONC001"), QStringLiteral("Reporte de Conceptos"),
                                   {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                    QStringLiteral("E")},
                                   QStringLiteral("Error al Listar los Conceptos")};
    printCatalogueListing(listing, m_rows, context, this);
}

void TConceptos::mAyuda()
{
    if (help())
        help()->show(QStringLiteral("Conceptos"), QStringLiteral("Ayuda Conceptos "), this);
}

void TConceptos::mSalir()
{
    close();
}

void TConceptos::done(int result)
{
    // Closing the visible dialog also ends up here, through reject. m_store works over this
    // connection, so no store call may follow.
    oSqlOpciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
