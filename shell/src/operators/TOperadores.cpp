/*
 * Runs the operators form: a list of operators, the data of one of them, his grants and his
 * rights. m_mode drives it: selectRow shows a row and returns to viewing, with the input groups
 * disabled; mAgregar and mEditar enable them and fill the grant lists for a choice; mGrabar checks
 * the input, saves through m_store and reloads. m_rows holds the operators in the order of the
 * table, and m_current is the index of the shown one or -1. A failed save, delete or reload ends
 * in fail(), which closes the form.
 */
#include "TOperadores.h"

#include "log/StepFailure.h"

#include "CodeFieldValidator.h"
#include "OperatorRights.h"
#include "app/AccessLevel.h"
#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "dialogs/FormBackground.h"
#include "dialogs/FormLife.h"
#include "dialogs/TEdit.h"
#include "security/SecuritySettings.h"
#include "ui/HelpService.h"
#include "ui/TextTableModel.h"
#include "ui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kHelpTopic = QStringLiteral("Operadores");
const QString kHelpCaption = QStringLiteral("Ayuda Operadores ");

QListWidget *grantList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    return list;
}
} // namespace

// m_store keeps a reference to *m_db, so the connection must be made first and live at least as
// long.
TOperadores::TOperadores(QWidget *owner)
    : QDialog(owner), m_db(std::make_unique<TModulo>()), m_store(std::make_unique<OperatorStore>(*m_db))
{
    // The widgets must exist before the load, which fills m_model.
    CreateForm();
    if (!loadOperators()) {
        msgStop(QStringLiteral("Error al ingresar a Operadores"), QStringLiteral("Importante"));
        endWhileBuilt(*this);
    }
}

TOperadores::~TOperadores() = default;

// False when no master code is set, so an operator with an empty code is not taken for the master.
bool TOperadores::isMaster() const
{
    const QString master = currentSecurity().masterCode.trimmed();
    return !master.isEmpty() && globals().COPERADOR.trimmed() == master;
}

