/*
 * Runs the maintenance dialog of one code catalogue, with captions, fields, messages and report
 * settings all taken from a CodeCatalogue. The constructor builds the widgets and loads the stored
 * rows into m_model, which then serves as the list on screen and the source for the fields, the
 * listing and the grant list in globals(). Selecting a row copies it into locked fields; mAgregar
 * and mEditar unlock them and set lnuevo, by which mGuardar chooses between insert and update. The
 * model changes only after the store has accepted a change. The actions test NNIVELACCESO
 * themselves: above 1 to list, above 2 to add, edit or save, above 3 to delete.
 */
#include "CatalogueForm.h"

#include "CatalogueListing.h"
#include "MaintenanceMenu.h"
#include "ProgramReportContext.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QFormLayout>
#include <QGroupBox>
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

// textEdited fires for the user's typing but not for setText, so the handler does not call itself.
// setText moves the cursor to the end, hence the saved position: without it, typing in the middle
// of a word would jump.
void keepUpper(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        const int at = edit->cursorPosition();
        edit->setText(t.toUpper());
        edit->setCursorPosition(at);
    });
}
} // namespace

CatalogueForm::CatalogueForm(const CodeCatalogue &catalogue, QWidget *owner) : QDialog(owner), m_catalogue(catalogue)
{
    setObjectName(catalogue.formClass);
    setWindowTitle(catalogue.caption);
    setFont(arialFont(8));
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);

    auto *datos = new QGroupBox(QStringLiteral("Datos"), this);
    datos->setFont(arialFont(10, true));
    auto *form = new QFormLayout(datos);
    // Field i edits column i of the model, and field 0 is the code. mMostrar, mEditar and mGuardar
    // rely on this order, and the model must have at least as many columns as there are fields.
    for (int i = 0; i < catalogue.fields.size(); ++i) {
        const CatalogueField &f = catalogue.fields.at(i);
        auto *edit = new QLineEdit(datos);
        edit->setFont(i == 0 && catalogue.largeCode ? arialFont(12, true) : arialFont(8));
        edit->setMaxLength(f.length);
        // Digits fields accept up to the field's length in digits, or nothing: length 3 gives
        // \d{0,3}.
        if (f.input == FieldInput::Upper)
            keepUpper(edit);
        else if (f.input == FieldInput::Digits)
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,%1}").arg(f.length)), edit));
        if (i == 0) {
            QPalette p = edit->palette();
            p.setColor(QPalette::Text, QColor(0, 0, 128));
            edit->setPalette(p);
            // Warns of a code already in the list as soon as the user leaves the field, and only
            // while adding. The result is dropped here because mGuardar checks again before it
            // inserts.
            connect(edit, &QLineEdit::editingFinished, this, [this] {
                if (lnuevo && m_fields.first()->isEnabled())
                    mValidaCodigo();
            });
        }
        auto *label = new QLabel(f.label, datos);
        label->setFont(arialFont(8));
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, QColor(128, 0, 0));
        label->setPalette(lp);
        form->addRow(label, edit);
        m_fields << edit;
    }
    m_grabar = new QPushButton(QStringLiteral("Grabar"), datos);
    connect(m_grabar, &QPushButton::clicked, this, &CatalogueForm::mGuardar);
    form->addRow(m_grabar);
    layout->addWidget(datos);

    auto *listado = new QGroupBox(catalogue.listGroup, this);
    listado->setFont(arialFont(10, true));
    auto *listLayout = new QVBoxLayout(listado);
    m_model = new QStandardItemModel(0, catalogue.columns().size(), this);
    m_model->setHorizontalHeaderLabels({catalogue.codeCaption, catalogue.nameCaption});
    m_view = new QTableView(listado);
    // The view shows the model directly, with no proxy. Sorting therefore reorders the model
    // itself, and a row number of the view is also valid in the model.
    m_view->setModel(m_model);
    m_view->setFont(arialFont(10));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting by a column click; the rows keep the loading order until then.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setFixedHeight(30);
    m_view->setColumnWidth(0, catalogue.codeWidth);
    m_view->setColumnWidth(1, catalogue.nameWidth);
    // Columns past the name are hidden, not dropped: their values still fill the fields and go out
    // with rows().
    for (int c = 2; c < m_model->columnCount(); ++c)
        m_view->setColumnHidden(c, true);
    // Has to come after setModel, which gives the view a new selection model. Moving to another
    // row during an add or edit abandons it, as mMostrar overwrites what was typed and locks the
    // fields.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    mMostrar(current.row());
            });
    listLayout->addWidget(m_view);
    layout->addWidget(listado);

    m_status = new QStatusBar(this);
    m_status->showMessage(catalogue.statusText);
    layout->addWidget(m_status);

    mCrearCabecera();
    setFieldsEnabled(false, false);
    resize(500, 620);
    if (!mCargaArray()) {
        msgStop(m_catalogue.loadError);
        endWhileBuilt(*this);
    }
}

// Needs the menu bar already set on the layout and the tool bar created. The access level is
// handed over once, here, while the action methods read it again when they run.
void CatalogueForm::mCrearCabecera()
{
    MaintenanceActions a = maintenanceActionsOf(this);
    a.listMenu = m_catalogue.listMenu;
    a.listTool = m_catalogue.listTool;
    a.helpTopic = m_catalogue.helpTopic;
    buildMaintenanceMenu(qobject_cast<QMenuBar *>(layout()->menuBar()), m_toolBar, globals().NNIVELACCESO, a);
}

void CatalogueForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing picks a row or starts an add; later ones leave the form as it was.
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_model->rowCount() == 0) {
        // An empty catalogue opens ready for its first row, for an operator who may add.
        if (globals().NNIVELACCESO > 2)
            mAgregar();
        return;
    }
    m_view->selectRow(0);
    // Selecting a row already shows it through currentRowChanged, but that signal stays silent
    // when row 0 was current before; the direct call covers this case.
    mMostrar(0);
}

// False means the read failed; an empty catalogue is a success with no rows. The old rows go
// first, so a failed read leaves the list empty.
bool CatalogueForm::mCargaArray()
{
    m_model->removeRows(0, m_model->rowCount());
    WAITON(m_catalogue.loadingWait);
    const auto rows = m_store.rows(m_catalogue);
    WAITOFF();
    if (!rows)
        return false;
    for (const QStringList &r : *rows)
        appendRow(r);
    return true;
}

// Rows come in the order on screen, so a sort by column also changes the order of the printed
// listing and of the grant list.
QList<QStringList> CatalogueForm::rows() const
{
    QList<QStringList> out;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m_model->columnCount(); ++c)
            row << m_model->item(r, c)->text();
        out << row;
    }
    return out;
}

int CatalogueForm::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Puts an item in every column, with empty text where `values` is short. Other methods use
// item(row, column) without a null test and depend on this.
void CatalogueForm::appendRow(const QStringList &values)
{
    QList<QStandardItem *> items;
    for (int c = 0; c < m_model->columnCount(); ++c)
        items << new QStandardItem(values.value(c));
    m_model->appendRow(items);
}

// Columns beyond the given values keep their text: two values leave a third column untouched.
void CatalogueForm::replaceRow(int row, const QStringList &values)
{
    for (int c = 0; c < values.size() && c < m_model->columnCount(); ++c)
        m_model->item(row, c)->setText(values.at(c));
}

// The code has its own switch because it is the key: adding uses (true, true), editing (true,
// false) and the locked state (false, false). The save button follows `on`.
void CatalogueForm::setFieldsEnabled(bool on, bool code)
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setEnabled(i == 0 ? code : on);
    m_grabar->setEnabled(on);
}

void CatalogueForm::clearFields()
{
    for (QLineEdit *f : std::as_const(m_fields))
        f->clear();
}

QStringList CatalogueForm::fieldValues() const
{
    QStringList out;
    for (const QLineEdit *f : m_fields)
        out << f->text().trimmed();
    return out;
}

// The code is cleared before the range test, so a row out of range leaves it empty, which
// mEliminar takes as nothing selected. A valid row also ends an add in progress.
void CatalogueForm::mMostrar(int row)
{
    m_fields.first()->clear();
    if (row < 0 || row >= m_model->rowCount())
        return;
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(m_model->item(row, i)->text());
    lnuevo = false;
    for (QLineEdit *f : std::as_const(m_fields))
        f->setEnabled(false);
    // Without this setting the save button keeps the state it had.
    if (m_catalogue.showDisablesSave)
        m_grabar->setEnabled(false);
}

void CatalogueForm::mAgregar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    lnuevo = true;
    setFieldsEnabled(true, true);
    m_grabar->setVisible(true);
    clearFields();
    m_fields.first()->setText(m_catalogue.presetCode);
    m_fields.first()->setFocus();
}

void CatalogueForm::mEditar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    const int row = currentRow();
    if (m_model->rowCount() == 0 || row < 0) {
        msgInfo(m_catalogue.noRowsEdit, QStringLiteral("Aviso"));
        return;
    }
    lnuevo = false;
    // Filled again from the list, since the fields may still hold text from an add that was not
    // saved.
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(m_model->item(row, i)->text());
    setFieldsEnabled(true, false);
    m_fields.value(1)->setFocus();
}

// Searches only the rows loaded in this form. A code stored meanwhile from elsewhere shows up as
// InsertOutcome::Duplicate in mGuardar. An empty code gives false without a message.
bool CatalogueForm::mValidaCodigo()
{
    const QString code = m_fields.first()->text().trimmed();
    if (code.isEmpty())
        return false;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (sameCode(m_model->item(r, 0)->text(), code)) {
            msgInfo(m_catalogue.duplicateMessage, QStringLiteral("Confirme "));
            return false;
        }
    return true;
}

// grantList is a pointer to a member of globals(), so the catalogue itself names the list to
// replace.
void CatalogueForm::rebuildGrantList(int separator)
{
    globals().*(m_catalogue.grantList) = grantListOf(rows(), separator);
}

void CatalogueForm::fail(const QString &text, const QString &title)
{
    msgStop(text, title);
    close();
}

// Past the empty-code test, all paths end alike: grant list rebuilt, wait window closed, fields
// locked. Answering No or meeting a duplicate therefore also ends the edit, and the user must
// start it again. An empty code returns earlier and leaves the fields open for correction.
void CatalogueForm::mGuardar()
{
    if (globals().NNIVELACCESO <= 2 || !m_grabar->isEnabled())
        return;
    const QStringList values = fieldValues();
    if (lnuevo && values.first().isEmpty()) {
        msgInfo(QStringLiteral("Ingrese el Codigo"), QStringLiteral("Aviso"));
        m_fields.first()->setFocus();
        return;
    }
    // Only noted in the branches; the error is shown at the end, once the wait window is gone.
    bool failed = false;
    WAITON(QStringLiteral("Guardando"));
    if (lnuevo) {
        if (msgYesNo(m_catalogue.addQuestion, QStringLiteral("Confirme ")) && mValidaCodigo()) {
            switch (m_store.insertRow(m_catalogue, values)) {
            case InsertOutcome::Inserted: {
                QStringList row = values;
                while (row.size() < m_model->columnCount())
                    row << QString();
                appendRow(row);
                break;
            }
            case InsertOutcome::Duplicate:
                msgInfo(m_catalogue.duplicateMessage, QStringLiteral("Confirme "));
                break;
            case InsertOutcome::Failed:
                failed = true;
                break;
            }
        }
    } else if (msgYesNo(QStringLiteral("Esta seguro de Modificar los Datos "), QStringLiteral("Confirme "))) {
        // The code is taken as the list holds it, because fieldValues trims: a stored "07 " would
        // otherwise go to updateRow as "07".
        const int row = currentRow();
        QStringList keyed = values;
        if (row >= 0)
            keyed[0] = m_model->item(row, 0)->text();
        if (m_store.updateRow(m_catalogue, keyed)) {
            if (row >= 0)
                replaceRow(row, keyed);
        } else {
            failed = true;
        }
    }
    rebuildGrantList(m_catalogue.saveSeparator);
    WAITOFF();
    lnuevo = false;
    setFieldsEnabled(false, false);
    if (failed)
        msgStop(m_catalogue.saveError, m_catalogue.saveErrorTitle);
}

// True only when the count arrived and is zero. A count of 3 gives the refusal and false; no count
// gives false with *failed set, so that the caller can tell a code in use from a failed query.
bool CatalogueForm::mRevisar(const QString &code, bool *failed)
{
    WAITON(m_catalogue.checkWait);
    const auto staff = m_store.staffUsing(m_catalogue, code);
    WAITOFF();
    *failed = !staff;
    if (staff && *staff > 0) {
        msgInfo(m_catalogue.inUseRefusal, QStringLiteral("Aviso"));
        return false;
    }
    return staff.has_value();
}

void CatalogueForm::mEliminar()
{
    if (globals().NNIVELACCESO <= 3)
        return;
    if (m_model->rowCount() == 0) {
        msgInfo(m_catalogue.noRowsDelete, QStringLiteral("Aviso"));
        return;
    }
    const int row = currentRow();
    if (row < 0 || m_fields.first()->text().trimmed().isEmpty()) {
        msgInfo(m_catalogue.noSelection, QStringLiteral("Aviso"));
        return;
    }
    if (!msgYesNo(m_catalogue.deleteQuestion, QStringLiteral("Confirme ")))
        return;
    // What is deleted is the row selected in the list, whatever the code field shows.
    const QString code = m_model->item(row, 0)->text();
    bool checkFailed = false;
    if (mRevisar(code, &checkFailed)) {
        WAITON(QStringLiteral("Eliminando"));
        const bool deleted = m_store.deleteRow(m_catalogue, code);
        WAITOFF();
        // A failed delete leaves the list and the form as they are, whereas a failed usage check
        // closes the form below.
        if (!deleted) {
            rebuildGrantList(2);
            msgStop(m_catalogue.deleteError);
            return;
        }
        m_model->removeRow(row);
        m_grabar->setEnabled(false);
        // Removing the current row can make the view move to a neighbour and show it, so the
        // fields are cleared afterwards. They stay empty if that was the last row; otherwise the
        // first row is shown.
        clearFields();
        if (m_model->rowCount() > 0) {
            m_view->selectRow(0);
            mMostrar(0);
        }
    }
    rebuildGrantList(2);
    if (checkFailed)
        fail(QStringLiteral("Error en la conexion a la base de datos"));
}

void CatalogueForm::mListar()
{
    if (globals().NNIVELACCESO <= 1)
        return;
    QStringList fields;
    // Report fields are named by letter in column order: three fields give A, B and C.
    for (int i = 0; i < m_catalogue.reportFields; ++i)
        fields << QString(QLatin1Char(char('A' + i)));
    const reports::ReportContext context = reports::programReportContext();
    const CatalogueListing listing{m_catalogue.reportCode, m_catalogue.reportCaption, fields, m_catalogue.listError};
    // Only a failed print closes the form; other outcomes leave it open.
    if (printCatalogueListing(listing, rows(), context, this) == reports::PrintOutcome::Failed)
        close();
}

void CatalogueForm::mAyuda()
{
    if (help())
        help()->show(m_catalogue.helpTopic, m_catalogue.helpCaption, this);
}

void CatalogueForm::mSalir()
{
    close();
}

// Closing the visible dialog reaches this through QDialog's reject(), so the disconnect also
// covers mSalir and fail. It comes before QDialog::done, which hides the dialog and may lead to
// its deletion.
void CatalogueForm::done(int result)
{
    oSqlOpciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor
