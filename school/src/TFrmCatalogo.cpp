/*
 * Maintains one code and description catalogue, with its texts, lengths and table taken from the
 * definition chosen by kind. build must run before mCargar, because loading fills the widgets and
 * models created there. The rows live twice, in m_rows and in m_model, and the same index must
 * mean the same row in both; the view shows them through a filtering proxy, so its row numbers
 * have to be mapped back first. lnuevo tells whether the entry fields hold a new row or an
 * existing one, and it steers both locking and saving. A database failure goes through fail, which
 * starts closing the form.
 */
#include "TFrmCatalogo.h"

#include "CatalogueListing.h"
#include "FormClosing.h"
#include "ProgramReportContext.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "dialogs/WaitWindow.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor::school {

// Only the definition and the object name are set here; no widget exists until build has run.
TFrmCatalogo::TFrmCatalogo(CatalogueKind kind, QWidget *owner) : QDialog(owner), m_def(catalogueDefinition(kind))
{
    setObjectName(m_def.formClass);
}

void TFrmCatalogo::build()
{
    setWindowTitle(globals().CVERSION + m_def.caption);
    applyFormBackground(this);
    const int level = globals().NNIVELACCESO;
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    auto *toolBar = new QToolBar(this);
    layout->addWidget(toolBar);
    QMenu *maintenance = menuBar->addMenu(QStringLiteral("Mantenimiento "));
    struct Item {
        const char *menu, *tool, *tip;
        bool shown;
        void (TFrmCatalogo::*slot)();
        bool inMaintenance;
    };
    // Levels build on each other: above 1 may list, above 2 may also add and edit, above 3 may
    // also delete. Level 3 therefore sees everything but Eliminar. The slots test the level again,
    // so hiding an action is not the only barrier.
    const bool helpShown = helpAvailable(m_def.helpTopic);
    const Item items[] = {
        {"Agregar", " Agregar ", "Agrega una fila", level > 2, &TFrmCatalogo::mAgregar, true},
        {"Editar", " Editar ", "Edita una fila", level > 2, &TFrmCatalogo::mEditar, true},
        {"Eliminar", " Eliminar ", "Elimina una fila", level > 3, &TFrmCatalogo::mEliminar, true},
        {"Listado", " Lista ", "Lista todos los campos", level > 1, &TFrmCatalogo::mListar, false},
        {"Salir", " Salir ", "Salir", true, &TFrmCatalogo::mSalir, false},
        {"Ayuda", " Ayuda ", "Ayuda", helpShown, &TFrmCatalogo::mAyuda, false},
    };
    // Each entry gives a menu action and a toolbar action on the same slot; only the toolbar one
    // is kept, for toolAction to find.
    for (const Item &it : items) {
        QAction *m = (it.inMaintenance ? maintenance->addAction(QString::fromLatin1(it.menu))
                                       : menuBar->addAction(QString::fromLatin1(it.menu)));
        connect(m, &QAction::triggered, this, it.slot);
        m->setVisible(it.shown);
        QAction *t = toolBar->addAction(QString::fromLatin1(it.tool));
        connect(t, &QAction::triggered, this, it.slot);
        t->setToolTip(QString::fromLatin1(it.tip));
        t->setVisible(it.shown);
        m_toolActions.append(t);
    }

    auto *datos = new QGroupBox(QStringLiteral("Datos"), this);
    auto *form = new QFormLayout(datos);
    buildEntry(form);
    m_grabar = new QPushButton(QStringLiteral("Grabar"), datos);
    connect(m_grabar, &QPushButton::clicked, this, &TFrmCatalogo::mGuardar);
    form->addRow(m_grabar);
    layout->addWidget(datos);

    m_filterBox = new QGroupBox(QStringLiteral("Filtrado"), this);
    auto *filterLayout = new QVBoxLayout(m_filterBox);
    m_filterSwitch = new QCheckBox(QStringLiteral("Filtrado Especial"), m_filterBox);
    filterLayout->addWidget(m_filterSwitch);
    m_filterBox->hide();
    layout->addWidget(m_filterBox);

    auto *listBox = new QGroupBox(m_def.listCaption, this);
    auto *listLayout = new QVBoxLayout(listBox);
    m_filterBar = new QLineEdit(listBox);
    m_filterBar->setPlaceholderText(QStringLiteral("Filtro"));
    m_filterBar->hide();
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels(m_def.headers);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_view = new QTableView(listBox);
    m_view->setModel(m_proxy);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();
    listLayout->addWidget(m_filterBar);
    listLayout->addWidget(m_view);
    layout->addWidget(listBox, 1);
    connect(m_filterBar, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_filterSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_filterBar->setVisible(on);
        // Emptying the bar resets the proxy's filter through textChanged, so switching off brings
        // all the rows back.
        if (!on)
            m_filterBar->clear();
    });
    // The selection model exists only after setModel and would be replaced by another setModel, so
    // this connection has to follow it. Moving to another row also ends any add or edit in
    // progress, since mMostrar locks the entry again.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    mMostrar(m_proxy->mapToSource(current).row());
            });

    auto *status = new QStatusBar(this);
    status->showMessage(m_def.statusText);
    layout->addWidget(status);
    resize(560, 520);
}

// The text must match exactly, including the blanks around it: " Agregar " is found, "Agregar" is
// not and gives null.
QAction *TFrmCatalogo::toolAction(const QString &text) const
{
    for (QAction *a : m_toolActions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void TFrmCatalogo::buildEntry(QFormLayout *form)
{
    m_codigo = new QLineEdit(this);
    m_codigo->setMaxLength(m_def.codeLength);
    // textEdited fires for typing only, so the setText inside does not call this handler again.
    // setText moves the cursor to the end, hence the saved position: typing "b" inside "AC" gives
    // "ABC" with the cursor still after the B.
    connect(m_codigo, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = m_codigo->cursorPosition();
        m_codigo->setText(t.toUpper());
        m_codigo->setCursorPosition(at);
    });
    // An early warning about a duplicate when the user leaves the field; the result is dropped
    // because save checks again.
    connect(m_codigo, &QLineEdit::editingFinished, this, [this] {
        if (lnuevo && m_codigo->isEnabled())
            mValidaCodigo(m_codigo->text());
    });
    m_descripcion = new QLineEdit(this);
    m_descripcion->setMaxLength(m_def.descLength);
    form->addRow(QStringLiteral("Código"), m_codigo);
    form->addRow(QStringLiteral("Descripción"), m_descripcion);
}

void TFrmCatalogo::mCargar()
{
    // Both loading steps must succeed before anything is shown.
    if (!loadExtras())
        return;
    if (!mCargaArray())
        return;
    setEntryEnabled(false);
    // With an empty catalogue, a user who may add goes straight to a new entry; others are left
    // with locked fields.
    if (m_rows.isEmpty()) {
        if (globals().NNIVELACCESO > 2)
            mAgregar();
        return;
    }
    // Selecting normally shows the row through the signal, but no signal comes when the current
    // row does not change or the filter hides it, so mMostrar is called as well.
    selectListRow(0);
    mMostrar(0);
}

bool TFrmCatalogo::mCargaArray()
{
    WAITON(m_def.texts.loadWait);
    bool ok = false;
    const QList<CodeRow> rows = m_store.catalogue(m_def, &ok);
    // The wait window comes down before the result is tested, so it does not stay up behind a
    // failure message; the other database calls keep this order.
    WAITOFF();
    if (!ok) {
        fail(m_def.texts.loadFailure);
        return false;
    }
    // The old rows are dropped only after a successful read. m_rows is emptied before the model
    // because removing model rows can move the current row and call mMostrar, whose range check
    // then shows a blank entry.
    m_rows.clear();
    m_model->removeRows(0, m_model->rowCount());
    for (const CodeRow &r : rows)
        appendRow(r);
    return true;
}

void TFrmCatalogo::appendRow(const CodeRow &row)
{
    // m_rows grows first, so a handler woken by the model already finds the row there.
    m_rows.append(row);
    m_model->appendRow({new QStandardItem(row.code), new QStandardItem(row.description)});
}

void TFrmCatalogo::replaceRow(int row, const CodeRow &value)
{
    m_rows[row] = value;
    m_model->item(row, 0)->setText(value.code);
    m_model->item(row, 1)->setText(value.description);
}

void TFrmCatalogo::selectListRow(int row)
{
    // A row hidden by the filter has no proxy index; the selection then stays where it was.
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(row, 0));
    if (index.isValid())
        m_view->setCurrentIndex(index);
}

// Gives the index into m_rows, not the row on screen: if the filter leaves only the third entry
// visible, the answer is 2. Without a selection it is -1.
int TFrmCatalogo::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return -1;
    const int row = m_proxy->mapToSource(current).row();
    return row < m_rows.size() ? row : -1;
}

void TFrmCatalogo::mMostrar(int row)
{
    showRow(row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr);
}

// A null row blanks the fields. Either way the entry ends locked and out of add mode.
void TFrmCatalogo::showRow(const CodeRow *row)
{
    m_codigo->setText(row ? row->code : QString());
    m_descripcion->setText(row ? row->description : QString());
    setEntryEnabled(false);
    lnuevo = false;
}

void TFrmCatalogo::setEntryEnabled(bool on)
{
    // The code is open only while adding, since updates find the row by it. lnuevo must therefore
    // be set before this is called, as mAgregar and mEditar do.
    m_codigo->setEnabled(on && lnuevo);
    m_descripcion->setEnabled(on);
    m_grabar->setEnabled(on);
}

void TFrmCatalogo::mAgregar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    lnuevo = true;
    beginAdd();
}

void TFrmCatalogo::beginAdd()
{
    m_codigo->setText(m_def.codeStart);
    m_descripcion->clear();
    setEntryEnabled(true);
    m_codigo->setFocus();
}

void TFrmCatalogo::mEditar()
{
    if (globals().NNIVELACCESO <= 2)
        return;
    const int row = currentRow();
    if (m_rows.isEmpty() || row < 0) {
        msgInfo(m_def.texts.emptyEdit);
        return;
    }
    lnuevo = false;
    beginEdit(m_rows.at(row));
}

void TFrmCatalogo::beginEdit(const CodeRow &row)
{
    m_codigo->setText(row.code);
    m_descripcion->setText(row.description);
    setEntryEnabled(true);
    m_descripcion->setFocus();
}

// An empty code is refused without a message, a listed one with a message. The comparison covers
// the rows loaded in m_rows, not the table itself.
bool TFrmCatalogo::mValidaCodigo(const QString &code)
{
    const QString c = normalisedCode(code);
    if (c.isEmpty())
        return false;
    QStringList codes;
    for (const CodeRow &r : m_rows)
        codes.append(r.code);
    if (codeListed(c, codes)) {
        msgInfo(m_def.texts.duplicate, QStringLiteral("Confirme "));
        return false;
    }
    return true;
}

void TFrmCatalogo::mGuardar()
{
    // A locked Grabar button means that no entry is open, so a direct call does nothing either.
    if (!m_grabar->isEnabled())
        return;
    save();
}

void TFrmCatalogo::save()
{
    const QString code = normalisedCode(m_codigo->text());
    const QString description = m_descripcion->text().trimmed();
    // Declining the question or failing the code check returns with the entry still open, so the
    // user can correct it and save again.
    if (lnuevo) {
        if (!msgYesNo(m_def.texts.addConfirm, QStringLiteral("Confirme ")))
            return;
        if (!mValidaCodigo(code))
            return;
        if (!insertListed(code, description))
            return;
    } else {
        const int row = currentRow();
        if (row < 0)
            return;
        if (!msgYesNo(QStringLiteral("Esta seguro de Modificar los Datos "), QStringLiteral("Confirme ")))
            return;
        WAITON(QStringLiteral("Guardando"));
        // The key comes from the listed row, not from the text field, so what the field shows
        // cannot redirect the update.
        const bool ok = m_store.updateDescription(m_def, m_rows.at(row).code, description);
        WAITOFF();
        if (!ok) {
            fail(m_def.texts.saveFailure, m_def.texts.saveFailureTitle);
            return;
        }
        replaceRow(row, {m_rows.at(row).code, description});
    }
    lnuevo = false;
    setEntryEnabled(false);
}

bool TFrmCatalogo::insertListed(const QString &code, const QString &description)
{
    WAITON(QStringLiteral("Guardando"));
    const bool ok = m_store.insertCode(m_def, code, description);
    WAITOFF();
    if (!ok) {
        fail(m_def.texts.saveFailure, m_def.texts.saveFailureTitle);
        return false;
    }
    // The new row goes to the end, whatever its code, until the next load: after five rows it gets
    // index 5. Selecting it shows it and locks the entry.
    appendRow({code, description});
    selectListRow(m_rows.size() - 1);
    return true;
}

QString TFrmCatalogo::chosenCode() const
{
    return m_codigo->text().trimmed();
}

// Three answers: a count of 3 gives true, 0 gives false, and a failed count gives nothing. Callers
// must not read the last as unused.
std::optional<bool> TFrmCatalogo::mRevisar(const QString &code)
{
    WAITON(QStringLiteral("Revisando"));
    const std::optional<int> n = m_store.usage(m_def, code);
    WAITOFF();
    if (!n)
        return std::nullopt;
    return *n > 0;
}

void TFrmCatalogo::mEliminar()
{
    if (globals().NNIVELACCESO <= 3)
        return;
    if (m_rows.isEmpty()) {
        msgInfo(m_def.texts.emptyDelete);
        return;
    }
    const int row = currentRow();
    if (chosenCode().isEmpty() || row < 0) {
        msgInfo(m_def.texts.noSelection);
        return;
    }
    const QString confirmTitle = m_def.kind == CatalogueKind::Ciclo ? QStringLiteral("Confirme para Eliminar")
                                                                    : QStringLiteral("Confirme ");
    if (!msgYesNo(m_def.texts.deleteConfirm, confirmTitle))
        return;
    // The code is copied because the row is still needed by key after the usage check, and the
    // check must finish before the delete is sent.
    const QString code = m_rows.at(row).code;
    const std::optional<bool> used = mRevisar(code);
    if (!used) {
        fail(kUsageFailure, QString());
        return;
    }
    if (*used) {
        msgInfo(m_def.texts.inUse);
        return;
    }
    WAITON(QStringLiteral("Eliminando"));
    const bool ok = m_store.deleteCode(m_def, code);
    WAITOFF();
    if (!ok) {
        fail(m_def.texts.deleteFailure);
        return;
    }
    // The two lists are out of step between these lines, and removing the model row may move the
    // selection and show the wrong entry. Blanking the fields and then showing row 0 puts that
    // right; after the last row is deleted they stay blank.
    m_rows.removeAt(row);
    m_model->removeRow(row);
    showRow(nullptr);
    if (!m_rows.isEmpty()) {
        selectListRow(0);
        mMostrar(0);
    }
}

void TFrmCatalogo::mListar()
{
    if (globals().NNIVELACCESO <= 1)
        return;
    const reports::ReportContext context = reports::programReportContext();
    // The listing takes all of m_rows, so a filter on screen does not shorten it. A failed print
    // closes the form without a message from here; other outcomes leave it open.
    if (printCatalogueListing(m_def, m_rows, context, this) == reports::PrintOutcome::Failed)
        fail(QString());
}

void TFrmCatalogo::mAyuda()
{
    // help() can be null, in which case the request is ignored.
    if (help())
        help()->show(m_def.helpTopic, m_def.helpCaption, this);
}

void TFrmCatalogo::mSalir()
{
    accept();
}

// An empty text skips the message but still closes. Callers return right after this call, since
// the form is on its way out.
void TFrmCatalogo::fail(const QString &text, const QString &title)
{
    if (!text.isEmpty())
        msgStop(text, title);
    m_closing = true;
    endAfterFailure(this);
}

// Accepting and rejecting both pass through here, so the connection is dropped whichever way the
// dialog ends.
void TFrmCatalogo::done(int result)
{
    oSqlopciones.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor::school