void TOperadores::CreateForm()
{
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);

    auto *toolBar = new QToolBar(this);
    agregarAction = toolBar->addAction(QStringLiteral("Agregar "), this, &TOperadores::mAgregar);
    agregarAction->setToolTip(QStringLiteral("Agregar operador"));
    editarAction = toolBar->addAction(QStringLiteral("Editar "), this, &TOperadores::mEditar);
    editarAction->setToolTip(QStringLiteral("Editar operador"));
    anularAction = toolBar->addAction(QStringLiteral("Anular "), this, &TOperadores::mAnular);
    anularAction->setToolTip(QStringLiteral("Eliminar operador"));
    toolBar->addAction(QStringLiteral(" Salir "), this, &TOperadores::mSalir)->setToolTip(QStringLiteral("Salir"));
    if (helpAvailable(kHelpTopic)) {
        ayudaAction = toolBar->addAction(QStringLiteral(" Ayuda "), this, [this] { help()->show(kHelpTopic, kHelpCaption, this); });
        ayudaAction->setToolTip(QStringLiteral("Ayuda"));
    }
    // Maintenance actions follow the access level: add and edit above 2, delete above 3.
    agregarAction->setEnabled(levelAllows(Maintenance::Add));
    editarAction->setEnabled(levelAllows(Maintenance::Edit));
    anularAction->setEnabled(levelAllows(Maintenance::Delete));
    layout->addWidget(toolBar);

    auto *top = new QHBoxLayout;
    m_operatorGroup = new QGroupBox(QStringLiteral("Datos de Operador de Sistema "), this);
    auto *form = new QFormLayout(m_operatorGroup);
    codigo = new TEdit(m_operatorGroup);
    codigo->setMaxLength(8);
    codigo->setUpperCase(true);
    // Stops characters that are typed or pasted; text put in by setText is not held back by it.
    // The field owns the validator, and the code is checked again before saving.
    codigo->setValidator(new CodeFieldValidator(codigo));
    codigo->setToolTip(codeCharactersHint());
    tipo = new QComboBox(m_operatorGroup);
    nombre = new TEdit(m_operatorGroup);
    nombre->setMaxLength(23);
    nombre->setUpperCase(true);
    clave = new TEdit(m_operatorGroup);
    clave->setEchoMode(QLineEdit::Password);
    reclave = new TEdit(m_operatorGroup);
    reclave->setEchoMode(QLineEdit::Password);
    grabar = new QPushButton(QStringLiteral("Grabar"), m_operatorGroup);
    // In a QDialog an auto-default button answers Enter pressed in a field, which would save while
    // the data is still being typed.
    grabar->setAutoDefault(false);
    form->addRow(QStringLiteral("Codigo"), codigo);
    form->addRow(QStringLiteral("Tipo de Operador"), tipo);
    form->addRow(QStringLiteral("Nombre "), nombre);
    form->addRow(QStringLiteral("Clave "), clave);
    form->addRow(QStringLiteral("Reescribir clave"), reclave);
    form->addRow(grabar);
    top->addWidget(m_operatorGroup);

    auto *listGroup = new QGroupBox(QStringLiteral("Listado de Operadores"), this);
    auto *listLayout = new QVBoxLayout(listGroup);
    lista = new QTableView(listGroup);
    m_model = new TextTableModel({QStringLiteral("Operador"), QStringLiteral("Nombre"), QStringLiteral("Tipo")}, this);
    lista->setModel(m_model);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->verticalHeader()->hide();
    lista->setColumnWidth(0, 80);
    lista->setColumnWidth(1, 173);
    lista->setColumnWidth(2, 104);
    listLayout->addWidget(lista);
    top->addWidget(listGroup, 1);
    layout->addLayout(top);

    m_grantGroup = new QGroupBox(this);
    auto *grants = new QHBoxLayout(m_grantGroup);
    auto grantBox = [this, grants](const QString &title, QListWidget *&list, QCheckBox *&todos) {
        auto *box = new QGroupBox(title, m_grantGroup);
        auto *v = new QVBoxLayout(box);
        list = grantList(box);
        todos = new QCheckBox(QStringLiteral("Todos"), box);
        v->addWidget(list);
        v->addWidget(todos);
        grants->addWidget(box);
        connect(todos, &QCheckBox::toggled, this, [this, todos, list] { applyTodos(todos, list); });
    };
    grantBox(QStringLiteral("Empresa"), empresas, todosEmpresas);
    grantBox(QStringLiteral("Grupo"), grupos, todosGrupos);
    grantBox(QStringLiteral("Opcion"), opciones, todosOpciones);
    layout->addWidget(m_grantGroup);

    m_rightsGroup = new QGroupBox(QStringLiteral("Opciones de uso de los Operadores del Sistema"), this);
    auto *rights = new QGridLayout(m_rightsGroup);
    for (int i = 0; i < kRightCount; ++i) {
        auto *box = new QCheckBox(rightCaptions().at(i), m_rightsGroup);
        derechos << box;
        // Fills columns of seven from the top: op9 has index 8 and goes to row 1, column 1.
        rights->addWidget(box, i % 7, i / 7);
    }
    layout->addWidget(m_rightsGroup);

    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Mantenimiento de las Opciones de Generacion de Operadores"));
    status->setSizeGripEnabled(false);
    layout->addWidget(status);

    tipo->addItems(operatorTypes());
    // activated comes only from the user's choice, not from setCurrentIndex, so showing an
    // operator does not replace his own rights with the preset of his type.
    connect(tipo, &QComboBox::activated, this, [this](int index) { applyType(tipo->itemText(index)); });
    connect(grabar, &QPushButton::clicked, this, &TOperadores::mGrabar);
    connect(lista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Moves by keyboard show the new row in viewing mode only, so they do not
                // overwrite what is being typed.
                if (current.isValid() && m_mode == Mode::Viewing)
                    selectRow(current.row());
            });
    // A click on the row that is already current changes no current row, so it needs its own
    // signal. It acts in each mode and so ends an unsaved addition or edit.
    connect(lista, &QTableView::clicked, this, [this](const QModelIndex &index) { selectRow(index.row()); });
    // eventFilter hears the focus leaving these two fields and runs their checks.
    codigo->installEventFilter(this);
    reclave->installEventFilter(this);
}

void TOperadores::fail(const QString &text)
{
    msgStop(withReason(text, m_db->failureReason()), QStringLiteral("Importante"));
    close();
}

bool TOperadores::loadOperators()
{
    bool ok = true;
    QList<OperatorRecord> all = m_store->all(&ok);
    if (!ok)
        return false;
    m_rows.clear();
    const bool master = isMaster();
    const QString me = globals().COPERADOR.trimmed();
    // An operator other than the master does not get his own row, so he cannot change or delete
    // himself here.
    for (const OperatorRecord &r : all)
        if (master || r.code != me)
            m_rows.append(r);
    QList<QStringList> shown;
    shown.reserve(m_rows.size());
    // One table row for each element of m_rows, in the same order, because selectRow uses the
    // table's row number as index into m_rows.
    for (const OperatorRecord &r : std::as_const(m_rows))
        shown.append({r.code, r.name, typeName(r.nivel)});
    m_model->setRows(shown);
    // No row is shown yet; the caller selects one, and until then mEditar and mAnular refuse.
    m_current = -1;
    return true;
}

void TOperadores::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, and a later show must not drop the current row or
    // unsaved input.
    if (m_loaded)
        return;
    m_loaded = true;
    tipo->setCurrentIndex(0);
    if (m_rows.isEmpty()) {
        mAgregar();
        return;
    }
    lista->selectRow(0);
    selectRow(0);
}

void TOperadores::enableGroups(bool operatorData, bool grantsOn, bool rightsOn)
{
    m_operatorGroup->setEnabled(operatorData);
    m_grantGroup->setEnabled(grantsOn);
    m_rightsGroup->setEnabled(rightsOn);
}

void TOperadores::fillGrantList(QListWidget *list, const QList<GrantListItem> &items)
{
    list->clear();
    for (const GrantListItem &item : items) {
        auto *w = new QListWidgetItem(item.text, list);
        // The item has to be in the list before it can be selected, so it is built with the list
        // as parent first.
        w->setSelected(item.selected);
    }
}

void TOperadores::applyTodos(QCheckBox *todos, QListWidget *list)
{
    list->setEnabled(!todos->isChecked());
    if (!todos->isChecked() && list->count() > 0) {
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        list->item(0)->setSelected(true);
    }
}

QList<CatalogueEntry> TOperadores::catalogueOf(GrantKind kind)
{
    return m_store->catalogue(kind);
}

void TOperadores::selectRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_mode = Mode::Viewing;
    m_current = row;
    const OperatorRecord &r = m_rows.at(row);
    enableGroups(false, false, false);
    codigo->setText(r.code);
    nombre->setText(r.name);
    clave->clear(); // a stored password is never shown
    reclave->clear();
    // The numbers are positions in operatorTypes(); any nivel other than S or V shows as the
    // first, ADMINISTRADOR.
    const int type = r.nivel == QLatin1String("S") ? 1 : r.nivel == QLatin1String("V") ? 2 : 0;
    tipo->setCurrentIndex(type);
    // Kept because mEditar builds its lists from the same rows without reading them again.
    m_currentGrants = m_store->grants(r.code);
    const bool master = r.code == currentSecurity().masterCode.trimmed();
    fillGrantList(empresas, shownGrantList(GrantKind::Company, catalogueOf(GrantKind::Company), m_currentGrants, master));
    fillGrantList(grupos, shownGrantList(GrantKind::Group, catalogueOf(GrantKind::Group), m_currentGrants, master));
    fillGrantList(opciones, shownGrantList(GrantKind::Option, catalogueOf(GrantKind::Option), m_currentGrants, master));
    // An operator without grants may use everything, which is what "Todos" saves again.
    for (QCheckBox *todos : {todosEmpresas, todosGrupos, todosOpciones}) {
        // Without the block, setChecked could run applyTodos, which selects the first entry of an
        // unticked list; a list that is only shown has no selection.
        const QSignalBlocker block(todos);
        todos->setChecked(m_currentGrants.isEmpty());
    }
    for (int i = 0; i < kRightCount; ++i)
        derechos[i]->setChecked(r.rights[i]);
}

void TOperadores::applyType(const QString &type)
{
    const RightSet preset = presetRights(type);
    // Boxes outside the preset are unticked too, so earlier ticks do not survive a change of type.
    for (int i = 0; i < kRightCount; ++i)
        derechos[i]->setChecked(preset[i]);
}

void TOperadores::mAgregar()
{
    // Also what an empty list starts with, for an operator who may add.
    if (!levelAllows(Maintenance::Add))
        return;
    m_mode = Mode::Adding;
    m_current = -1;
    lista->clearSelection();
    enableGroups(true, true, true);
    codigo->setEnabled(true);
    for (QCheckBox *todos : {todosEmpresas, todosGrupos, todosOpciones}) {
        // The signals are held back and applyTodos is called below once the lists are filled, as
        // it works on their items.
        const QSignalBlocker block(todos);
        todos->setChecked(true);
    }
    codigo->clear();
    nombre->clear();
    clave->clear();
    reclave->clear();
    m_currentGrants.clear();
    fillGrantList(empresas, fullGrantList(GrantKind::Company, catalogueOf(GrantKind::Company)));
    fillGrantList(grupos, fullGrantList(GrantKind::Group, catalogueOf(GrantKind::Group)));
    fillGrantList(opciones, fullGrantList(GrantKind::Option, catalogueOf(GrantKind::Option)));
    for (auto [todos, list] : {std::pair{todosEmpresas, empresas}, {todosGrupos, grupos}, {todosOpciones, opciones}})
        applyTodos(todos, list);
    codigo->setFocus();
    tipo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the preset of the first type is applied by hand.
    applyType(tipo->currentText());
}

void TOperadores::mEditar()
{
    if (!levelAllows(Maintenance::Edit))
        return;
    // m_current is -1 when nothing is shown, so the test on it must come before m_rows.at().
    if (m_current < 0 || m_rows.at(m_current).code.isEmpty()) {
        msgInfo(QStringLiteral("No se puede Editar Agregue un Nuevo Operador"), QStringLiteral("Aviso"));
        return;
    }
    m_mode = Mode::Editing;
    const OperatorRecord &r = m_rows.at(m_current);
    enableGroups(true, true, true);
    // The code is the key save() finds the row by; changed, it would name another operator.
    codigo->setEnabled(false);
    const bool master = r.code == currentSecurity().masterCode.trimmed();
    // Here the granted entries come selected and, after a separator, the rest of the catalogue
    // follows so that more can be granted.
    fillGrantList(empresas, editGrantList(GrantKind::Company, catalogueOf(GrantKind::Company), m_currentGrants, master));
    fillGrantList(grupos, editGrantList(GrantKind::Group, catalogueOf(GrantKind::Group), m_currentGrants, master));
    fillGrantList(opciones, editGrantList(GrantKind::Option, catalogueOf(GrantKind::Option), m_currentGrants, master));
    // The ticks are still those selectRow set; this brings each list's enabled state in line with
    // its box.
    for (auto [todos, list] : {std::pair{todosEmpresas, empresas}, {todosGrupos, grupos}, {todosOpciones, opciones}})
        applyTodos(todos, list);
    nombre->setFocus();
}

GrantChoice TOperadores::choiceOf(QCheckBox *todos, QListWidget *list, GrantKind kind)
{
    GrantChoice choice;
    choice.todos = todos->isChecked();
    choice.catalogue = catalogueOf(kind);
    for (QListWidgetItem *item : list->selectedItems())
        choice.selected << item->text();
    return choice;
}

bool TOperadores::refuseUnstorableCode(const QString &code)
{
    const QString refused = unstorableCodeCharacters(code);
    if (refused.isEmpty())
        return false;
    msgInfo(unstorableCodeMessage(refused), QStringLiteral("Aviso"));
    return true;
}

void TOperadores::validateCode()
{
    const StepFailure step; // a failure shows fail()'s box alone
    if (m_mode != Mode::Adding || codigo->text().trimmed().isEmpty())
        return;
    // Comes before exists(), which answers false for such a code without a query, so lastFailed()
    // below would then speak of some earlier statement.
    if (refuseUnstorableCode(codigo->text()))
        return;
    if (m_store->exists(codigo->text()))
        msgInfo(QStringLiteral("Operador ya Existe "), QStringLiteral("Aviso "));
    else if (m_db->lastFailed())
        fail(QStringLiteral("Error al validar codigo de operador"));
}

void TOperadores::validateRetype()
{
    if (clave->text().trimmed() != reclave->text().trimmed())
        msgInfo(QStringLiteral("Las Claves deben ser iguales"), QStringLiteral("Aviso"));
}

void TOperadores::mGrabar()
{
    const StepFailure step; // a failure shows fail()'s box alone
    if (m_mode == Mode::Viewing)
        return;
    const bool adding = m_mode == Mode::Adding;
    if (!levelAllows(adding ? Maintenance::Add : Maintenance::Edit))
        return;
    const QString code = codigo->text().left(8).trimmed();
    if (code.isEmpty()) {
        msgInfo(QStringLiteral("Debe ingresar un Codigo de usuario"), QStringLiteral("Aviso Importante"));
        return;
    }
    // Only when adding: in an edit the code comes from the stored row and the field is disabled.
    if (adding && refuseUnstorableCode(code))
        return;
    if (clave->text().trimmed() != reclave->text().trimmed()) {
        msgInfo(QStringLiteral("Las Claves deben ser iguales"), QStringLiteral("Aviso"));
        return;
    }
    // validateCode has only warned of a code already in use; this is the test that stops the save.
    if (adding && m_store->exists(code)) {
        msgInfo(QStringLiteral("Operador ya Existe "), QStringLiteral("Aviso "));
        return;
    }
    const QString question = adding ? QStringLiteral("Desea Guardar este Nuevo Usuario")
                                    : QStringLiteral("Desea Guardar los cambios del Usuario ") + code;
    if (!msgYesNo(question, QStringLiteral("Aviso")))
        return;

    OperatorRecord record;
    record.code = code;
    record.name = nombre->text();
    // The first letters of the three types differ: A, S and V, the values typeName reads back.
    record.nivel = tipo->currentText().left(1);
    for (int i = 0; i < kRightCount; ++i)
        record.rights[i] = derechos[i]->isChecked();
    const QList<Grant> rows = grantRows(choiceOf(todosEmpresas, empresas, GrantKind::Company),
                                        choiceOf(todosGrupos, grupos, GrantKind::Group),
                                        choiceOf(todosOpciones, opciones, GrantKind::Option));
    if (!m_store->save(record, clave->text(), adding, rows)) {
        fail(m_store->grantsFailed() ? QStringLiteral("Error al guardar opciones del sistema")
                                     : QStringLiteral("Error al ") + (adding ? QStringLiteral("guardar") : QStringLiteral("editar"))
                                           + QStringLiteral(" operador"));
        return;
    }
    msgInfo(QStringLiteral("Operador fue ") + (adding ? QStringLiteral("agregado") : QStringLiteral("modificado"))
                + QStringLiteral(" exitosamente"),
            QStringLiteral("Aviso"));
    // Must come before the reload: the handler of the current row acts only in viewing mode.
    m_mode = Mode::Viewing;
    if (!loadOperators()) {
        fail(QStringLiteral("Error al cargar los Operadores"));
        return;
    }
    if (!m_rows.isEmpty()) {
        lista->selectRow(0);
        // Called as well as the table's selectRow, because no currentRowChanged comes when row 0
        // is already current.
        selectRow(0);
    }
}

void TOperadores::mAnular()
{
    const StepFailure step; // a failure shows fail()'s box alone
    if (!levelAllows(Maintenance::Delete))
        return;
    if (m_current < 0 || m_rows.at(m_current).code.isEmpty()) {
        msgInfo(QStringLiteral("No se puede Editar Agregue un Nuevo Operador"), QStringLiteral("Aviso"));
        return;
    }
    // A copy, so it does not depend on m_rows staying unchanged while the question is open.
    const OperatorRecord r = m_rows.at(m_current);
    if (!msgYesNo(QStringLiteral("Esta seguro de Anular el Usuario ") + r.code, QStringLiteral("Confirme ")))
        return;
    if (!m_store->remove(r)) {
        fail(QStringLiteral("Error al Eliminar el Operador"));
        return;
    }
    if (!loadOperators()) {
        fail(QStringLiteral("Error al cargar los Operadores"));
        return;
    }
    // Deleting the last row shown leaves the form ready for adding, as when it opens on an empty
    // list.
    if (m_rows.isEmpty()) {
        mAgregar();
    } else {
        lista->selectRow(0);
        selectRow(0);
    }
}

void TOperadores::mSalir()
{
    m_db->mDesconectar();
    close();
}

void TOperadores::done(int result)
{
    // Leaving by Escape also comes through here and not through mSalir, so the connection is ended
    // in this place too.
    m_db->mDesconectar();
    QDialog::done(result);
}

bool TOperadores::eventFilter(QObject *watched, QEvent *event)
{
    // A check can open a box, which takes the focus and can send another FocusOut; m_inCheck keeps
    // a check from starting inside another.
    if (event->type() == QEvent::FocusOut && !m_inCheck) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A box or another window taking the focus is not the operator leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_inCheck = true;
            if (watched == codigo)
                validateCode();
            else if (watched == reclave)
                validateRetype();
            m_inCheck = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmor
